#!/usr/bin/env bash
# The render tool's command line: a good render and info, and bad input that
# must fail with one clear error line and leave no output behind.
set -u
tool="$1"
bundle="$2"
work="$(mktemp -d)"
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# The measurements and the files the test makes, in one Python process for the
# whole test (render_cli_helper.py says what it answers).
coproc helper { exec python3 "$(dirname "$0")/render_cli_helper.py"; }
helper_pid=$helper_PID
trap 'kill "$helper_pid" 2> /dev/null; rm -rf "$work"' EXIT
ask() { # request fields...: prints the answer
  local IFS=$'\t' answer
  echo "$*" >&"${helper[1]}"
  read -r answer <&"${helper[0]}"
  echo "$answer"
}
asked() { [ "$(ask "$@")" = 0 ]; } # a request answered "0"


expect_failure() { # exit status, name, args... (a hang counts as a failure without a reason)
  # The manual page's statuses: 1 when the plug-in or an input file cannot be
  # used, 2 when the command line is wrong.
  local status="$1" name="$2"; shift 2
  timeout 20 "$tool" "$@" > "$work/stdout" 2> "$work/stderr"
  local rc=$?
  [ $rc -eq "$status" ]; check "$name exits with $status (exited $rc)" $?
  grep -q '^corvane-render: error: ' "$work/stderr"; check "$name says why" $?
  [ ! -e "$work/out.wav" ] && [ ! -e "$work/out.png" ]; check "$name writes nothing" $?
  rm -f "$work/out.wav" "$work/out.png"
}

# info: one JSON object with 91 parameters.
"$tool" info --plugin "$bundle" > "$work/info.json"; check "info runs" $?
asked info "$work/info.json"; check "info JSON" $?

# A render with settings, a MIDI file, state out and back in.
# One track, 480 ticks per quarter: note 69 on at beat 0, off at beat 1.
asked midi "$work/phrase.mid" 480 "[(0, [0x90, 69, 100]), (480, [0x80, 69, 0])]"
"$tool" render --plugin "$bundle" --midi "$work/phrase.mid" --set cutoff=800 --set osc1Wave=3 --bpm 100 \
  --rate 44100 --block 128 --seconds 1.5 --out "$work/a.wav" --png "$work/a.png" --state-out "$work/a.state" 2> "$work/log"
check "render runs" $?
asked wav-format "$work/a.wav"; check "render writes a 32-bit float WAV of the asked length" $?
[ -s "$work/a.png" ] && [ "$(head -c 4 "$work/a.png" | tail -c 3)" = "PNG" ]; check "render writes a PNG" $?
[ -s "$work/a.state" ]; check "render writes the state" $?

# Two renders of the same length compared after their first 0.1 s.
sounds_as() { asked compare at-most 1e-6 "$1" "$2"; }
sounds_unlike() { asked compare more-than 1e-3 "$1" "$2"; }

# The saved state brings its settings back: the same phrase sounds as the
# render that saved it, and unlike the defaults.
phrase_args=(--midi "$work/phrase.mid" --bpm 100 --rate 44100 --block 128 --seconds 1.5)
"$tool" render --plugin "$bundle" --state-in "$work/a.state" "${phrase_args[@]}" --out "$work/b.wav" 2> /dev/null
check "render reads a saved state" $?
"$tool" render --plugin "$bundle" "${phrase_args[@]}" --out "$work/plain.wav" 2> /dev/null
sounds_as "$work/a.wav" "$work/b.wav"; check "a state read back sounds as the render that saved it" $?
sounds_unlike "$work/plain.wav" "$work/b.wav"; check "a state read back sounds unlike the defaults" $?

# Factory presets by label.
[ "$("$tool" --list-presets | wc -l)" -eq 63 ] && [ "$("$tool" --list-presets | head -1)" = "Lead / Anthem Horizon" ]
check "lists the 63 presets" $?
"$tool" render --plugin "$bundle" --preset "Chord / Trance Lantern" "${phrase_args[@]}" --state-out "$work/c.state" \
  --out "$work/c.wav" 2> /dev/null
