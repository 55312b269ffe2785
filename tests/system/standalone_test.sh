#!/usr/bin/env bash
# The standalone program starts without a sound card or JACK, shows its window
# and quits cleanly when the window is closed. Runs on a virtual display of its
# own.
set -u
program="$1"
closer="$2"
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
log="$(mktemp)"
home="$(mktemp -d)"
trap 'release_display; rm -rf "$log" "$home"' EXIT
prepare_display "$closer" || { echo "FAIL: cannot prepare the display"; exit 1; }
HOME="$home" "$program" > "$log" 2>&1 &
pid=$!
window="$(find_window "$pid")"
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
[ -n "$window" ]; check "a window" $?
if [ -n "$window" ]; then
  # The editor at its default size (1400 x 1000) fits this screen: the window
  # holds it whole, with the title bar JUCE draws above it.
  read -r width height < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  echo "window size ${width}x${height}"
  [ "${width:-0}" -ge 1400 ] && [ "${height:-0}" -ge 1000 ]; check "the window holds the editor at its default size" $?
  # Corvane's icon on the window (the window manager's property, 256 x 256).
  xprop -id "$window" -f _NET_WM_ICON 32c '=$0,$1' _NET_WM_ICON 2> /dev/null | grep -q "=256,256$"
  check "the window carries a 256 x 256 icon" $?
  "$closer" "$window"; check "the window takes a close request" $?
else
  kill "$pid"
fi
quit_status "$pid"
status=$?
[ "$status" -ne 124 ]; check "quits after its window was closed" $?
[ "$status" -eq 0 ] || [ "$status" -eq 124 ] || cat "$log"
[ "$status" -eq 0 ] || [ "$status" -eq 124 ]; check "exit status 0 (was $status)" $?
finish
