#!/usr/bin/env python3
"""The Qtractor test's files, and the check of what Qtractor played.

usage: session.py write DIR FORMAT PLUGIN   (FORMAT: CLAP or LV2; PLUGIN: the
                                             module's path or the LV2 URI)
       session.py check TAKE.wav REFERENCE.wav
       session.py compare TAKE.wav REFERENCE.wav
       session.py values SESSION.qtr "CATEGORY / NAME"

write: DIR/clip.mid, the clip (120 BPM), and DIR/session.qtr, a session with
one MIDI track holding the clip and playing it through the plug-in into the
Master bus. The notes start after half a second: Qtractor loses a note at
exactly 0 s when JACK's transport starts it playing.

check: the take, Qtractor's Master outputs as recorded from JACK, against the
render tool's render of the same clip through the same plug-in. The take
starts wherever the transport was started, so it is aligned on the first
note's onset. Each note: its pitch (within 1 %) and its level (within 1.5 dB
of the reference's), on both channels; silence before the first note and
between the notes' tails is not asked for (the reverb's tail is long).

compare: as check, for any sound (a preset's pitch need not be the note's):
each note's pitch within 1 % of the reference's as measured alike, its level
within 1.5 dB, and its spectrum's shape (octave bands from 125 Hz to 8 kHz,
those within 40 dB of the loudest) within 3 dB of the reference's.

values: the CLAP plug-in's parameter values as a saved session holds them
(what Qtractor's parameter view shows) against a factory preset's, for every
parameter whose CLAP value is its own (choices, switches, whole numbers, and
amounts spanning 0..1 evenly); the others' CLAP value is a knob position.
"""
import json
import math
import os
import re
import sys
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sound import band_levels, midi_file as standard_midi_file, pitch, read_wav, rms  # noqa: E402

RATE = 48000
TICKS = 960  # per beat
BPM = 120
# (start s, end s, note, velocity, Hz)
NOTES = [(0.5, 1.5, 57, 100, 220.0), (2.0, 3.0, 64, 50, 329.63)]
SECONDS = 4.0


def midi_file():
    ticks = lambda seconds: int(round(seconds * BPM / 60 * TICKS))
    return standard_midi_file([(ticks(start), ticks(end), note, velocity) for start, end, note, velocity, _ in NOTES],
                              TICKS, BPM)


SESSION = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="corvane">
 <properties>
  <sample-rate>{rate}</sample-rate>
  <tempo>{bpm}</tempo>
  <ticks-per-beat>{ticks}</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <state>
  <loop-start>0</loop-start>
  <loop-end>0</loop-end>
  <punch-in>0</punch-in>
  <punch-out>0</punch-out>
 </state>
 <devices>
  <audio-engine>
   <audio-bus name="Master" mode="duplex">
    <monitor>false</monitor>
    <channels>2</channels>
    <auto-connect>false</auto-connect>
   </audio-bus>
  </audio-engine>
  <midi-engine>
   <midi-bus name="Master" mode="duplex">
    <monitor>false</monitor>
   </midi-bus>
  </midi-engine>
 </devices>
 <tracks>
  <track name="Corvane" type="midi">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
    <midi-omni>false</midi-omni>
    <midi-channel>0</midi-channel>
   </properties>
   <state>
    <mute>false</mute>
    <solo>false</solo>
    <record>false</record>
    <monitor>false</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <clips>
    <clip name="clip">
     <properties>
      <name>clip</name>
      <start>0</start>
      <offset>0</offset>
      <length>{length}</length>
      <gain>1</gain>
      <panning>0</panning>
      <mute>false</mute>
     </properties>
     <midi-clip>
      <filename>clip.mid</filename>
      <track-channel>0</track-channel>
     </midi-clip>
    </clip>
   </clips>
   <plugins>
    <plugin type="{type}">
     <filename>{filename}</filename>
     <index>0</index>
     <label>Corvane</label>
     <activated>true</activated>
     <params/>
    </plugin>
    <audio-output-bus>false</audio-output-bus>
   </plugins>
  </track>
 </tracks>