check "renders a preset" $?
sounds_unlike "$work/plain.wav" "$work/c.wav"; check "a preset sounds unlike the defaults" $?
"$tool" render --plugin "$bundle" --state-in "$work/c.state" "${phrase_args[@]}" --out "$work/d.wav" 2> /dev/null
sounds_as "$work/c.wav" "$work/d.wav"; check "a preset's saved state sounds as the preset" $?
expect_failure 1 "unknown preset" render --plugin "$bundle" --preset "lead / anthem horizon" --out "$work/out.wav"
# The presets the VST3 offers a host (its preset files), and one applied as a
# host applies it: the same sound as the bank's preset, to the bit.
"$tool" presets --plugin "$bundle" > "$work/host-presets"
[ "$(wc -l < "$work/host-presets")" -eq 63 ] && grep -qx "Chord - Trance Lantern" "$work/host-presets"
check "presets lists the VST3's 63 preset files" $?
"$tool" render --plugin "$bundle" --host-preset "Chord / Trance Lantern" "${phrase_args[@]}" --out "$work/e.wav" 2> /dev/null
check "renders a host's preset" $?
cmp -s "$work/c.wav" "$work/e.wav"; check "a host's preset sounds as the bank's, to the bit" $?
expect_failure 1 "unknown host preset" render --plugin "$bundle" --host-preset "Chord / None" --out "$work/out.wav"
expect_failure 2 "presets with a render option" presets --plugin "$bundle" --preset "Chord / Trance Lantern"

expect_failure 1 "missing module" render --plugin "$work/none.vst3" --out "$work/out.wav"
expect_failure 1 "unknown parameter" render --plugin "$bundle" --set nothing=1 --out "$work/out.wav" --png "$work/out.png"
expect_failure 1 "out-of-range value" render --plugin "$bundle" --set cutoff=99999 --out "$work/out.wav"
expect_failure 2 "malformed value" render --plugin "$bundle" --set cutoff=loud --out "$work/out.wav"
expect_failure 1 "unreadable MIDI" render --plugin "$bundle" --midi "$work/none.mid" --out "$work/out.wav"
echo "not midi" > "$work/bad.mid"
expect_failure 1 "bad MIDI" render --plugin "$bundle" --midi "$work/bad.mid" --out "$work/out.wav"
expect_failure 1 "unreadable state" render --plugin "$bundle" --state-in "$work/none.state" --out "$work/out.wav"
expect_failure 2 "bad rate" render --plugin "$bundle" --rate 0 --out "$work/out.wav"
expect_failure 2 "bad block" render --plugin "$bundle" --block -4 --out "$work/out.wav"
expect_failure 2 "no output" render --plugin "$bundle"
expect_failure 2 "unknown command" play --plugin "$bundle"
# Outputs are all or nothing: a picture that cannot be written leaves no WAV behind.
expect_failure 1 "an unwritable picture" render --plugin "$bundle" --seconds 0.5 --out "$work/out.wav" \
  --png "$work/no-such-folder/out.png"

# Peak of a rendered WAV between two times in seconds, in dBFS; a MIDI file
# from (tick, bytes) events ($1 file, $2 ticks per quarter, $3 a Python list).
peak_db() { ask peak "$@"; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }
write_midi() { asked midi "$@"; }

# Values typed exactly at a parameter's bounds are accepted.
"$tool" render --plugin "$bundle" --set ampA=0.001 --set ampR=15 --set pulseWidth=0.05 --set pulseWidth=0.95 \
  --set filterD=0.001 --seconds 0.1 --out "$work/bounds.wav" 2> "$work/log"
check "bounds are accepted" $?

# A zero-length note (on, then off, on one tick) ends.
write_midi "$work/zero.mid" 480 "[(0, [0x90, 60, 100]), (0, [0x80, 60, 0])]"
"$tool" render --plugin "$bundle" --midi "$work/zero.mid" --set bypass=1 --set ampR=0.05 --seconds 2 \
  --out "$work/zero.wav" 2> "$work/log"
check "zero-length note renders" $?
below "$(peak_db "$work/zero.wav" 1 2)" -200; check "zero-length note ends" $?

# A system-exclusive event without its end byte is as long as its length
# says: the note-off right after it still ends the note. One whose length runs
# past its track makes the file refused, not half read.
write_midi "$work/sysex.mid" 480 "[(0, [0x90, 69, 100]), (100, [0xF0, 0x04, 0x43, 0x10, 0x4C, 0x00]), (116, [0x80, 69, 0])]"
"$tool" render --plugin "$bundle" --midi "$work/sysex.mid" --set bypass=1 --set ampR=0.05 --seconds 2 \
  --out "$work/sysex.wav" 2> "$work/log"
