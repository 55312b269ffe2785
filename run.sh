#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins (Release), installs them where
# hosts look (~/.vst3, ~/.lv2, ~/.clap) and renders a demo phrase through the
# installed VST3 module.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/env.sh

cmake --preset release > /dev/null
cmake --build --preset release --target Corvane_VST3 Corvane_LV2 Corvane_CLAP Corvane_Standalone corvane-render corvane_bank_files

artefacts="build/release/plugin/Corvane_artefacts/Release"
# Replaces an installed bundle in one step: $1 the built bundle, $2 the folder it goes in.
install_bundle() {
  local name
  name="$(basename "$1")"
  mkdir -p "$2"
  rm -rf "$2/$name.new"
  cp -r "$1" "$2/$name.new"
  rm -rf "${2:?}/$name"
  mv "$2/$name.new" "$2/$name"
  echo "installed: $2/$name"
}
install_bundle "$artefacts/VST3/Corvane.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Corvane.lv2" "$HOME/.lv2"
install_bundle "$artefacts/CLAP/Corvane.clap" "$HOME/.clap"
# The factory presets as VST3 preset files, where VST3 hosts look for them.
install_bundle "$artefacts/VST3/presets/Olvenna/Corvane" "$HOME/.vst3/presets/Olvenna"
echo "standalone: $artefacts/Standalone/Corvane"

mkdir -p out
build/release/tools/corvane-render render --plugin "$HOME/.vst3/Corvane.vst3" --out out/demo.wav --png out/demo.png
echo "demo: out/demo.wav and out/demo.png"
