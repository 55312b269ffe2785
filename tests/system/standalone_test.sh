#!/usr/bin/env bash
# The standalone program starts without a sound card or JACK, shows its window
# and quits cleanly when the window is closed. Needs a display (xvfb-run).
set -u
program="$1"
closer="$2"
if [ -z "${DISPLAY:-}" ]; then
  echo "needs a display: run under xvfb-run"
  exit 77
fi
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"
log="$(mktemp)"
home="$(mktemp -d)"
trap 'release_display; rm -rf "$log" "$home"' EXIT
prepare_display "$closer" || { echo "FAIL: cannot prepare the display"; exit 1; }
HOME="$home" "$program" > "$log" 2>&1 &
pid=$!
window="$(find_window "$pid")"
failures=0
if [ -n "$window" ]; then
  echo "window $window shown"
  size="$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
  echo "window size $size"
  # Corvane's icon on the window (the window manager's property, 256 x 256).
  if ! xprop -id "$window" -f _NET_WM_ICON 32c '=$0,$1' _NET_WM_ICON 2> /dev/null | grep -q "=256,256$"; then
    echo "FAIL: the window carries no 256 x 256 icon"
    failures=$((failures + 1))
  fi
  "$closer" "$window" || failures=$((failures + 1))
else
  echo "FAIL: no window"
  failures=$((failures + 1))
  kill "$pid"
fi
quit_status "$pid"
status=$?
if [ "$status" -eq 124 ]; then
  echo "FAIL: still running after its window was closed"
  failures=$((failures + 1))
elif [ "$status" -ne 0 ]; then
  echo "FAIL: exit status $status"
  cat "$log"
  failures=$((failures + 1))
fi
echo "$((4 - failures < 0 ? 0 : 4 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