check "a file with an unterminated system-exclusive event renders" $?
below -40 "$(peak_db "$work/sysex.wav" 0 0.1)"; check "its note sounds" $?
below "$(peak_db "$work/sysex.wav" 1 2)" -200; check "the note-off after it ends the note" $?
write_midi "$work/longsysex.mid" 480 "[(0, [0x90, 69, 100]), (100, [0xF0, 0x7F, 0x43, 0xF7]), (116, [0x80, 69, 0])]"
expect_failure 1 "a system-exclusive event longer than its track" render --plugin "$bundle" --midi "$work/longsysex.mid" --out "$work/out.wav"
grep -q "longer than its track" "$work/stderr"; check "says which event is broken" $?

# MIDI files as sequencers write them: chunks of kinds the tool does not know
# (before, between or after the tracks, or empty) are skipped by their length;
# a longer header is read for its six bytes; a format 2 file's tracks are
# patterns played one after another; SMPTE time counts frames. Each row: a
# name, the chunks (a Python list), and when the note (A4) must sound.
midi_rows=(
  "before-tracks|[header(1, 1, 480), chunk(b'XFIH', b'style data'), track(note)]|0 0.1"
  "between-tracks|[header(1, 2, 480), track([]), chunk(b'LYRC', b'la la'), track(note)]|0 0.1"
  "after-tracks|[header(1, 1, 480), track(note), chunk(b'XFKM', b'\\x01\\x02')]|0 0.1"
  "empty-chunk|[header(1, 1, 480), chunk(b'Xemp', b''), track(note)]|0 0.1"
  "long-header|[header(1, 1, 480, b'\\x00\\x00'), track(note)]|0 0.1"
  "format-0|[header(0, 1, 480), track(note)]|0 0.1"
  "format-2|[header(2, 2, 480), track([(0x83, [0x60, 0x90, 60, 0]), (0, [0x80, 60, 0])]), track(note)]|0.5 0.6"
  "smpte|[header(1, 1, -(25 << 8) + 40), track([(0, [0x90, 69, 100]), (0x7F, [0x80, 69, 0])])]|0 0.12"
)
for row in "${midi_rows[@]}"; do
  IFS='|' read -r name chunks window <<< "$row"
  asked chunks "$work/$name.mid" "$chunks"
  "$tool" render --plugin "$bundle" --midi "$work/$name.mid" --set bypass=1 --set ampR=0.01 --seconds 1 \
    --out "$work/$name.wav" 2> "$work/log"
  check "a MIDI file with $name renders" $?
  read -r from to <<< "$window"
  below -40 "$(peak_db "$work/$name.wav" "$from" "$to")"; check "its note sounds ($name)" $?
  below "$(peak_db "$work/$name.wav" 0.7 1)" -200; check "its note ends ($name)" $?
done
# Format 2 plays its patterns in turn: nothing sounds before the second one.
below "$(peak_db "$work/format-2.wav" 0 0.45)" -200; check "format 2 waits for its second pattern" $?
asked chunks "$work/no-tracks.mid" "[header(1, 0, 480)]"
"$tool" render --plugin "$bundle" --midi "$work/no-tracks.mid" --out "$work/no-tracks.wav" 2> "$work/log"
check "a MIDI file without tracks renders (silence)" $?
for bad in "unknown-past-end|[header(1, 1, 480), track(note), b'XFKM' + struct.pack('>I', 100) + b'short']|runs past the end" \
  "format-3|[header(3, 1, 480), track(note)]|format 3" "no-tick-length|[header(1, 1, 0), track(note)]|time division"; do
  IFS='|' read -r name chunks reason <<< "$bad"
  asked chunks "$work/$name.mid" "$chunks"
  expect_failure 1 "a MIDI file with $name" render --plugin "$bundle" --midi "$work/$name.mid" --out "$work/out.wav"
  grep -q "$reason" "$work/stderr"; check "says why ($name)" $?
done

