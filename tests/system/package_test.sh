#!/usr/bin/env bash
# The Debian package: made with cpack, checked with Debian's own tools
# (lintian, desktop-file-validate, appstreamcli, groff), unpacked into a
# scratch root with dpkg -x, the VST3, LV2 and CLAP plug-ins rendered from there with
# the packaged render tool; the manual pages against the programs; one version
# everywhere.
set -u
build="$1"
source_dir="$2"
version="$3"
release_date="$4"
epoch="$5" # the build's SOURCE_DATE_EPOCH
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
app_id=example.olvenna.Corvane

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1
check "cpack makes the package" $?
deb="$(ls "$work/out"/corvane_*_amd64.deb 2> /dev/null | head -1)"
[ -n "$deb" ] && [ "$(basename "$deb")" = "corvane_${version}_amd64.deb" ]; check "named corvane_<version>_amd64.deb" $?
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libasound2 libfreetype6; do
  echo "$depends" | grep -q "$library"; check "depends on $library" $?
done
! echo "$depends" | grep -q "libjack"; check "does not depend on JACK" $?
dpkg-deb -f "$deb" Recommends | grep -q "libjack-jackd2-0"; check "recommends the JACK client library" $?
dpkg-deb -f "$deb" Description | grep -q "synthesizer"; check "a description" $?

# Debian's package checker, with nothing to override.
lintian_root=()
[ "$(id -u)" -eq 0 ] && lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on error,warning --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1
check "lintian finds no error or warning" $?
grep -E "^[EW]: " "$work/lintian.log"

dpkg -x "$deb" "$work/root"; check "dpkg -x unpacks it" $?
root="$work/root"
for path in usr/lib/vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so usr/lib/lv2/Corvane.lv2/manifest.ttl \
  usr/lib/clap/Corvane.clap \
  usr/bin/corvane usr/bin/corvane-render usr/share/doc/corvane/copyright usr/share/doc/corvane/changelog.gz \
  usr/share/man/man1/corvane.1.gz usr/share/man/man1/corvane-render.1.gz \
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg" usr/share/doc/corvane/manual/index.html \
  usr/share/doc/corvane/manual/parameters.html usr/share/doc/corvane/manual/presets.html \
  usr/share/doc/corvane/manual/images/window.png usr/share/doc/corvane/manual/images/signal-flow.png; do
  [ -e "$root/$path" ]; check "installs /$path" $?
done
for size in 48 128 256; do
  python3 - "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" "$size" <<'PY'; check "a ${size} px icon" $?
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
assert struct.unpack(">II", data[16:24]) == (int(sys.argv[2]),) * 2
PY
done
head -1 "$root/usr/share/doc/corvane/copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
check "a machine-readable copyright file" $?
grep -q "^License: AGPL-3$" "$root/usr/share/doc/corvane/copyright" && grep -q "Raw Material Software" "$root/usr/share/doc/corvane/copyright"
check "the copyright names Corvane's licence and JUCE's" $?

# The menu entry and the AppStream metadata, by their own validators.
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"; check "desktop-file-validate" $?
grep -q "^Icon=$app_id$" "$root/usr/share/applications/$app_id.desktop"; check "the menu entry's icon is the installed one" $?
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" > "$work/appstream.log" 2>&1
check "appstreamcli validate" $?
! grep -E "^[EW]: " "$work/appstream.log"; check "appstreamcli: no errors or warnings" $?

# The manual pages render without a warning.
for page in corvane corvane-render; do
  zcat "$root/usr/share/man/man1/$page.1.gz" > "$work/$page.1"
  LC_ALL=C.UTF-8 groff -man -ww -z "$work/$page.1" > "$work/groff.log" 2>&1 && [ ! -s "$work/groff.log" ]
  check "groff renders $page(1) without a warning" $?
done

# The programs answer --help and --version without a display or a sound card.
for program in corvane corvane-render; do
  env -u DISPLAY timeout 20 "$root/usr/bin/$program" --version > "$work/version" 2>&1
  check "$program --version" $?
  [ "$(cat "$work/version")" = "$program $version" ]; check "$program --version says '$program $version'" $?
  env -u DISPLAY timeout 20 "$root/usr/bin/$program" --help > "$work/$program.help" 2>&1
  check "$program --help" $?
done

