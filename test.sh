#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/env.sh

preset="${CORVANE_PRESET:-release}"
cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset"
# Tests run two or more at a time (one per processor); the GUI tests start
# displays of their own, so no X server is needed here.
ctest --preset "$preset" -j "$(nproc)" "$@"