# More than 2048 events in one block: the note after them still sounds.
write_midi "$work/many.mid" 9600 "[(t, [0x80, 30, 0]) for t in range(2500)] + [(2600, [0x90, 69, 100])]"
"$tool" render --plugin "$bundle" --midi "$work/many.mid" --block 8192 --seconds 0.5 --out "$work/many.wav" 2> "$work/log"
check "many events render" $?
below -40 "$(peak_db "$work/many.wav" 0.35 0.5)"; check "the note after 2500 events sounds" $?
write_midi "$work/crowd.mid" 480 "[(0, [0x80, 30, 0]) for k in range(2049)]"
expect_failure 1 "over 2048 events on one sample" render --plugin "$bundle" --midi "$work/crowd.mid" --out "$work/out.wav"

# An event far beyond any song, without --seconds.
write_midi "$work/far.mid" 480 "[(0, [0x90, 60, 100]), (0x0FFFFFFF, [0x80, 60, 0])]"
expect_failure 1 "an event 0x0FFFFFFF ticks ahead" render --plugin "$bundle" --midi "$work/far.mid" --out "$work/out.wav"
grep -q "30 minutes" "$work/stderr"; check "says the render would be too long" $?

# Damaged state files: size prefixes that do not match the data, deep
# nesting, markup that JUCE's parser expands or loops on; the same inside the
# plug-in's own state (the host state itself is sound): the plug-in ignores it
# and the render goes on.
asked damaged-states "$work/a.state" "$work"
for name in minus huge deep entity-loop entity-deep instruction; do
  expect_failure 1 "state file ($name)" render --plugin "$bundle" --state-in "$work/$name.state" --out "$work/out.wav"
done
for name in inner-entity inner-instruction; do
  timeout 10 "$tool" render --plugin "$bundle" --state-in "$work/$name.state" --seconds 0.2 --out "$work/$name.wav" 2> "$work/log"
  check "a hostile plug-in state inside a sound host state is ignored ($name)" $?
done

# --at: the arpeggiator's steps run, stop mid-step, and resume while a key
# played in between is let go: the note ends.
write_midi "$work/held.mid" 480 "[(288, [0x90, 60, 100]), (384, [0x80, 60, 0])]"
"$tool" render --plugin "$bundle" --midi "$work/held.mid" --set bypass=1 --set ampR=0.05 --set arpOn=1 \
  --at 0.05 arpOn=0 --at 0.35 arpOn=1 --seconds 2 --out "$work/held.wav" 2> "$work/log"
check "render with --at" $?
below -40 "$(peak_db "$work/held.wav" 0.3 0.4)"; check "the key sounds" $?
below "$(peak_db "$work/held.wav" 1 2)" -200; check "the key played before the arpeggiator resumed ends" $?
"$tool" render --plugin "$bundle" --set osc1Wave=3 --set osc2Level=0 --set subLevel=0 --set bypass=1 \
  --at 0.5 outputGain=0 --seconds 1 --out "$work/gain.wav" 2> "$work/log"
below -40 "$(peak_db "$work/gain.wav" 0.2 0.49)" && below "$(peak_db "$work/gain.wav" 0.52 1)" -200
check "--at lands at its time" $?
expect_failure 2 "--at without a value" render --plugin "$bundle" --at 1 cutoff --out "$work/out.wav"
expect_failure 2 "--at with a bad time" render --plugin "$bundle" --at soon cutoff=100 --out "$work/out.wav"
expect_failure 1 "--at out of range" render --plugin "$bundle" --at 0.5 cutoff=1 --out "$work/out.wav"

