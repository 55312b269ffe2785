#!/usr/bin/env bash
# Redraws the musician's manual's pictures and generated pages from the built
# plug-in (build/release, or CORVANE_MANUAL_TOOL): the parameter reference and
# the presets page (Markdown), the window's callouts (JSON), the window with
# its callouts, the pictures rendered by the sound engine, one spectrogram per
# factory preset, and the signal-flow diagram from its Graphviz source.
# Needs a display for the window; without one it uses Xvfb, as the tests do.
set -euo pipefail
cd "$(dirname "$0")/.."
tool="${CORVANE_MANUAL_TOOL:-build/release/tools/corvane-manual}"
manual=docs/manual
[ -x "$tool" ] || { echo "no $tool: build first (cmake --build --preset release)" >&2; exit 1; }
on_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1200x24" "$@"; fi
}
"$tool" parameters > "$manual/parameters.md"
"$tool" presets > "$manual/presets.md"
on_display "$tool" callouts > "$manual/callouts.json"
rm -f "$manual"/images/*.png
on_display "$tool" pictures "$manual/images"
dot -Tpng "$manual/signal-flow.dot" -o "$manual/images/signal-flow.png"
echo "manual: $(ls "$manual/images" | wc -l) pictures, $(du -sh "$manual" | cut -f1) in $manual"
