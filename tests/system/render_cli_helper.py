#!/usr/bin/env python3
"""The render tool's command-line test's measurements and files, in one
process for the whole test: it reads requests from standard input, a line
each with tab-separated fields, and answers each with one line.

  compare at-most|more-than BOUND A.wav B.wav
        "0" when the two renders (of the same length) differ after their
        first 0.1 s by at most / by more than BOUND, "1" otherwise
  peak FILE.wav FROM TO   the peak between two times in seconds, in dBFS
        (-999 for silence)
  midi FILE TICKS EVENTS  writes a standard MIDI file of one track from a
        Python list of (absolute tick, bytes) events; "0"
  chunks FILE CHUNKS      writes a MIDI file from a Python list of chunks
        built with header(), track() and chunk(); "0"
  info FILE.json          "0" when the tool's info is Corvane's (the name and
        vendor in CORVANE_NAME and CORVANE_VENDOR): two outputs, no input, 91
        parameters, cutoff the 18th
  wav-format FILE.wav     "0" for a 32-bit float stereo WAV at 44.1 kHz of
        66150 frames
  damaged-states STATE DIR   writes the damaged and hostile state files made
        from a saved state into DIR; "0"
  all-args INFO.json at|set OUT   writes the arguments that set every
        parameter away from its default (one per line) to OUT; "0"

A request that fails answers "1" and says why on standard error.
"""
import base64
import json
import math
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sound import read_wav, varlen  # noqa: E402


def compare(how, bound, a_path, b_path):
    a, b = read_wav(a_path), read_wav(b_path)
    if len(a) != len(b) or any(len(x) != len(y) for x, y in zip(a, b)):
        return 1
    start, difference = 4800, 0.0  # frames: 0.1 s at 48 kHz
    for ca, cb in zip(a, b):
        for x, y in zip(ca[start:], cb[start:]):
            d = abs(x - y)
            if d != d:  # a NaN on either side is no match
                return 1
            difference = max(difference, d)
    return 0 if (difference <= float(bound) if how == "at-most" else difference > float(bound)) else 1


def wav_rate(path):
    data = open(path, "rb").read()
    pos = 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            return struct.unpack("<I", data[pos + 12:pos + 16])[0]
        pos += 8 + size + (size & 1)
    raise ValueError("no format chunk")


def peak(path, start, end):
    rate = wav_rate(path)
    begin, finish = int(float(start) * rate), int(float(end) * rate)
    value = max([abs(v) for channel in read_wav(path) for v in channel[begin:finish]] + [0.0])
    return -999 if value == 0 else 20 * math.log10(value)