# The options the render tool's page lists are those its --help lists, and the
# tool takes each (a wrong value is answered about the value, not the option).
grep -oE '^\.(BI|B) \\-\\-[a-z\\-]+' "$work/corvane-render.1" | sed -E 's/^\.(BI|B) //; s/\\-/-/g' | sort -u > "$work/page.options"
grep -oE '^  --[a-z-]+' "$work/corvane-render.help" | sed 's/^  //' | sort -u > "$work/help.options"
[ -s "$work/page.options" ] && diff "$work/page.options" "$work/help.options"; check "the page and --help list the same options" $?
taken=0
while read -r option; do
  case "$option" in --help | --version | --list-presets) continue ;; esac
  "$root/usr/bin/corvane-render" render "$option" > /dev/null 2> "$work/option.log"
  grep -q "unknown option" "$work/option.log" && { echo "not taken: $option"; taken=1; }
done < "$work/page.options"
check "the render tool takes every option its page lists" $taken
grep -oE '^\.(BI|B) \\-\\-[a-z\\-]+' "$work/corvane.1" | sed -E 's/^\.(BI|B) //; s/\\-/-/g' | sort -u > "$work/standalone.options"
grep -oE '^  --[a-z-]+' "$work/corvane.help" | sed 's/^  //' | sort -u | diff "$work/standalone.options" -
check "corvane(1) and corvane --help list the same options" $?

# One version everywhere: the package, the changelog's top entry, the pages,
# the metainfo and the plug-ins.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ]; check "the package's version" $?
zcat "$root/usr/share/doc/corvane/changelog.gz" | head -1 | grep -q "^corvane ($version) "; check "the changelog's top entry" $?
cmp -s <(zcat "$root/usr/share/doc/corvane/changelog.gz") "$source_dir/packaging/changelog"; check "the changelog is the repository's" $?
for page in corvane corvane-render; do
  grep -q "^\.TH [A-Z-]* 1 \"$release_date\" \"Corvane $version\"" "$work/$page.1"; check "$page(1) carries $version" $?
done
grep -q "<release version=\"$version\" date=\"$release_date\"" "$root/usr/share/metainfo/$app_id.metainfo.xml"
check "the metainfo's release" $?
grep -q "\"Version\": \"$version\"" "$root/usr/lib/vst3/Corvane.vst3/Contents/Resources/moduleinfo.json"
check "the VST3 module's version" $?

# Reproducible: no folder of the build or of its sources is compiled into a
# binary, the one date compiled in is the build's date, and every file in the
# package carries that date as its time.
compiled_date="$(LC_ALL=C date -u -d "@$epoch" '+%b %e %Y')"
for binary in usr/bin/corvane usr/bin/corvane-render usr/lib/vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so \
  usr/lib/lv2/Corvane.lv2/libCorvane.so usr/lib/clap/Corvane.clap; do
  ! strings -a "$root/$binary" | grep -qF -e "$build" -e "$source_dir"; check "/$binary holds no build or source path" $?
  dates="$(LC_ALL=C strings -a "$root/$binary" | grep -E '^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] [0-9]{4}$' | sort -u)"
  [ "$dates" = "$compiled_date" ]; check "/$binary holds the build's date ($compiled_date) and no other: $dates" $?
done
file_time="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
[ -z "$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar tv --full-time | awk '{print $4" "$5}' | grep -vxF "$file_time")" ]
check "every file's time is the build's date" $?

tool="$root/usr/bin/corvane-render"
for bundle in usr/lib/vst3/Corvane.vst3 usr/lib/lv2/Corvane.lv2 usr/lib/clap/Corvane.clap; do
  "$tool" render --plugin "$root/$bundle" --seconds 1 --out "$work/render.wav" 2> "$work/render.log"
  check "the packaged tool renders /$bundle" $? || tail -20 "$work/render.log"
  ! grep -q "peak -INF" "$work/render.log"; check "/$bundle sounds" $?
done
grep -q "doap:revision \"$version\"" "$root/usr/lib/lv2/Corvane.lv2/dsp.ttl"; check "the LV2 plug-in's version" $?
"$tool" info --plugin "$root/usr/lib/clap/Corvane.clap" > "$work/clap.info" 2>&1
grep -q "\"version\": \"$version\"" "$work/clap.info"; check "the CLAP plug-in's version" $?
# (AddressSanitizer adds an ODR indicator beside each global it instruments.)
[ "$(nm -D --defined-only "$root/usr/lib/clap/Corvane.clap" | awk '{print $3}' | grep -v '^__odr_asan\.')" = "clap_entry" ]
check "the CLAP module exports clap_entry and nothing else" $?
finish
