#!/usr/bin/env bash
# Corvane in a real DAW: Debian's Ardour 7, headless (its Lua session tool and
# its exporter, on the Dummy backend), once with the LV2 bundle and once with
# the VST3 module. For each: a MIDI track with the plug-in, parameters set and
# one automated through Ardour's own controls, the session saved, reopened and
# saved again, then exported. The export is checked for pitch, level and the
# automation's effect, and against the render tool's render of the same phrase
# and settings; the values Ardour's controls read back are checked against the
# plug-in's.
#
# usage: ardour_test.sh RENDER_TOOL VST3_BUNDLE LV2_BUNDLE
# Installs Ardour when it is missing (as root, or with sudo without a password).
set -u
tool="$1"
vst3="$2"
lv2="$3"
here="$(cd "$(dirname "$0")" && pwd)"

# shellcheck source=../support/debian_packages.sh
source "$here/../support/debian_packages.sh"
command -v ardour7-lua > /dev/null && command -v ardour7-export > /dev/null || install_packages ardour

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# Ardour sees only this build's plug-ins, and keeps its settings and caches here.
export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$work/lv2"
cp -r "$vst3" "$HOME/.vst3/Corvane.vst3"
cp -r "$lv2" "$work/lv2/Corvane.lv2"
export LV2_PATH="$work/lv2:/usr/lib/lv2"
export ARDOUR_TEST_DIR="$here"
# Ardour uses a VST3 index only when it is newer than the module, to the
# second: the copied module is dated back so that the two cannot tie.
find "$HOME/.vst3" -exec touch -d "2000-01-01" {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Corvane.vst3" > /dev/null 2>&1
check "Ardour's scanner indexes the VST3 module" $?

# The parameters in the host's order, with their defaults (normalised) and ranges.
"$tool" info --plugin "$vst3" > "$work/info.json" 2> /dev/null
IDS="$(python3 -c 'import json,sys; print(",".join(p["id"] for p in json.load(open(sys.argv[1]))["parameters"]))' "$work/info.json")"
export IDS

# The settings: cutoff (a skewed range), drift and the sub oscillator's level
# set, osc1Level automated from 0.7 to 0.05 at 2.5 s (120000 samples at
# 48 kHz, a whole number of Ardour's beat ticks). Drift is 0 so that the sound
# does not depend on how long the plug-in ran before the export (its slow
# random drift runs all the time); without the sub oscillator a note's
# waveform repeats at the note's own pitch.
cutoff=799.73
at_sample=120000
python3 "$here/session.py" --phrase-only "$work/phrase.mid"
"$tool" render --plugin "$vst3" --midi "$work/phrase.mid" --seconds 5 --set cutoff=$cutoff --set drift=0 --set subLevel=0 \
  --at 2.5 osc1Level=0.05 --out "$work/reference.wav" 2> /dev/null
check "the render tool renders the reference" $?

# Exports a session ($1, its format $2) to $work/export-$2.wav; status 0 when
# it did. Ardour's exporter occasionally stalls on its own (its butler waits
# while the plug-in is idle): a stalled export is tried again, up to three
# times. So is one that glibc aborts for a damaged heap while the exporter
# tears its export channels down (ARDOUR::PortExportChannel's destructor, in
# main, after the export): seen in about one export in ten under a debugger,
# with either format, not traced yet; each such abort is reported here, and
# so is a segmentation fault of the exporter.
export_session() {
  local session="$1" format="$2" attempt status
  for attempt in 1 2 3; do
    rm -f "$work/export-$format.wav"
    timeout 60 ardour7-export -b float -o "$work/export-$format.wav" "$session" corvane > "$work/export-$format.log" 2>&1
    status=$?
    if [ "$status" -eq 124 ]; then echo "note: $format export stalled (attempt $attempt)"; continue; fi
    if [ "$status" -eq 134 ] && grep -Eq "double free|corrupted|invalid pointer" "$work/export-$format.log"; then
      echo "note: $format export aborted at its teardown (attempt $attempt): $(grep -Eo "double free[^*]*|corrupted[^*]*|[a-z_()]*: invalid pointer" "$work/export-$format.log" | head -1)"
      continue
    fi
    # A segmentation fault of the exporter, seen once as an export started
    # ("Exporting Audio 0.0%"), is tried again too, and reported.
    if [ "$status" -eq 139 ]; then
      echo "note: $format export ended by a segmentation fault (attempt $attempt): $(tail -c 200 "$work/export-$format.log" | tr '\r\n' '  ')"
      continue
    fi
    [ "$status" -eq 0 ] && [ -s "$work/export-$format.wav" ] && return 0
    break
  done
  tail -5 "$work/export-$format.log"
  return 1
}

for format in lv2 vst3; do
  session="$work/session-$format"
  if [ "$format" = lv2 ]; then
    # LV2 parameters: Ardour's controls take the parameter's own units.
    set_values="cutoff=$cutoff,drift=0,subLevel=0"
    automate="osc1Level=0.7,$at_sample,0.05"
  else
    # VST3 parameters: Ardour's controls take the normalised value.
    normalised="$(python3 "$here/check_values.py" --normalise "$work/info.json" cutoff $cutoff)"
    set_values="cutoff=$normalised,drift=0,subLevel=0"
    automate="osc1Level=0.7,$at_sample,0.05"
  fi
  SESSION_DIR="$session" SESSION_NAME=corvane FORMAT=$format SET="$set_values" AUTOMATE="$automate" \
    timeout 120 ardour7-lua "$here/create.lua" > "$work/create-$format.log" 2>&1
  grep -q "^session created" "$work/create-$format.log"; check "$format: Ardour creates the session with the plug-in" $?
  grep "^Error\|assert" "$work/create-$format.log"
  python3 "$here/session.py" "$session" corvane "$work/phrase-$format.mid"
  check "$format: the phrase goes into the session" $?

  SESSION_DIR="$session" SESSION_NAME=corvane FORMAT=$format \
    timeout 120 ardour7-lua "$here/reopen.lua" > "$work/reopen-$format.log" 2>&1
  grep -q "^session reopened" "$work/reopen-$format.log"; check "$format: Ardour reopens and saves the session" $?
  grep "^Error\|assert" "$work/reopen-$format.log"
  python3 "$here/check_values.py" "$format" "$work/info.json" "$work/reopen-$format.log" cutoff=$cutoff drift=0 subLevel=0
  check "$format: the values Ardour's controls read back" $?

  export_session "$session" $format
  exported=$?
  check "$format: Ardour exports the session" $exported
  if [ "$exported" -eq 0 ]; then
    python3 "$here/check_export.py" "$work/export-$format.wav" "$work/reference.wav" $at_sample
    check "$format: the export's pitch, level, automation, and the render tool's sound" $?
  fi
done

# The factory presets in Ardour's own preset list: the LV2 bundle's presets,
# and the VST3 preset files where Ardour looks for them (the user's
# ~/.vst3/presets/Olvenna/Corvane). One of them loaded from that list gives
# the plug-in exactly the preset's state, and the song exported plays as the
# render tool's render of the same preset (see check_preset.py for how close).
mkdir -p "$HOME/.vst3/presets/Olvenna"
cp -r "$(dirname "$vst3")/presets/Olvenna/Corvane" "$HOME/.vst3/presets/Olvenna/"
label="Lead / Anthem Horizon"
"$tool" render --plugin "$vst3" --midi "$work/phrase.mid" --seconds 5 --preset "$label" --set drift=0 \
  --out "$work/preset-reference.wav" 2> /dev/null
check "the render tool renders the preset's reference" $?
"$tool" --list-presets | sort > "$work/bank"
for format in lv2 vst3; do
  session="$work/preset-$format"
  if [ "$format" = lv2 ]; then
    name="$label"
    drift_off=0
    cp "$work/bank" "$work/expected-$format"
  else
    name="${label// \/ / - }" # a file name holds no "/"
    drift_off="$(python3 "$here/check_values.py" --normalise "$work/info.json" drift 0)"
    sed 's| / | - |' "$work/bank" | sort > "$work/expected-$format"
  fi
  SESSION_DIR="$session" SESSION_NAME=corvane FORMAT=$format PRESET="$name" DRIFT_OFF="$drift_off" \
    timeout 120 ardour7-lua "$here/preset.lua" > "$work/preset-$format.log" 2>&1
  grep -q "^session created" "$work/preset-$format.log"; check "$format: Ardour loads the preset from its preset list" $?
  grep "^Error\|assert" "$work/preset-$format.log"
  sed -n 's/^preset //p' "$work/preset-$format.log" | sort > "$work/listed-$format"
  diff "$work/expected-$format" "$work/listed-$format" > /dev/null
  check "$format: Ardour lists the 63 factory presets ($(wc -l < "$work/listed-$format") listed)" $?
  python3 "$here/session.py" "$session" corvane "$work/preset-phrase-$format.mid"
  export_session "$session" $format
  exported=$?
  check "$format: Ardour exports the session with the preset" $exported
  if [ "$format" = lv2 ]; then
    python3 "$here/check_preset.py" lv2 "$session" "$lv2/presets.ttl" "$label"
  else
    python3 "$here/check_preset.py" vst3 "$session/after-preset.ardour" \
      "$HOME/.vst3/presets/Olvenna/Corvane/$name.vstpreset"
  fi
  check "$format: the state Ardour holds after the preset is the preset's, exactly" $?
  if [ "$exported" -eq 0 ]; then
    python3 "$here/check_preset.py" sound "$work/export-$format.wav" "$work/preset-reference.wav"
    check "$format: the preset from Ardour's list sounds as the render tool's preset" $?
  fi
done

finish