def midi(path, ticks, events):
    now, body = 0, b""
    for tick, data in eval(events):
        body += varlen(tick - now) + bytes(data)
        now = tick
    body += b"\x00\xFF\x2F\x00"
    track = b"MTrk" + struct.pack(">I", len(body)) + body
    open(path, "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, int(ticks)) + track)
    return 0


def chunks(path, expression):
    def track(events):  # (delta ticks, bytes) pairs, then the end of the track
        body = b"".join(bytes([d]) + bytes(e) for d, e in events) + b"\x00\xFF\x2F\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body

    def header(fmt, tracks, division, extra=b""):
        body = struct.pack(">HHh", fmt, tracks, division) + extra
        return b"MThd" + struct.pack(">I", len(body)) + body

    def chunk(kind, payload):
        return kind + struct.pack(">I", len(payload)) + payload

    note = [(0, [0x90, 69, 100]), (0x60, [0x80, 69, 0])]  # 96 of 480 ticks: 0.1 s at 120 BPM
    names = {"track": track, "header": header, "chunk": chunk, "note": note, "struct": struct}
    open(path, "wb").write(b"".join(eval(expression, names)))
    return 0


def info(path):
    described = json.load(open(path))
    assert described["name"] == os.environ["CORVANE_NAME"] and described["vendor"] == os.environ["CORVANE_VENDOR"], described
    assert described["outputChannels"] == 2 and described["inputChannels"] == 0
    assert len(described["parameters"]) == 91, len(described["parameters"])
    assert described["parameters"][17]["id"] == "cutoff"
    return 0


def wav_format(path):
    data = open(path, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    pos, fmt, frames = 12, None, None
    while pos < len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        if cid == b"data":
            frames = size // 8
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    assert tag in (3, 0xFFFE) and channels == 2 and rate == 44100 and bits == 32, fmt
    assert frames == 66150, frames
    return 0


def damaged_states(state_path, folder):
    """Size prefixes that do not match the data, deep nesting, and markup that
    JUCE's parser expands or loops on, in the host state and inside the
    plug-in's own state (within a sound host state)."""
    data = open(state_path, "rb").read()
    text = data[8:8 + struct.unpack("<I", data[4:8])[0]].rstrip(b"\0")

    def wrap(t):
        return struct.pack("<II", 0x21324356, len(t) + 1) + t + b"\0"

    def write(name, blob):
        open(os.path.join(folder, name + ".state"), "wb").write(blob)

    for name, prefix in (("minus", b"-1"), ("huge", b"2000000000")):
        write(name, wrap(re.sub(rb">\d+\.", b">" + prefix + b".", text, count=1)))
    write("deep", wrap(b"<A>" * 100000 + b"</A>" * 100000))
    # An entity whose text never ends expanding, one that expands to 100,000
    # levels, an instruction before text.
    hostile = {
        "entity-loop": b'<!DOCTYPE VST3PluginState [ <!ENTITY e "abc;&"> ]>'
                       + text.replace(b"<VST3PluginState", b'<VST3PluginState x="&e;"', 1),
        "entity-deep": b'<!DOCTYPE VST3PluginState [ <!ENTITY e "' + b"<A>" * 100000 + b"</A>" * 100000 + b'"> ]>'
                       + text.replace(b"</VST3PluginState>", b"&e;</VST3PluginState>"),
        "instruction": text.replace(b"</VST3PluginState>", b"<?a?>x</VST3PluginState>"),
    }
    for name, t in hostile.items():
        write(name, wrap(t))
    component_tag = re.search(rb"<IComponent>(\d+)\.([^<]*)</IComponent>", text)
    component = base64.b64decode(component_tag.group(2) + b"=" * (-len(component_tag.group(2)) % 4))
    inner_length = struct.unpack("<I", component[4:8])[0]
    inner = component[8:8 + inner_length].rstrip(b"\0")
    for name, bad in (("inner-entity", b'<!DOCTYPE PARAMETERS [ <!ENTITY e "abc;&"> ]>'
                                       + inner.replace(b'value="', b'value="&e;', 1)),
                      ("inner-instruction", inner.replace(b"</PARAMETERS>", b"<?a?>x</PARAMETERS>"))):
        blob = wrap(bad) + component[8 + inner_length:]
        encoded = base64.b64encode(blob).rstrip(b"=")
        outer = text.replace(component_tag.group(0), b"<IComponent>%d.%s</IComponent>" % (len(blob), encoded))
        write(name, wrap(outer))
    return 0


def all_args(info_path, how, out_path):
    """Floats at 0.3 of their range, choices at their second item, switches
    on; bypass off for --at (the effects heard), on for --set."""
    lines = []
    for p in json.load(open(info_path))["parameters"]:
        if p["steps"] < 1000:
            value = 1
        else:
            value = p["min"] + 0.3 * (p["max"] - p["min"])
        if p["id"] == "bypass":
            value = 0 if how == "at" else 1
        lines += ["--at", "0.05", "%s=%r" % (p["id"], value)] if how == "at" else ["--set", "%s=%r" % (p["id"], value)]
    open(out_path, "w").write("\n".join(lines) + "\n")
    return 0


REQUESTS = {"compare": compare, "peak": peak, "midi": midi, "chunks": chunks, "info": info,
            "wav-format": wav_format, "damaged-states": damaged_states, "all-args": all_args}

for line in sys.stdin:
    fields = line.rstrip("\n").split("\t")
    try:
        answer = REQUESTS[fields[0]](*fields[1:])
    except Exception as error:  # a request that fails answers 1 and says why
        print("%s: %r" % (fields[0], error), file=sys.stderr)
        answer = 1
    print(answer, flush=True)
