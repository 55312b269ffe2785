#!/usr/bin/env bash
# Draws the PNG icons from resources/icons/corvane.svg (librsvg's rsvg-convert).
# The PNGs are committed; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 48 128 256; do
  rsvg-convert --width "$size" --height "$size" corvane.svg --output "corvane-$size.png"
done
echo "drew corvane-48.png, corvane-128.png, corvane-256.png"
