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
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sound import pitch, read_wav, rms  # noqa: E402

RATE = 48000


def main():
    export, reference = read_wav(sys.argv[1]), read_wav(sys.argv[2])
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

    f = pitch(export[0], 0.15 * RATE, 0.65 * RATE, RATE)
    if abs(f / 220.0 - 1) > 0.01:
        failures.append("first note at %.2f Hz, not 220 Hz" % f)

    for c in range(2):
        peak = max(abs(v) for v in export[c])
        db = 20 * math.log10(peak) if peak > 0 else -999
        if not -40 <= db <= -3:
            failures.append("channel %d peaks at %.1f dBFS" % (c, db))

    before, after = rms(export[0], 2.15 * RATE, 2.45 * RATE), rms(export[0], at + 0.05 * RATE, at + 0.35 * RATE)
    drop = 20 * math.log10(before / after) if after > 0 else 999
    if drop < 3:
        failures.append("the automation lowers the held note by %.1f dB only" % drop)

    for failure in failures:
        print(failure)
    print("pitch %.2f Hz, automation drop %.1f dB, largest difference from the render tool %.2g" % (f, drop, worst))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