</session>
"""


def write(folder, kind, plugin):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "clip.mid"), "wb") as f:
        f.write(midi_file())
    with open(os.path.join(folder, "session.qtr"), "w") as f:
        f.write(SESSION.format(rate=RATE, bpm=BPM, ticks=TICKS, length=int(SECONDS * RATE), type=kind,
                               filename=escape(plugin)))


def onset(x):
    """The first sample above -50 dBFS."""
    for i, v in enumerate(x):
        if abs(v) > 0.003:
            return i
    return None


def note_windows(take, reference):
    """Each note's stretch in the take and in the reference, aligned on their
    first onsets and away from the note's attack and release, as (note, Hz,
    take start, take end, reference start, reference end); None, said why,
    when either is silent or the take ends too early."""
    take_start, reference_start = onset(take[0]), onset(reference[0])
    if take_start is None or reference_start is None:
        print("FAIL: the take or the reference is silent")
        return None
    first = NOTES[0][0]
    windows = []
    for start, end, note, _, hz in NOTES:
        a, b = (start - first + 0.2) * RATE, (end - first - 0.1) * RATE
        if len(take[0]) < take_start + b:
            print("FAIL: the take ends before note %d does" % note)
            return None
        windows.append((note, hz, take_start + a, take_start + b, reference_start + a, reference_start + b))
    return windows


def level_db(x, start, end):
    return 20 * math.log10(max(rms(x, start, end), 1e-9))


def check(take_path, reference_path):
    take, reference = read_wav(take_path), read_wav(reference_path)
    windows = note_windows(take, reference)
    if windows is None:
        return 1
    failures = 0
    for note, hz, a, b, ra, rb in windows:
        for channel in range(2):
            heard = pitch(take[channel], a, b, RATE)
            level, expected = level_db(take[channel], a, b), level_db(reference[channel], ra, rb)
            print("note %d channel %d: %.2f Hz (%.2f), %.2f dBFS (reference %.2f)" % (note, channel, heard, hz, level,
                                                                                    expected))
            if abs(heard / hz - 1) > 0.01:
                print("FAIL: note %d plays at %.2f Hz, not %.2f" % (note, heard, hz))
                failures += 1
            if abs(level - expected) > 1.5:
                print("FAIL: note %d at %.2f dBFS, the reference at %.2f" % (note, level, expected))
                failures += 1
    return failures


def compare(take_path, reference_path):
    take, reference = read_wav(take_path), read_wav(reference_path)
    windows = note_windows(take, reference)
    if windows is None:
        return 1
    failures = 0
    centres = (125, 250, 500, 1000, 2000, 4000, 8000)
    for note, _, a, b, ra, rb in windows:
        t, r = take[0], reference[0]
        heard, expected = pitch(t, a, b, RATE), pitch(r, ra, rb, RATE)
        level, expected_level = level_db(t, a, b), level_db(r, ra, rb)
        bands, expected_bands = band_levels(t, a, b, RATE, centres), band_levels(r, ra, rb, RATE, centres)
        print("note %d: %.2f Hz (reference %.2f), %.2f dBFS (reference %.2f), bands %s (reference %s)" % (
            note, heard, expected, level, expected_level, " ".join("%.1f" % v for v in bands),
            " ".join("%.1f" % v for v in expected_bands)))
        if abs(heard / expected - 1) > 0.01:
            print("FAIL: note %d plays at %.2f Hz, the reference at %.2f" % (note, heard, expected))
            failures += 1
        if abs(level - expected_level) > 1.5:
            print("FAIL: note %d at %.2f dBFS, the reference at %.2f" % (note, level, expected_level))
            failures += 1
        loudest = max(expected_bands)
        for centre, got, want in zip(centres, bands, expected_bands):
            if want > loudest - 40 and abs(got - want) > 3:
                print("FAIL: note %d's %d Hz band at %.1f dB, the reference's at %.1f" % (note, centre, got, want))
                failures += 1
    return failures


SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def table():
    """The parameter table's rows: name -> (id, kind, minimum, maximum, interval, centre, default)."""
    text = open(os.path.join(SOURCE, "model", "Parameters.h")).read()
    rows = {}
    for m in re.finditer(r'P\((\w+), "([^"]+)", (\w+), ([-\d.]+)f, ([-\d.]+)f, ([-\d.]+)f, ([-\d.]+)f, ([-\d.]+)f,', text):
        pid, name, kind = m.group(1), m.group(2), m.group(3)
        low, high, step, centre, default = (float(m.group(i)) for i in range(4, 9))
        rows[name] = (pid, kind, low, high, step, centre, default)
    for m in re.finditer(r'C\((\w+), "([^"]+)", \w+, ([-\d.]+)f\)', text):
        rows[m.group(2)] = (m.group(1), "Choice", 0.0, 0.0, 1.0, 0.0, float(m.group(3)))
    return rows


def values(session_path, label):
    category, name = (part.strip() for part in label.split("/", 1))
    preset = next(p for p in json.load(open(os.path.join(SOURCE, "resources", "factory.json")))
                  if p["category"] == category and p["name"] == name)
    rows = table()
    held = {param.get("name"): float(param.text) for param in ElementTree.parse(session_path).iter("param")}
    failures = compared = 0
    for pname, (pid, kind, low, high, step, centre, default) in rows.items():
        skewed = kind == "Float" and step == 0 and low < centre < high
        if skewed or (kind == "Float" and step == 0 and (low, high) != (0.0, 1.0)):
            continue  # a knob position
        want = float(preset["values"].get(pid, default))
        compared += 1
        if pname not in held:
            print("FAIL: the session holds no value for %s" % pname)
            failures += 1
        elif abs(held[pname] - want) > 1e-4:
            print("FAIL: %s is %g in the session, %g in the preset" % (pname, held[pname], want))
            failures += 1
    print("%d values compared with the preset's" % compared)
    return failures if compared > 20 else failures + 1


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(1 if check(sys.argv[2], sys.argv[3]) else 0)
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        sys.exit(1 if compare(sys.argv[2], sys.argv[3]) else 0)
    elif len(sys.argv) == 4 and sys.argv[1] == "values":
        sys.exit(1 if values(sys.argv[2], sys.argv[3]) else 0)
    else:
        sys.exit(__doc__)
