#!/usr/bin/env bash
# The standalone window's size: on a 1366 x 768 screen the whole window is on
# the screen; on a large one it opens at the editor's default size, and a size
# the user chose is the size of the next start. Runs its own virtual displays.
set -u
program="$1"
closer="$2"
command -v xvfb-run > /dev/null || { echo "needs xvfb-run"; exit 77; }
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
failures=0
passes=0
check() { if [ "$2" -eq 0 ]; then passes=$((passes + 1)); else echo "FAIL: $1"; failures=$((failures + 1)); fi; }

# One start on its own display: $1 screen, $2 a size to give the window first
# (or "-"). Prints the window's "x y width height", then closes it.
run() {
  xvfb-run -a -s "-screen 0 ${1}x24" bash -s "$program" "$closer" "$home" "$2" "$(dirname "$0")" <<'SH'
program="$1"; closer="$2"; home="$3"; resize="$4"
source "$5/window_helpers.sh"
trap release_display EXIT
prepare_display "$closer" || exit 1
HOME="$home" "$program" > /dev/null 2>&1 &
pid=$!
window="$(find_window "$pid")"
[ -n "$window" ] || { kill "$pid"; exit 1; }
sleep 1
if [ "$resize" != "-" ]; then
  xdotool windowsize "$window" ${resize/x/ }
  sleep 1
fi
xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
"$closer" "$window"
quit_status "$pid"
SH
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

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