# The LV2 bundle and the CLAP module sound as the VST3 module through the
# tool's hosts. An LV2 host maps its 0..1 linearly onto a parameter's range and
# a CLAP host a stepped parameter's (a continuous one is its knob's position),
# so a value may be a rounding apart from the VST3's: the difference allowed
# after the first 0.1 s is far below hearing. An LV2 host hands the values over
# with the first block after instantiation, so its first milliseconds glide
# from the defaults: its rows bypass the effects, whose echo would carry the
# glide into the part compared; the CLAP rows play them.
lv2="$(dirname "$(dirname "$bundle")")/LV2/Corvane.lv2"
clap="$(dirname "$(dirname "$bundle")")/CLAP/Corvane.clap"
[ -d "$lv2" ]; check "the LV2 bundle beside the VST3 ($lv2)" $?
[ -f "$clap" ]; check "the CLAP module beside the VST3 ($clap)" $?
"$tool" info --plugin "$bundle" > "$work/info.json" 2> /dev/null
for how in at set; do asked all-args "$work/info.json" "$how" "$work/all-$how.args"; done
# Renders the VST3 and FORMAT with the same arguments, and compares.
sounds_as_vst3() { # format allowed name render-arguments...
  local format="$1" allowed="$2" name="$3" plugin="$lv2"
  shift 3
  [ "$format" = clap ] && plugin="$clap"
  "$tool" render --plugin "$bundle" "$@" --out "$work/vst3.wav" 2> /dev/null
  "$tool" render --plugin "$plugin" "$@" --out "$work/$format.wav" 2> "$work/$format.err"
  asked compare at-most "$allowed" "$work/vst3.wav" "$work/$format.wav"
  check "$name: ${format^^} sounds as VST3" $?
}
# Each row: the format, the difference allowed, the context set first, then
# the skewed parameter set by --set and, in a second render, by --at 0.05.
rows=(
  "lv2 1e-4|resonance=0.5 bypass=1|cutoff=799.73" "lv2 1e-4|resonance=0.5 bypass=1|ampA=0.3"
  "lv2 1e-4|resonance=0.5 bypass=1 unison=3|detune=5" "lv2 1e-4|resonance=0.5 bypass=1|filterD=2"
  "lv2 1e-4|resonance=0.5 bypass=1|osc2Semis=7" "lv2 1e-4|resonance=0.5 bypass=1|osc2Cents=-30"
  "lv2 1e-4|resonance=0.5 bypass=1 lfo2Depth=0.6|lfo2Rate=5"
  "lv2 1e-4|resonance=0.5 reverbMix=0.5 bypass=0|reverbPreDelay=120"
  "lv2 1e-4|resonance=0.5 delayMix=0.5 bypass=0|delayHigh=2500" "lv2 1e-4|resonance=0.5 bypass=1|outputGain=1.7"
  "clap 1e-5|resonance=0.5|cutoff=799.73" "clap 1e-5|resonance=0.5|ampA=0.3" "clap 1e-5|resonance=0.5 unison=3|detune=5"
  "clap 1e-5|resonance=0.5|osc2Semis=7" "clap 1e-5|resonance=0.5 lfo2Depth=0.6|lfo2Rate=5"
  "clap 1e-5|resonance=0.5|outputGain=1.7"
)
for row in "${rows[@]}"; do
  IFS='|' read -r format_allowed context assignment <<< "$row"
  read -r format allowed <<< "$format_allowed"
  context_args=()
  for c in $context; do context_args+=(--set "$c"); done
  sounds_as_vst3 "$format" "$allowed" "$assignment by --set" "${context_args[@]}" --set "$assignment" --seconds 1
  sounds_as_vst3 "$format" "$allowed" "$assignment by --at" "${context_args[@]}" --at 0.05 "$assignment" --seconds 1
done
# Every parameter at once, set away from its default (floats at 0.3 of their
# range, choices at their second item, switches on): by --at with the effects
# on (the values arrive mid-render in every format), and by --set with the
# effects bypassed. Then a factory preset.
for format_allowed in "lv2 1e-4" "clap 1e-5"; do
  read -r format allowed <<< "$format_allowed"
  for how in at set; do
    mapfile -t all_args < "$work/all-$how.args"
    sounds_as_vst3 "$format" "$allowed" "all 91 parameters by --$how" "${all_args[@]}" --seconds 1.5
  done
done
sounds_as_vst3 lv2 1e-4 "a preset with its effects bypassed" --preset "$("$tool" --list-presets | sed -n 5p)" \
  --set bypass=1 --seconds 1
sounds_as_vst3 clap 1e-5 "a preset with its effects" --preset "Pad / Ocean Memory" --seconds 2
for format in lv2 clap; do
  ! grep -qi "error" "$work/$format.err" && grep -q "^rendered " "$work/$format.err"
  check "a ${format^^} render prints no error line" $?
done

