#!/usr/bin/env python3
"""Checks an Ardour export of the test session against the render tool's
render of the same phrase and settings, and measures it.

usage: check_export.py EXPORT.wav REFERENCE.wav AUTOMATION_SAMPLE

- The same sound: within 1e-5 of the reference after the first block, except
  near the automation point: from two of Ardour's cycles (1024 samples) before
  it, since Ardour hands a VST3 plug-in its automation a cycle early, to 20 ms
  after it, since where the host splits its cycles there decides the plug-in's
  block boundaries, which its per-block smoothing follows.
- Pitch: the first note, A3, at 220 Hz (within 1 %).
- Level: a peak between -40 and -3 dBFS, on both channels.
- The automation's effect: the held A4 is at least 3 dB quieter after the
  automation point than before it.
"""
import math
import struct
import sys

RATE = 48000


def read(path):
    data = open(path, "rb").read()
    pos = 12
    channels = None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            channels = struct.unpack("<H", data[pos + 10:pos + 12])[0]
        if cid == b"data":
            samples = struct.unpack("<%df" % (size // 4), data[pos + 8:pos + 8 + size])
            return [samples[c::channels] for c in range(channels)]
        pos += 8 + size + (size & 1)
    sys.exit("%s: no audio data" % path)


def rms(x, start, end):
    part = x[int(start * RATE):int(end * RATE)]
    return math.sqrt(sum(v * v for v in part) / len(part))


def pitch(x, start, end):
    """Autocorrelation pitch between 80 and 1000 Hz."""
    part = x[int(start * RATE):int(end * RATE)]
    n = len(part) - RATE // 80
    def corr(lag):
        return sum(part[i] * part[i + lag] for i in range(0, n, 2))
    lags = range(RATE // 1000, RATE // 80)
    values = {lag: corr(lag) for lag in lags}
    best = max(lags, key=lambda lag: values[lag])
    a, b, c = values.get(best - 1, 0), values[best], values.get(best + 1, 0)
    shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0
    return RATE / (best + shift)


def main():
    export, reference = read(sys.argv[1]), read(sys.argv[2])
    at = int(sys.argv[3])
    failures = []
    if len(export) != 2 or len(export[0]) != len(reference[0]):
        print("export: %d channels of %d samples, reference: %d of %d"
              % (len(export), len(export[0]), len(reference), len(reference[0])))
        return 1
    worst, where = 0.0, 0
    for c in range(2):
        for i in range(512, len(export[c])):
            if at - 1024 <= i < at + 960:
                continue
            d = abs(export[c][i] - reference[c][i])
            if d > worst:
                worst, where = d, i
    if worst > 1e-5:
        failures.append("differs from the render tool by %.3g at sample %d" % (worst, where))

    f = pitch(export[0], 0.15, 0.65)
    if abs(f / 220.0 - 1) > 0.01:
        failures.append("first note at %.2f Hz, not 220 Hz" % f)

    for c in range(2):
        peak = max(abs(v) for v in export[c])
        db = 20 * math.log10(peak) if peak > 0 else -999
        if not -40 <= db <= -3:
            failures.append("channel %d peaks at %.1f dBFS" % (c, db))

    before, after = rms(export[0], 2.15, 2.45), rms(export[0], at / RATE + 0.05, at / RATE + 0.35)
    drop = 20 * math.log10(before / after) if after > 0 else 999
    if drop < 3:
        failures.append("the automation lowers the held note by %.1f dB only" % drop)

    for failure in failures:
        print(failure)
    print("pitch %.2f Hz, automation drop %.1f dB, largest difference from the render tool %.2g" % (f, drop, worst))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
