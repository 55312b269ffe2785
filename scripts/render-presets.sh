#!/usr/bin/env bash
# Renders every factory preset with the built-in demo phrase through the render
# tool, one WAV per preset, into the given folder. Two such folders made before
# and after a change that must keep the sound compare with `cmp`:
#   scripts/render-presets.sh /tmp/before; ...; scripts/render-presets.sh /tmp/after
#   diff -r /tmp/before /tmp/after
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?usage: scripts/render-presets.sh OUTDIR [PRESET]}"
tool="${CORVANE_RENDER:-build/release/tools/corvane-render}"
mkdir -p "$out"
i=0
"$tool" --list-presets | while IFS= read -r label; do
  i=$((i + 1))
  "$tool" render --preset "$label" --seconds 10 --out "$out/$(printf '%02d' "$i").wav" 2> /dev/null
done
echo "rendered $(ls "$out" | wc -l) presets into $out"
