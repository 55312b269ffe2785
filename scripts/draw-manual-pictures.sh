#!/usr/bin/env bash
# Redraws the musician's manual's pictures and generated pages from the plug-in
# (built here in build/release, or CORVANE_MANUAL_TOOL): the parameter
# reference, the presets page and the "MIDI and limits" page (Markdown), the
# window's callouts (JSON), the window with its callouts, the pictures rendered by the sound engine, one spectrogram per
# factory preset, and the signal-flow diagram from its Graphviz source.
# Needs a display for the window; without one it uses Xvfb, as the tests do.
set -euo pipefail
cd "$(dirname "$0")/.."
manual=docs/manual
tool="${CORVANE_MANUAL_TOOL:-}"
if [ -z "$tool" ]; then
  # The program of this checkout, built first (installs what is missing on a
  # fresh machine, as ./test.sh does; a no-op when it is up to date).
  source scripts/env.sh
  cmake --preset release > /dev/null
  cmake --build --preset release --target corvane-manual
  tool=build/release/tools/corvane-manual
fi
on_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1200x24" "$@"; fi
}
"$tool" parameters > "$manual/parameters.md"
"$tool" presets > "$manual/presets.md"
"$tool" limits > "$manual/limits.md"
on_display "$tool" callouts > "$manual/callouts.json"
rm -f "$manual"/images/*.png
on_display "$tool" pictures "$manual/images"
dot -Tpng "$manual/signal-flow.dot" -o "$manual/images/signal-flow.png"
echo "manual: $(ls "$manual/images" | wc -l) pictures, $(du -sh "$manual" | cut -f1) in $manual"
