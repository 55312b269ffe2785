#!/usr/bin/env bash
# Installs what is missing, builds Corvane.vst3 (Release), installs it into
# ~/.vst3/ and renders a demo phrase through the installed module.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/env.sh

cmake --preset release > /dev/null
cmake --build --preset release --target Corvane_VST3 corvane-render

bundle="build/release/plugin/Corvane_artefacts/Release/VST3/Corvane.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Corvane.vst3.new"
cp -r "$bundle" "$HOME/.vst3/Corvane.vst3.new"
rm -rf "$HOME/.vst3/Corvane.vst3"
mv "$HOME/.vst3/Corvane.vst3.new" "$HOME/.vst3/Corvane.vst3"
echo "installed: $HOME/.vst3/Corvane.vst3"

mkdir -p out
build/release/tools/corvane-render render --plugin "$HOME/.vst3/Corvane.vst3" --out out/demo.wav --png out/demo.png
echo "demo: out/demo.wav and out/demo.png"
