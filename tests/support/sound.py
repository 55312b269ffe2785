"""What the DAW tests measure and write, once: WAV files read, a stretch's
level and pitch, and standard MIDI files made from notes. Imported by the
scripts in tests/ardour/ and tests/qtractor/."""
import math
import struct
import sys


def read_wav(path):
    """The channels of a WAV file (32-bit float, or 16- or 32-bit integer)."""
    data = open(path, "rb").read()
    pos, channels, bits, kind = 12, None, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            kind, channels = struct.unpack("<HH", data[pos + 8:pos + 12])
            bits = struct.unpack("<H", data[pos + 22:pos + 24])[0]
        if cid == b"data":
            body = data[pos + 8:pos + 8 + size]
            if bits == 32 and kind == 3:
                samples = struct.unpack("<%df" % (len(body) // 4), body)
            elif bits == 16:
                samples = [v / 32768.0 for v in struct.unpack("<%dh" % (len(body) // 2), body)]
            elif bits == 32:
                samples = [v / 2147483648.0 for v in struct.unpack("<%di" % (len(body) // 4), body)]
            else:
                sys.exit("%s: %s-bit samples (format %s) not read" % (path, bits, kind))
            return [samples[c::channels] for c in range(channels)]
        pos += 8 + size + (size & 1)
    sys.exit("%s: no audio data" % path)


def rms(x, start, end):
    """The level of samples start to end (0 for none)."""
    part = x[max(0, int(start)):max(0, int(end))]
    return math.sqrt(sum(v * v for v in part) / len(part)) if part else 0.0


def pitch(x, start, end, rate):
    """Autocorrelation pitch between 80 and 1000 Hz of samples start to end:
    the shortest period whose correlation is near the strongest (a
    sub-oscillator an octave down, and slowly beating unison voices, make
    longer periods as strong)."""
    part = x[int(start):int(end)]
    n = len(part) - rate // 80
    lags = range(rate // 1000, rate // 80)
    values = {lag: sum(part[i] * part[i + lag] for i in range(0, n, 2)) for lag in lags}
    strongest = max(values.values())
    best = next(lag for lag in lags if values[lag] >= 0.85 * strongest and values[lag] >= values.get(lag - 1, 0) and
                values[lag] >= values.get(lag + 1, 0))
    a, b, c = values.get(best - 1, 0), values[best], values.get(best + 1, 0)
    shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0
    return rate / (best + shift)


def band_levels(x, start, end, rate, centres=(125, 250, 500, 1000, 2000, 4000, 8000)):
    """The level in dB of samples start to end in octave bands around the
    given centres (a two-pole band-pass each, Q of an octave): the spectrum's
    shape, coarse enough to compare two renders of one sound."""
    part = x[max(0, int(start)):max(0, int(end))]
    levels = []
    for centre in centres:
        w = 2 * math.pi * centre / rate
        alpha = math.sin(w) * math.sinh(math.log(2) / 2 * 1.0 * w / math.sin(w))
        b0, a0, a1, a2 = alpha, 1 + alpha, -2 * math.cos(w), 1 - alpha
        y1 = y2 = x1 = x2 = 0.0
        energy = 0.0
        for v in part:
            y = (b0 * v - b0 * x2 - a1 * y1 - a2 * y2) / a0
            x2, x1, y2, y1 = x1, v, y1, y
            energy += y * y
        levels.append(10 * math.log10(max(energy / max(len(part), 1), 1e-20)))
    return levels


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def midi_file(notes, ticks_per_beat, bpm):
    """A format 0 standard MIDI file of notes (start tick, end tick, note,
    velocity) on channel 1, with its tempo; a note's end comes before another's
    start on the same tick."""
    events = []
    for start, end, note, velocity in notes:
        events.append((start, 1, bytes([0x90, note, velocity])))
        events.append((end, 0, bytes([0x80, note, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    track = b"\x00\xff\x51\x03" + (60000000 // bpm).to_bytes(3, "big")
    now = 0
    for tick, _, data in events:
        track += varlen(tick - now) + data
        now = tick
    track += b"\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks_per_beat) + b"MTrk" + struct.pack(">I", len(track)) + track
