#!/usr/bin/env bash
# Corvane in a second real DAW: Debian's Qtractor, unattended (a virtual
# display, a private dummy JACK server, a private home). Its plug-in scanner
# lists the CLAP module with its ports and parameters; then a session with one
# MIDI track and a clip loads Corvane as CLAP and, in a second run, as LV2,
# opens its window, plays the clip from JACK's transport into a recording of
# the Master outputs, and quits. The take has the clip's notes at their pitch
# and at the level of the render tool's render of the same clip.
#
# usage: qtractor_test.sh RENDER_TOOL CLAP_MODULE LV2_BUNDLE ALSA_STUB CLOSE_WINDOW
# Installs Qtractor, JACK and Xvfb when they are missing (as root, or with sudo
# without a password). ALSA_STUB stands in for the ALSA sequencer on machines
# without sound devices, where Qtractor would not start its MIDI engine.
# QTRACTOR_TEST_FORMATS="LV2" runs one format only; QTRACTOR_TEST_KEEP=1 keeps
# the work folder (sessions, takes, Qtractor's and JACK's logs) and names it.
set -u
tool="$(realpath "$1")"
clap="$(realpath "$2")"
lv2="$(realpath "$3")"
alsa_stub="$(realpath "$4")"
closer="$(realpath "$5")"
here="$(cd "$(dirname "$0")" && pwd)"
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan

missing=()
command -v qtractor > /dev/null || missing+=(qtractor)
command -v jackd > /dev/null && command -v jack_rec > /dev/null || missing+=(jackd2)
command -v Xvfb > /dev/null || missing+=(xvfb)
command -v xdotool > /dev/null || missing+=(xdotool)
# shellcheck source=../support/debian_packages.sh
source "$here/../support/debian_packages.sh"
install_packages "${missing[@]}"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  wait 2> /dev/null
  if [ -n "${QTRACTOR_TEST_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# Qtractor's settings, caches and sessions stay here.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/.config/rncbc.org" "$XDG_RUNTIME_DIR" "$work/lv2"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$lv2" "$work/lv2/Corvane.lv2"
export LV2_PATH="$work/lv2"
# Follow JACK's transport; no dialogs, backups or autosaves.
cat > "$HOME/.config/rncbc.org/Qtractor.conf" << 'CONF'
[Options]
Transport\TransportMode=3
Display\ConfirmRemove=false
Display\ConfirmArchive=false
Audio\MasterAutoConnect=false

[Default]
SessionBackup=false
AutoMonitor=false

[AutoSave]
Enabled=false
CONF

# The scanner lists the CLAP module: no audio input, two outputs, one MIDI
# input, its parameters and a window.
listing="$(echo "CLAP:$clap" | timeout 30 "$scanner" 2> /dev/null | grep '^CLAP|')"
echo "scanner: $listing"
IFS='|' read -r _ name audio midi controls flags _ <<< "$listing"
[ "$name" = Corvane ]; check "the scanner lists Corvane" $?
[ "$audio" = "0:2" ]; check "two audio outputs and no input ($audio)" $?
[ "$midi" = "1:0" ]; check "one MIDI input ($midi)" $?
[ "$controls" = "91:0" ]; check "91 parameters ($controls)" $?
[[ ",$flags," == *,GUI,* ]]; check "a window ($flags)" $?

# A virtual display.
exec 4< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2> "$work/xvfb.log")
pids+=($!)
read -r -t 20 display_number <&4 || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$display_number"
exec 5< <("$closer" --atoms)
pids+=($!)
read -r -t 20 _ <&5
preload=()
[ -e /dev/snd/seq ] || preload=(env "LD_PRELOAD=$alsa_stub")

