#!/usr/bin/env bash
# The standalone program's own entries in its Options menu, used with the
# mouse and the keyboard as a player would: "Tempo..." opens the tempo dialog
# and "All parameters..." the list of every parameter; the tempo set there is
# kept in the settings for the next start. Runs on a virtual display of its own.
#
# usage: standalone_options_test.sh PROGRAM CLOSER
set -u
program="$1"
closer="$2"
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
log="$(mktemp)"
home="$(mktemp -d)"
trap 'release_display; rm -rf "$log" "$home"' EXIT
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
prepare_display "$closer" || { echo "FAIL: cannot prepare the display"; exit 1; }

# A window of the program by its title, within 10 s.
window_named() { # pid title
  local found=""
  for _ in $(seq 1 40); do
    found="$(xdotool search --pid "$1" --name "^$2\$" 2> /dev/null | tail -1)"
    [ -n "$found" ] && break
    sleep 0.25
  done
  echo "$found"
}


# Chooses the nth entry of the Options menu (the button at the title bar's left).
choose_option() { # window n
  xdotool mousemove --window "$1" 30 14 click 1
  sleep 0.5
  # The pointer off the menu, so that no entry is highlighted by it.
  xdotool mousemove 1900 1190
  sleep 0.2
  for _ in $(seq 1 "$2"); do xdotool key Down; done
  xdotool key Return
}

HOME="$home" "$program" > "$log" 2>&1 &
pid=$!
window="$(find_window "$pid")"
if [ -z "$window" ]; then
  echo "FAIL: no window"
  kill "$pid"
  exit 1
fi
choose_option "$window" 2
tempo="$(window_named "$pid" "Corvane - Tempo")"
[ -n "$tempo" ]; check "Options > Tempo... opens the tempo dialog" $?
if [ -n "$tempo" ]; then
  # The tempo's text box: typed as a player types it.
  width="$(xwininfo -id "$tempo" | awk '/Width:/ {print $2}')"
  xdotool mousemove --window "$tempo" $((width - 45)) 25 click 1
  sleep 0.5
  xdotool key ctrl+a
  xdotool type "96.5"
  xdotool key Return
  sleep 0.5
fi
# The tempo typed is kept in the settings (written a few seconds after a
# change, and when the program quits).
kept=1
for _ in $(seq 1 40); do
  grep -q 'name="tempoBpm" val="96.5"' "$home/.config/Corvane.settings" 2> /dev/null && { kept=0; break; }
  sleep 0.25
done
check "the tempo typed is kept in the settings" $kept
choose_option "$window" 3
all="$(window_named "$pid" "Corvane - All parameters")"
[ -n "$all" ]; check "Options > All parameters... opens the list of every parameter" $?
# Quitting with both windows open: the program quits, cleanly.
"$closer" "$window"
quit_status "$pid"
status=$?
[ "$status" -eq 0 ]; check "quits cleanly with both windows open (status $status)" $?
[ "$failures" -eq 0 ] || cat "$log"
finish
