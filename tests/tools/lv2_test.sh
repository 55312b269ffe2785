#!/usr/bin/env bash
# The LV2 bundle as an LV2 host sees it, through lilv: the plug-in, its MIDI
# input, two audio outputs and the 91 parameters with their names.
set -u
bundle="$1"
uri="https://olvenna.example/plugins/corvane"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2"
cp -r "$bundle" "$work/lv2/"
export LV2_PATH="$work/lv2"
failures=0
passes=0
check() { if [ "$2" -eq 0 ]; then passes=$((passes + 1)); else echo "FAIL: $1"; failures=$((failures + 1)); fi; }

lv2ls | grep -qx "$uri"; check "lv2ls lists the plug-in" $?
lv2info "$uri" > "$work/info" 2>&1; check "lv2info reads it" $?
grep -q "Name: *Corvane" "$work/info"; check "its name" $?
[ "$(grep -c 'lv2core#AudioPort' "$work/info")" -eq 2 ] && [ "$(grep -c 'Symbol: *audio_out_' "$work/info")" -eq 2 ]
check "two audio outputs" $?
grep -q "midi:MidiEvent" "$work/lv2/Corvane.lv2/dsp.ttl" && grep -q "Symbol: *in$" "$work/info"; check "a MIDI input" $?
# The parameters: LV2 parameters (patch messages), named as in the host.
[ "$(grep -c 'a lv2:Parameter' "$work/lv2/Corvane.lv2/dsp.ttl")" -eq 91 ]; check "91 parameters" $?
grep -q 'rdfs:label "Cutoff"' "$work/lv2/Corvane.lv2/dsp.ttl"; check "parameter names" $?
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
