#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/env.sh

preset="${CORVANE_PRESET:-release}"
cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset"
# GUI tests need a display; use a virtual one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  xvfb-run -a -s "-screen 0 1920x1200x24" ctest --preset "$preset" "$@"
else
  ctest --preset "$preset" "$@"
fi
