#!/usr/bin/env python3
"""Checks a factory preset chosen from Ardour's preset list.

usage: check_preset.py lv2 SESSION_DIR PRESETS.ttl LABEL
       check_preset.py vst3 SESSION.ardour PRESET.vstpreset
       check_preset.py sound EXPORT.wav REFERENCE.wav

- lv2: the state Ardour saved right after loading the preset (the plug-in's
  first saved state in the session) is the preset's state in the bundle,
  character for character.
- vst3: the component state in the VST3 chunk Ardour saved is the preset
  file's component state, byte for byte.
- sound: the export plays as the render tool's render of the same preset:
  in every quarter second of the notes (within 12 dB of the loudest), the
  level within 2 dB and the octave bands (those within 20 dB of the loudest)
  within 4 dB, both channels together. Not
  sample for sample: the preset's free-running modulation (the reverb's and
  the chorus's, the unison voices' drift) runs from when Ardour loads the
  session, not from the export's first sample.
"""
import base64
import glob
import math
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sound import band_levels, read_wav, rms  # noqa: E402

RATE = 48000


def state_string(text, label=None):
    """The plug-in's state string in an LV2 state or preset description (the
    preset's with that label)."""
    if label is not None:
        at = text.find('rdfs:label "%s"' % label)
        if at < 0:
            return None
        text = text[at:]
    found = re.search(r':StateString>\s+"([^"]+)"', text)
    return found.group(1) if found else None


def component_state(blob):
    """The component state ("Comp" chunk) of a VST3 preset file's bytes."""
    if blob[:4] != b"VST3":
        return None
    list_offset = struct.unpack_from("<q", blob, 40)[0]
    if blob[list_offset:list_offset + 4] != b"List":
        return None
    count = struct.unpack_from("<i", blob, list_offset + 4)[0]
    for i in range(count):
        entry = list_offset + 8 + i * 20
        chunk, offset, size = blob[entry:entry + 4], *struct.unpack_from("<qq", blob, entry + 4)
        if chunk == b"Comp":
            return blob[offset:offset + size]
    return None


def check_lv2(session, presets, label):
    states = sorted(glob.glob(os.path.join(session, "plugins", "*", "state1", "state.ttl")))
    if not states:
        print("no saved LV2 state in the session")
        return 1
    saved = state_string(open(states[0]).read())
    wanted = state_string(open(presets).read(), label)
    print("saved state %s, the preset's %s" % (len(saved or ""), len(wanted or "")))
    return 0 if saved is not None and saved == wanted else 1


def check_vst3(session_file, preset_file):
    chunks = re.findall(r"<chunk>\s*([A-Za-z0-9+/=\s]+?)\s*</chunk>", open(session_file).read())
    if not chunks:
        print("no VST3 chunk in the session")
        return 1
    saved = component_state(base64.b64decode("".join(chunks[0].split())))
    wanted = component_state(open(preset_file, "rb").read())
    print("saved component state %d bytes, the preset file's %d" % (len(saved or b""), len(wanted or b"")))
    return 0 if saved is not None and saved == wanted else 1


def check_sound(export_path, reference_path):
    export, reference = read_wav(export_path), read_wav(reference_path)
    if len(export) != 2 or len(export[0]) != len(reference[0]):
        print("export: %d channels of %d samples, reference: %d of %d"
              % (len(export), len(export[0]), len(reference), len(reference[0])))
        return 1
    # Both channels together (the unison voices' drift moves their stereo
    # image), in the quarter seconds within 12 dB of the loudest (the notes,
    # not the effects' fading tails).
    got = [(a + b) / 2 for a, b in zip(*export)]
    want = [(a + b) / 2 for a, b in zip(*reference)]
    step = RATE // 4
    starts = range(0, len(want) - step + 1, step)
    loudest = max(rms(want, s, s + step) for s in starts)
    failures = windows = 0
    for start in starts:
        wanted = rms(want, start, start + step)
        if wanted < loudest / 4:
            continue
        windows += 1
        level = 20 * math.log10(max(rms(got, start, start + step), 1e-9) / wanted)
        bands, expected = band_levels(got, start, start + step, RATE), band_levels(want, start, start + step, RATE)
        worst = max((abs(g - w) for g, w in zip(bands, expected) if w > max(expected) - 20), default=0.0)
        print("%.2f s: %.2f dB from the reference, bands within %.1f dB" % (start / RATE, level, worst))
        if abs(level) > 2 or worst > 4:
            print("FAIL: %.2f s differs from the reference" % (start / RATE))
            failures += 1
    print("%d windows compared, %d differ" % (windows, failures))
    return 1 if failures or windows == 0 else 0


def main():
    kind = sys.argv[1]
    if kind == "lv2":
        return check_lv2(sys.argv[2], sys.argv[3], sys.argv[4])
    if kind == "vst3":
        return check_vst3(sys.argv[2], sys.argv[3])
    return check_sound(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    sys.exit(main())