# Each run of Qtractor has a JACK server of its own on the dummy driver (its
# transport starts stopped at 0).
export JACK_NO_AUDIO_RESERVATION=1
start_jack() { # NAME
  export JACK_DEFAULT_SERVER="corvane-test-$$-$1"
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd-$1.log" 2>&1 &
  jack_pid=$!
  pids+=($jack_pid)
  for _ in $(seq 1 40); do jack_lsp > /dev/null 2>&1 && break; sleep 0.25; done
  jack_lsp > /dev/null 2>&1; check "$1: the dummy JACK server runs" $?
}
stop_jack() {
  kill "$jack_pid" 2> /dev/null
  wait "$jack_pid" 2> /dev/null
}
# Qtractor on the session, up with its Master outputs: main_window.
start_qtractor() { # RUN
  (cd "$session" && exec "${preload[@]}" qtractor session.qtr > "$work/qtractor-$1.log" 2>&1) &
  qtractor_pid=$!
  pids+=($qtractor_pid)
  main_window=""
  for _ in $(seq 1 120); do
    main_window="$(xdotool search --name 'session\.qtr' 2> /dev/null | head -1)"
    [ -n "$main_window" ] && jack_lsp 2> /dev/null | grep -q '^Qtractor:Master/out_2$' && break
    sleep 0.25
  done
  [ -n "$main_window" ]; check "$1: Qtractor opens the session" $?
  jack_lsp 2> /dev/null | grep -q '^Qtractor:Master/out_2$'; check "$1: Qtractor's Master outputs are there" $?
}
# The plug-in's entry in the track's plug-in list, double-clicked, opens its
# window: editor, once it is drawn (colours: how many its pixels show). A
# Qtractor still setting the session up may miss the first double-click: it is
# given again, up to five times, until the window appears.
open_editor() { # RUN
  editor=""
  for _ in $(seq 1 5); do
    xdotool mousemove --window "$main_window" 181 180 click --repeat 2 --delay 80 1
    for _ in $(seq 1 12); do
      editor="$(xdotool search --name '^Corvane - ' 2> /dev/null | head -1)"
      [ -n "$editor" ] && break 2
      sleep 0.25
    done
  done
  [ -n "$editor" ]; check "$1: the plug-in's window opens" $?
  colours=0
  if [ -n "$editor" ]; then
    for _ in $(seq 1 20); do
      colours="$(python3 "$here/window_colours.py" "$editor")"
      [ "$colours" -ge 100 ] && break
      sleep 0.25
    done
  fi
  [ "$colours" -ge 100 ]; check "$1: the window is drawn ($colours colours)" $?
}
title() { xdotool getwindowname "$main_window" 2> /dev/null; }
modified() { title | grep -q '\[modified\]'; }
wait_modified() { # true when the title says modified within 5 s
  for _ in $(seq 1 20); do modified && return 0; sleep 0.25; done
  return 1
}
wait_saved() { # true when the title no longer says modified within 5 s
  for _ in $(seq 1 20); do modified || return 0; sleep 0.25; done
  return 1
}
# Plays from the start while recording the Master outputs into TAKE: the
# clip's notes end 3 s into the song, and the recording starts half a second
# before the transport.
record_take() { # TAKE
  jack_rec -f "$1" -d 5 Qtractor:Master/out_1 Qtractor:Master/out_2 > "$work/jack_rec.log" 2>&1 &
  recorder=$!
  sleep 0.5
  printf 'locate 0\nplay\n' | timeout 5 jack_transport > /dev/null 2>&1
  wait "$recorder"
  printf 'stop\n' | timeout 5 jack_transport > /dev/null 2>&1
}
# Quits as a window manager's close button asks, and waits for Qtractor to go
# (a song with unsaved changes would hold it at its question).
quit_qtractor() { # RUN
  "$closer" "$main_window" > /dev/null 2>&1
  for _ in $(seq 1 80); do kill -0 "$qtractor_pid" 2> /dev/null || break; sleep 0.25; done
  if kill -0 "$qtractor_pid" 2> /dev/null; then
    check "$1: Qtractor quits" 1
    kill -9 "$qtractor_pid" 2> /dev/null
  else
    wait "$qtractor_pid"
    check "$1: Qtractor quits cleanly (status 0)" $?
  fi
}

# The preset the window's "next preset" button chooses first, and where that
# button is in the window at its first size (1400 x 1000).
preset="$("$tool" --list-presets | head -1)"
next_preset=(1377 27)

for format in ${QTRACTOR_TEST_FORMATS:-CLAP LV2}; do
  session="$work/$format"
  if [ "$format" = CLAP ]; then plugin="$clap"; else plugin="${CORVANE_LV2_URI:?}"; fi
  python3 "$here/session.py" write "$session" "$format" "$plugin"
  if [ "$format" = CLAP ]; then reference_plugin="$clap"; else reference_plugin="$lv2"; fi
  "$tool" render --plugin "$reference_plugin" --midi "$session/clip.mid" --seconds 5 --out "$session/reference.wav" 2> /dev/null
  check "$format: the render tool renders the reference" $?

  # The hand-written song: the window drawn, the clip played. Then the
  # musician's path: a preset chosen in Corvane's window marks the song
  # modified; Qtractor's own save (Ctrl+S) keeps it.
  run="$format, preset chosen"
  start_jack "$format"
  start_qtractor "$format"
  ! modified; check "$format: the song opens unmodified" $?
  open_editor "$format"
  record_take "$session/take.wav"
  python3 "$here/session.py" check "$session/take.wav" "$session/reference.wav"
  check "$format: the take has the clip's notes at their pitch and level" $?
  ! modified; check "$format: playing leaves the song unmodified ($(title))" $?
  [ -n "$editor" ] && xdotool mousemove --window "$editor" "${next_preset[@]}" click 1
  wait_modified; check "$run: the song is marked modified ($(title))" $?
  xdotool windowfocus "$main_window" 2> /dev/null
  xdotool key ctrl+s
  wait_saved; check "$run: Qtractor saves the song ($(title))" $?
  # (Qtractor may clear the title's mark before the file is complete: the
  # file is read once it holds the state, within 5 s.)
  holds=1
  for _ in $(seq 1 20); do grep -q '<config ' "$session/session.qtr" && { holds=0; break; }; sleep 0.25; done
  check "$run: the saved song holds the plug-in's state" $holds
  if [ "$format" = CLAP ]; then
    # What Qtractor's parameter view holds: the preset's values.
    python3 "$here/session.py" values "$session/session.qtr" "$preset"
    check "$run: the saved song's parameter values are the preset's" $?
  fi
  quit_qtractor "$run"
  stop_jack

  # Reopened in a fresh Qtractor: untouched, it is not modified; it plays the
  # preset's sound (against the render tool's render with --preset).
  run="$format, reopened"
  "$tool" render --plugin "$reference_plugin" --preset "$preset" --midi "$session/clip.mid" --seconds 5 \
    --out "$session/preset-reference.wav" 2> /dev/null
  check "$run: the render tool renders the preset's reference" $?
  start_jack "$format-reopen"
  start_qtractor "$run"
  record_take "$session/preset-take.wav"
  ! modified; check "$run: the song is not marked modified after it played ($(title))" $?
  python3 "$here/session.py" compare "$session/preset-take.wav" "$session/preset-reference.wav"
  check "$run: the take has the preset's pitch, level and spectrum" $?
  quit_qtractor "$run"
  stop_jack
done

finish