# A state saved through one format restores through the other: a VST3 host
# state into the CLAP module, the CLAP module's state (the plug-in's own, as
# the standalone program saves it too) into the VST3; each sounds exactly as
# the same state restored in its own format.
"$tool" render --plugin "$bundle" --state-in "$work/a.state" --seconds 1 --out "$work/vst3-a.wav" 2> /dev/null
"$tool" render --plugin "$clap" --state-in "$work/a.state" --seconds 1 --out "$work/clap-a.wav" 2> /dev/null
check "a VST3 state restores into the CLAP module" $?
asked compare at-most 0 "$work/vst3-a.wav" "$work/clap-a.wav"; check "... and sounds as in the VST3" $?
"$tool" render --plugin "$clap" --preset "Chord / Trance Lantern" --set cutoff=900 --seconds 0.2 --out "$work/c.wav" \
  --state-out "$work/clap.state" 2> /dev/null
"$tool" render --plugin "$clap" --state-in "$work/clap.state" --seconds 1 --out "$work/clap-c.wav" 2> /dev/null
"$tool" render --plugin "$bundle" --state-in "$work/clap.state" --seconds 1 --out "$work/vst3-c.wav" 2> /dev/null
check "a CLAP state restores into the VST3 module" $?
asked compare at-most 0 "$work/clap-c.wav" "$work/vst3-c.wav"; check "... and sounds as in the CLAP" $?
"$tool" render --plugin "$bundle" --seconds 1 --out "$work/defaults.wav" 2> /dev/null
sounds_unlike "$work/vst3-c.wav" "$work/defaults.wav"; check "... and unlike the defaults" $?

# Each format reads back what it wrote: a render whose state went out with
# --state-out sounds the same from --state-in, in its own format, and the
# LV2 host's state (a Turtle text) also serves the VST3 module.
for format in vst3 lv2 clap; do
  case "$format" in vst3) plugin="$bundle" ;; lv2) plugin="$lv2" ;; clap) plugin="$clap" ;; esac
  "$tool" render --plugin "$plugin" --preset "Bass / Acid Current" --set cutoff=900 --seconds 1 \
    --out "$work/$format-own.wav" --state-out "$work/$format-own.state" 2> /dev/null
  "$tool" render --plugin "$plugin" --state-in "$work/$format-own.state" --seconds 1 \
    --out "$work/$format-back.wav" 2> "$work/$format-back.err"
  check "the ${format^^} module reads the state it wrote" $?
  asked compare at-most 0 "$work/$format-own.wav" "$work/$format-back.wav"
  check "... and sounds as before it was saved" $?
done
sounds_unlike "$work/lv2-back.wav" "$work/defaults.wav"; check "... the LV2 one unlike the defaults" $?
"$tool" render --plugin "$bundle" --state-in "$work/lv2-own.state" --seconds 1 --out "$work/vst3-from-lv2.wav" 2> /dev/null
check "an LV2 host's state restores into the VST3 module" $?
asked compare at-most 0 "$work/vst3-own.wav" "$work/vst3-from-lv2.wav"
check "... and sounds as the VST3's own state" $?
# A damaged LV2 state: a size prefix that does not match the data, an
# impossible size, the state string twice, a text cut inside the string.
key="$CORVANE_LV2_URI:StateString> \""
sed "s|$key[0-9]*\.|${key}999999.|" "$work/lv2-own.state" > "$work/lv2-size.state"
sed "s|$key[0-9]*\.|${key}2000000000.|" "$work/lv2-own.state" > "$work/lv2-huge.state"
sed "/StateString/p" "$work/lv2-own.state" > "$work/lv2-twice.state"
head -c 1000 "$work/lv2-own.state" > "$work/lv2-cut.state"
for name in lv2-size lv2-huge lv2-twice lv2-cut; do
  for plugin in "$lv2" "$bundle"; do
    expect_failure 1 "state file ($name, $(basename "$plugin"))" render --plugin "$plugin" \
      --state-in "$work/$name.state" --out "$work/out.wav"
  done
done

# A render needs no display and is not ended by one going away: an X server
# is on DISPLAY when the render starts and is gone before it ends.
if command -v Xvfb > /dev/null; then
  exec 7< <(Xvfb -displayfd 1 -nolisten tcp 2> /dev/null)
  xvfb=$!
  read -r -t 20 number <&7
  DISPLAY=":$number" "$tool" render --plugin "$bundle" --seconds 240 --out "$work/long.wav" 2> /dev/null &
  render=$!
  sleep 1
  kill "$xvfb" 2> /dev/null
  wait "$render"; check "a render whose X server went away exits 0" $?
  [ -s "$work/long.wav" ]; check "... with its WAV" $?
  exec 7<&-
fi

finish
