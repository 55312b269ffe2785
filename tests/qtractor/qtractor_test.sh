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
failures=0
passes=0
check() { if [ "$2" -eq 0 ]; then passes=$((passes + 1)); else echo "FAIL: $1"; failures=$((failures + 1)); fi; }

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

# Each run has a JACK server of its own on the dummy driver (its transport
# starts stopped at 0).
export JACK_NO_AUDIO_RESERVATION=1
for format in ${QTRACTOR_TEST_FORMATS:-CLAP LV2}; do
  export JACK_DEFAULT_SERVER="corvane-test-$$-$format"
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd-$format.log" 2>&1 &
  jack_pid=$!
  pids+=($jack_pid)
  for _ in $(seq 1 40); do jack_lsp > /dev/null 2>&1 && break; sleep 0.25; done
  jack_lsp > /dev/null 2>&1; check "$format: the dummy JACK server runs" $?
  session="$work/$format"
  if [ "$format" = CLAP ]; then plugin="$clap"; else plugin="https://olvenna.example/plugins/corvane"; fi
  python3 "$here/session.py" write "$session" "$format" "$plugin"
  if [ "$format" = CLAP ]; then reference_plugin="$clap"; else reference_plugin="$lv2"; fi
  "$tool" render --plugin "$reference_plugin" --midi "$session/clip.mid" --seconds 5 --out "$session/reference.wav" 2> /dev/null
  check "$format: the render tool renders the reference" $?

  (cd "$session" && exec "${preload[@]}" qtractor session.qtr > "$work/qtractor-$format.log" 2>&1) &
  qtractor_pid=$!
  pids+=($qtractor_pid)
  main_window=""
  for _ in $(seq 1 120); do
    main_window="$(xdotool search --name 'session\.qtr' 2> /dev/null | head -1)"
    [ -n "$main_window" ] && jack_lsp 2> /dev/null | grep -q '^Qtractor:Master/out_2$' && break
    sleep 0.25
  done
  [ -n "$main_window" ]; check "$format: Qtractor opens the session" $?
  jack_lsp 2> /dev/null | grep -q '^Qtractor:Master/out_2$'; check "$format: Qtractor's Master outputs are there" $?
  sleep 2

  # The plug-in's entry in the track's plug-in list, double-clicked, opens its window.
  xdotool mousemove --window "$main_window" 181 180 click --repeat 2 --delay 80 1
  editor=""
  for _ in $(seq 1 40); do
    editor="$(xdotool search --name '^Corvane - ' 2> /dev/null | head -1)"
    [ -n "$editor" ] && break
    sleep 0.25
  done
  [ -n "$editor" ]; check "$format: the plug-in's window opens" $?
  sleep 2
  colours=0
  [ -n "$editor" ] && colours="$(python3 "$here/window_colours.py" "$editor")"
  [ "$colours" -ge 100 ]; check "$format: the window is drawn ($colours colours)" $?

  # Play from the start while recording the Master outputs.
  jack_rec -f "$session/take.wav" -d 6 Qtractor:Master/out_1 Qtractor:Master/out_2 > "$work/jack_rec.log" 2>&1 &
  recorder=$!
  sleep 0.5
  printf 'locate 0\nplay\n' | timeout 5 jack_transport > /dev/null 2>&1
  wait "$recorder"
  printf 'stop\n' | timeout 5 jack_transport > /dev/null 2>&1
  python3 "$here/session.py" check "$session/take.wav" "$session/reference.wav"
  check "$format: the take has the clip's notes at their pitch and level" $?

  # Quit as a window manager's close button asks, and wait for Qtractor to go.
  "$closer" "$main_window" > /dev/null 2>&1
  for _ in $(seq 1 80); do kill -0 "$qtractor_pid" 2> /dev/null || break; sleep 0.25; done
  if kill -0 "$qtractor_pid" 2> /dev/null; then
    check "$format: Qtractor quits" 1
    kill -9 "$qtractor_pid" 2> /dev/null
  else
    wait "$qtractor_pid"
    check "$format: Qtractor quits cleanly (status 0)" $?
  fi
  kill "$jack_pid" 2> /dev/null
  wait "$jack_pid" 2> /dev/null
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
