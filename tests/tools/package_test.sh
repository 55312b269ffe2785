#!/usr/bin/env bash
# The Debian package: made with cpack, unpacked into a scratch root with
# dpkg -x, and the VST3 and LV2 bundles rendered from there with the packaged
# render tool.
set -u
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
check() { if [ "$2" -eq 0 ]; then passes=$((passes + 1)); else echo "FAIL: $1"; failures=$((failures + 1)); fi; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1
check "cpack makes the package" $?
deb="$(ls "$work/out"/corvane_*_amd64.deb 2> /dev/null | head -1)"
[ -n "$deb" ] && [ "$(basename "$deb")" = "corvane_1.0.0_amd64.deb" ]; check "named corvane_<version>_amd64.deb" $?
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libasound2 libfreetype6; do
  echo "$depends" | grep -q "$library"; check "depends on $library" $?
done
dpkg-deb -f "$deb" Description | grep -q "synthesizer"; check "a description" $?

dpkg -x "$deb" "$work/root"; check "dpkg -x unpacks it" $?
for path in usr/lib/vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so usr/lib/lv2/Corvane.lv2/manifest.ttl \
  usr/bin/corvane usr/bin/corvane-render usr/share/doc/corvane/copyright; do
  [ -e "$work/root/$path" ]; check "installs /$path" $?
done
tool="$work/root/usr/bin/corvane-render"
for bundle in usr/lib/vst3/Corvane.vst3 usr/lib/lv2/Corvane.lv2; do
  "$tool" render --plugin "$work/root/$bundle" --seconds 1 --out "$work/render.wav" 2> "$work/render.log"
  check "the packaged tool renders /$bundle" $?
  ! grep -q "peak -INF" "$work/render.log"; check "/$bundle sounds" $?
done
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
