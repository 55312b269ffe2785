#!/usr/bin/env bash
# The LV2 bundle as an LV2 host sees it, through lilv: the plug-in, its MIDI
# input, two audio outputs and the 91 parameters with their names, units and
# types; and its description checked against the LV2 specifications' own
# schemas (sord_validate with Debian's lv2-dev).
set -u
bundle="$1"
uri="${CORVANE_LV2_URI:?set by tests/CMakeLists.txt from the build identity}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2"
cp -r "$bundle" "$work/lv2/"
export LV2_PATH="$work/lv2"
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

lv2ls | grep -qx "$uri"; check "lv2ls lists the plug-in" $?
lv2info "$uri" > "$work/info" 2>&1; check "lv2info reads it" $?
grep -q "Name: *Corvane" "$work/info"; check "its name" $?
[ "$(grep -c 'lv2core#AudioPort' "$work/info")" -eq 2 ] && [ "$(grep -c 'Symbol: *audio_out_' "$work/info")" -eq 2 ]
check "two audio outputs" $?
grep -q "midi:MidiEvent" "$work/lv2/Corvane.lv2/dsp.ttl" && grep -q "Symbol: *in$" "$work/info"; check "a MIDI input" $?
# The parameters: LV2 parameters (patch messages), named as in the host.
[ "$(grep -c 'a lv2:Parameter' "$work/lv2/Corvane.lv2/dsp.ttl")" -eq 91 ]; check "91 parameters" $?
grep -q 'rdfs:label "Cutoff"' "$work/lv2/Corvane.lv2/dsp.ttl"; check "parameter names" $?

# What a host can tell about each parameter: units where one fits, switches as
# booleans, choices as integers with a label for each item.
dsp="$work/lv2/Corvane.lv2/dsp.ttl"
unit_of() { awk -v p="plug:$1" '$0 == p {found = 1} found && /units:unit/ {print $2; exit} found && /^$/ {exit}' "$dsp"; }
for pair in cutoff=units:hz ampA=units:s filterR=units:s reverbPreDelay=units:ms osc2Cents=units:cent \
  detune=units:cent osc2Semis=units:semitone12TET delayLow=units:hz outputGain=units:coef; do
  [ "$(unit_of "${pair%%=*}")" = "${pair#*=}" ]; check "unit of ${pair%%=*}: ${pair#*=}" $?
done
[ -z "$(unit_of resonance)" ] && [ -z "$(unit_of lfo1Rate)" ]; check "no unit where none fits" $?
[ "$(grep -c 'rdfs:range atom:Bool' "$dsp")" -eq 7 ]; check "7 switches as booleans" $?
[ "$(grep -c 'rdfs:range atom:Int' "$dsp")" -eq 19 ]; check "19 choices as integers" $?
awk '$0 == "plug:svMode" {found = 1} found && /rdfs:label "Band Pass"/ {ok = 1} found && /^$/ {exit} END {exit !ok}' "$dsp"
check "choice items labelled" $?
LV2_PATH="$work/lv2:/usr/lib/lv2" lv2info "$uri" > "$work/info-all" 2>&1
grep -q "Class: *Instrument Plugin" "$work/info-all"; check "an instrument" $?
grep -q "Author Email: *mailto:" "$work/info-all"; check "the maker's address is a mailto: URI" $?
# The factory bank as LV2 presets, labelled as in the bank, and no preset for
# the plug-in's one program (it would change nothing).
sed -n '/^\tPresets:/,/^$/p' "$work/info-all" | sed 's/^[[:space:]]*//; /^Presets:/d; /^$/d' | sort > "$work/presets"
[ "$(wc -l < "$work/presets")" -eq 63 ] && grep -qx "Lead / Anthem Horizon" "$work/presets"; check "the 63 factory presets listed" $?
! grep -q ":Program>" "$work/lv2/Corvane.lv2/manifest.ttl"; check "no preset that changes nothing" $?
# A release's version: LV2 takes a minor version of 0 or an odd one, or an odd
# micro version, for a development version.
minor="$(sed -n 's/^\s*lv2:minorVersion \([0-9]*\) ;$/\1/p' "$dsp")"
micro="$(sed -n 's/^\s*lv2:microVersion \([0-9]*\) ;$/\1/p' "$dsp")"
[ -n "$minor" ] && [ -n "$micro" ] && [ "$minor" -gt 0 ] && [ $((minor % 2)) -eq 0 ] && [ $((micro % 2)) -eq 0 ]
check "a stable LV2 version (minor ${minor:-none}, micro ${micro:-none})" $?

# The description against the LV2 schemas.
if command -v sord_validate > /dev/null && dpkg-query -W lv2-dev > /dev/null 2>&1; then
  mapfile -t schemas < <(dpkg -L lv2-dev | grep '^/usr/lib/lv2/.*\.ttl$')
  sord_validate "${schemas[@]}" "$work"/lv2/Corvane.lv2/*.ttl > "$work/validate" 2>&1
  status=$?
  grep -q "^Found 0 errors" "$work/validate" && [ "$status" -eq 0 ]; check "sord_validate: no errors" $?
  [ "$status" -eq 0 ] || cat "$work/validate"
else
  echo "FAIL: sord_validate (sordi) and the LV2 schemas (lv2-dev) are not installed"; failures=$((failures + 1))
fi
finish
