#!/usr/bin/env python3
"""Gives a saved Ardour 7 session its test phrase: writes the phrase as a
standard MIDI file into the session, adds a MIDI region of it to the track's
playlist and sets the session range (Ardour's Lua interface cannot create a
MIDI source). Also writes the phrase where the render tool can read it.

usage: session.py SESSION_DIR SESSION_NAME PHRASE_OUT.mid
       session.py --phrase-only PHRASE_OUT.mid
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import sound  # noqa: E402

TICKS_PER_BEAT = 1920          # Ardour's beat ticks, also used for the file
SUPERCLOCKS_PER_SECOND = 282240000
BPM = 120
SESSION_SECONDS = 5.0

# The phrase: (start beat, length in beats, note, velocity). At 120 BPM a
# beat is 0.5 s: A3 alone (pitch), a chord, then A4 held across the
# automation point at 2.56 s.
PHRASE = [(0, 1.75, 57, 100), (2, 1.75, 60, 90), (2, 1.75, 64, 90), (2, 1.75, 67, 90), (4, 2.0, 69, 110)]
REGION_BEATS = 10


def midi_file():
    notes = [(round(start * TICKS_PER_BEAT), round((start + length) * TICKS_PER_BEAT), note, velocity)
             for start, length, note, velocity in PHRASE]
    return sound.midi_file(notes, TICKS_PER_BEAT, BPM)


def main():
    data = midi_file()
    if sys.argv[1] == "--phrase-only":
        with open(sys.argv[2], "wb") as f:
            f.write(data)
        return
    session_dir, name, phrase_out = sys.argv[1:4]
    with open(phrase_out, "wb") as f:
        f.write(data)
    # Ardour names the interchange folder after the session folder.
    midifiles = os.path.join(session_dir, "interchange", os.path.basename(os.path.normpath(session_dir)), "midifiles")
    os.makedirs(midifiles, exist_ok=True)
    with open(os.path.join(midifiles, "phrase.mid"), "wb") as f:
        f.write(data)

    path = os.path.join(session_dir, name + ".ardour")
    xml = open(path, encoding="utf-8").read()
    counter = int(re.search(r'id-counter="(\d+)"', xml).group(1))
    source_id, region_id, location_id = counter + 1, counter + 2, counter + 3
    xml = re.sub(r'id-counter="\d+"', 'id-counter="%d"' % (counter + 4), xml, count=1)

    source = ('<Source name="phrase.mid" take-id="" type="midi" flags="" id="%d" natural-position="b0" origin=""/>'
              % source_id)
    xml = replace_once(xml, "<Sources/>", "<Sources>%s</Sources>" % source)

    length = REGION_BEATS * TICKS_PER_BEAT
    region = ('<Region name="phrase" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" whole-file="0"'
              ' import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0"'
              ' position-locked="0" valid-transients="0" start="b0" length="b%d@b0" position="b0"'
              ' sync-position="b0" ancestral-start="b0" ancestral-length="b0@b0" stretch="1" shift="1"'
              ' layering-index="0" tags="" contents="1" id="%d" type="midi" first-edit="nothing"'
              ' source-0="%d" master-source-0="%d"/>' % (length, region_id, source_id, source_id))
    playlist = re.search(r'<Playlist [^>]*type="midi"[^>]*/>', xml).group(0)
    xml = replace_once(xml, playlist, playlist[:-2] + ">" + region + "</Playlist>")

    end = round(SESSION_SECONDS * SUPERCLOCKS_PER_SECOND)
    location = ('<Location id="%d" name="session" start="a0" end="a%d" flags="IsSessionRange" locked="0"'
                ' timestamp="0" cue="0"/>' % (location_id, end))
    xml = replace_once(xml, "<Locations/>", "<Locations>%s</Locations>" % location)
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml)


def replace_once(text, old, new):
    if text.count(old) != 1:
        sys.exit("session.py: expected one %r in the session file" % old)
    return text.replace(old, new)


if __name__ == "__main__":
    main()
