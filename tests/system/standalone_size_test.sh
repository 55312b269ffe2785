#!/usr/bin/env bash
# The standalone window's size: on a 1366 x 768 screen the whole window is on
# the screen; on a large one it opens at the editor's default size, and a size
# the user chose is the size of the next start. Runs its own virtual displays.
set -u
program="$1"
closer="$2"
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
home="$(mktemp -d)"
trap 'release_display; rm -rf "$home"' EXIT
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

geometry() { # window: "x y width height"
  xwininfo -id "$1" 2> /dev/null |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# The window's geometry once it has settled: the same on six looks 0.2 s
# apart (the program may still adjust its window just after it shows it or
# after a resize, later on a busy machine), within 20 s. Prints it.
settled_geometry() { # window
  local last="" now same=0
  for _ in $(seq 1 100); do
    now="$(geometry "$1")"
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    [ "$same" -ge 5 ] && break
    last="$now"
    sleep 0.2
  done
  echo "$now"
}

# One start on a display of its own: $1 screen, $2 a size to give the window
# first (or "-"). Prints the window's "x y width height", then closes it.
run() {
  prepare_display "$closer" "$1" || return 1
  HOME="$home" "$program" > /dev/null 2>&1 &
  local pid=$! window
  window="$(find_window "$pid")"
  if [ -z "$window" ]; then
    kill "$pid"
    release_display
    return 1
  fi
  local now
  now="$(settled_geometry "$window")"
  if [ "$2" != "-" ]; then
    xdotool windowsize "$window" ${2/x/ }
    # The new size, once the window has taken it and settled.
    for _ in $(seq 1 50); do
      [ "$(geometry "$window")" != "$now" ] && break
      sleep 0.1
    done
    now="$(settled_geometry "$window")"
  fi
  echo "$now"
  "$closer" "$window"
  quit_status "$pid"
  release_display
}

read -r x y w h < <(run 1366x768 -)
echo "1366 x 768 screen: window at $x, $y, $w x $h"
[ -n "${h:-}" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1366 ] && [ $((y + h)) -le 768 ]
check "the whole window is on a 1366 x 768 screen" $?

rm -rf "${home:?}"/* "$home"/.[!.]* 2> /dev/null
read -r x y w h < <(run 1920x1200 1208x868)
echo "1920 x 1200 screen: opened and resized to $w x $h"
read -r x2 y2 w2 h2 < <(run 1920x1200 -)
echo "1920 x 1200 screen, next start: $w2 x $h2"
[ -n "${h2:-}" ] && [ "$w2" -eq "$w" ] && [ "$h2" -eq "$h" ] && [ "$w2" -ne 1408 ]
check "the next start has the size the user chose" $?
rm -rf "${home:?}"/* "$home"/.[!.]* 2> /dev/null
read -r x y w h < <(run 1920x1200 -)
[ "${w:-0}" -eq 1408 ] && [ "${h:-0}" -eq 1034 ]; check "a large screen gets the default size ($w x $h)" $?
[ "$((x + w / 2))" -eq 960 ] && [ "$((y + h / 2))" -eq 600 ]; check "centred" $?

finish
