#!/usr/bin/env bash
# The standalone program's CPU while its window is open and nothing plays: it
# is started under a virtual display (xvfb-run) without a sound card, left for
# 5 s to settle, then its CPU time over 20 s is read from /proc. Prints the
# percentage of one core.
set -euo pipefail
program="${1:-build/release/plugin/Corvane_artefacts/Release/Standalone/Corvane}"
seconds="${2:-20}"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$program" "$seconds"
fi
home="$(mktemp -d)"
HOME="$home" "$program" > /dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2> /dev/null; rm -rf "$home"' EXIT
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before="$(ticks)"
sleep "$seconds"
after="$(ticks)"
python3 -c "import os, sys; print('standalone idle: %.2f %% of one core over %s s' % (100.0 * (int(sys.argv[2]) - int(sys.argv[1])) / os.sysconf('SC_CLK_TCK') / float(sys.argv[3]), sys.argv[3]))" "$before" "$after" "$seconds"
