#!/usr/bin/env bash
# The render tool's command line: a good render and info, and bad input that
# must fail with one clear error line and leave no output behind.
set -u
tool="$1"
bundle="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() { # name, condition result
  if [ "$2" -eq 0 ]; then passes=$((passes + 1)); else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

expect_failure() { # name, args...
  local name="$1"; shift
  "$tool" "$@" > "$work/stdout" 2> "$work/stderr"
  local rc=$?
  [ $rc -ne 0 ]; check "$name exits non-zero" $?
  grep -q '^corvane-render: error: ' "$work/stderr"; check "$name says why" $?
  [ ! -e "$work/out.wav" ] && [ ! -e "$work/out.png" ]; check "$name writes nothing" $?
  rm -f "$work/out.wav" "$work/out.png"
}

# info: one JSON object with 91 parameters.
"$tool" info --plugin "$bundle" > "$work/info.json"; check "info runs" $?
python3 - "$work/info.json" <<'PY'; check "info JSON" $?
import json, sys
info = json.load(open(sys.argv[1]))
assert info["name"] == "Corvane" and info["vendor"] == "Olvenna", info
assert info["outputChannels"] == 2 and info["inputChannels"] == 0
assert len(info["parameters"]) == 91, len(info["parameters"])
assert info["parameters"][17]["id"] == "cutoff"
PY

# A render with settings, a MIDI file, state out and back in.
python3 - "$work/phrase.mid" <<'PY'
import struct, sys
# One track, 480 ticks per quarter: note 69 on at beat 0, off at beat 1.
events = bytes([0x00, 0x90, 69, 100, 0x83, 0x60, 0x80, 69, 0, 0x00, 0xFF, 0x2F, 0x00])
track = b"MTrk" + struct.pack(">I", len(events)) + events
open(sys.argv[1], "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + track)
PY
"$tool" render --plugin "$bundle" --midi "$work/phrase.mid" --set cutoff=800 --set osc1Wave=3 --bpm 100 \
  --rate 44100 --block 128 --seconds 1.5 --out "$work/a.wav" --png "$work/a.png" --state-out "$work/a.state" 2> "$work/log"
check "render runs" $?
python3 - "$work/a.wav" <<'PY'; check "render writes a 32-bit float WAV of the asked length" $?
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
pos, fmt, frames = 12, None, None
while pos < len(data):
    cid, size = data[pos:pos+4], struct.unpack("<I", data[pos+4:pos+8])[0]
    body = data[pos+8:pos+8+size]
    if cid == b"fmt ":
        fmt = struct.unpack("<HHIIHH", body[:16])
    if cid == b"data":
        frames = size // 8
    pos += 8 + size + (size & 1)
tag, channels, rate, _, _, bits = fmt
assert tag in (3, 0xFFFE) and channels == 2 and rate == 44100 and bits == 32, fmt
assert frames == 66150, frames
PY
[ -s "$work/a.png" ] && [ "$(head -c 4 "$work/a.png" | tail -c 3)" = "PNG" ]; check "render writes a PNG" $?
[ -s "$work/a.state" ]; check "render writes the state" $?
"$tool" render --plugin "$bundle" --state-in "$work/a.state" --seconds 0.1 --out "$work/b.wav" 2> /dev/null
check "render reads a saved state" $?

# Factory presets by label.
[ "$("$tool" --list-presets | wc -l)" -eq 63 ] && [ "$("$tool" --list-presets | head -1)" = "Lead / Anthem Horizon" ]
check "lists the 63 presets" $?
"$tool" render --plugin "$bundle" --preset "Chord / Trance Lantern" --seconds 0.5 --out "$work/c.wav" 2> /dev/null
check "renders a preset" $?
expect_failure "unknown preset" render --plugin "$bundle" --preset "lead / anthem horizon" --out "$work/out.wav"

expect_failure "missing module" render --plugin "$work/none.vst3" --out "$work/out.wav"
expect_failure "unknown parameter" render --plugin "$bundle" --set nothing=1 --out "$work/out.wav" --png "$work/out.png"
expect_failure "out-of-range value" render --plugin "$bundle" --set cutoff=99999 --out "$work/out.wav"
expect_failure "malformed value" render --plugin "$bundle" --set cutoff=loud --out "$work/out.wav"
expect_failure "unreadable MIDI" render --plugin "$bundle" --midi "$work/none.mid" --out "$work/out.wav"
echo "not midi" > "$work/bad.mid"
expect_failure "bad MIDI" render --plugin "$bundle" --midi "$work/bad.mid" --out "$work/out.wav"
expect_failure "unreadable state" render --plugin "$bundle" --state-in "$work/none.state" --out "$work/out.wav"
expect_failure "bad rate" render --plugin "$bundle" --rate 0 --out "$work/out.wav"
expect_failure "bad block" render --plugin "$bundle" --block -4 --out "$work/out.wav"
expect_failure "no output" render --plugin "$bundle"
expect_failure "unknown command" play --plugin "$bundle"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
