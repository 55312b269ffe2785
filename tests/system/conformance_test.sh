#!/usr/bin/env bash
# The formats' own conformance suites on the built plug-ins:
#   clap    clap-validator (the CLAP community's suite) on Corvane.clap: every
#           test passes, the preset-discovery ones included (none skipped).
#   vst3    pluginval at strictness 10 on the VST3 bundle, two seeds.
#   lv2     pluginval at strictness 10 on the LV2 bundle, two seeds.
# The tools are found at ../shared/tools/ beside the checkout, or where
# CLAP_VALIDATOR and PLUGINVAL point; without them the test is skipped (77).
#
# usage: conformance_test.sh clap|vst3|lv2 PLUGIN_PATH SOURCE_DIR
set -u
suite="$1"
plugin="$2"
source_dir="$3"
shared_tools="$source_dir/../shared/tools"

work="$(mktemp -d)"
trap 'stop_private_display 2> /dev/null; rm -rf "$work"' EXIT

if [ "$suite" = clap ]; then
  validator="${CLAP_VALIDATOR:-$shared_tools/clap-validator/clap-validator}"
  if [ ! -x "$validator" ]; then
    echo "SKIP: clap-validator not found at $validator (set CLAP_VALIDATOR)"
    exit 77
  fi
  "$validator" validate --json "$plugin" > "$work/report.json" 2> "$work/stderr"
  status=$?
  python3 - "$work/report.json" "$status" << 'PY'
import json, sys
report, status = sys.argv[1], int(sys.argv[2])
try:
    groups = json.load(open(report))
except ValueError:
    print("FAIL: clap-validator wrote no report (exit status %d)" % status)
    sys.exit(1)
passed = failed = 0
for group in groups.values():
    for tests in group.values():
        for test in tests:
            code, details = test["status"]["code"], test["status"].get("details") or ""
            if code == "success":
                passed += 1
            else:
                failed += 1
                print("FAIL: %s: %s %s" % (test["name"], code, details))
if passed == 0:
    print("FAIL: clap-validator ran no test")
    failed += 1
print("clap-validator: %d passed, %d failed" % (passed, failed))
sys.exit(1 if failed or status != 0 else 0)
PY
  exit $?
fi

pluginval="${PLUGINVAL:-$shared_tools/pluginval/pluginval}"
if [ ! -x "$pluginval" ]; then
  echo "SKIP: pluginval not found at $pluginval (set PLUGINVAL)"
  exit 77
fi
# pluginval finds LV2 plug-ins where hosts look: a private home whose .lv2/
# holds this build's bundle (and keeps pluginval's own settings there).
export HOME="$work/home"
mkdir -p "$HOME/.lv2"
target="$plugin"
if [ "$suite" = lv2 ]; then
  cp -r "$plugin" "$HOME/.lv2/Corvane.lv2"
  target="$HOME/.lv2/Corvane.lv2"
fi
# pluginval opens the plug-in's window: on a display of the test's own.
# shellcheck source=../support/private_display.sh
source "$(dirname "$0")/../support/private_display.sh"
start_private_display || { echo "FAIL: no display for pluginval"; exit 1; }
failures=0
for seed in 4242 31; do
  "$pluginval" --strictness-level 10 --validate-in-process --random-seed "$seed" --timeout-ms 600000 \
    --validate "$target" > "$work/seed-$seed.log" 2>&1
  status=$?
  if [ $status -ne 0 ] || ! grep -q "SUCCESS" "$work/seed-$seed.log"; then
    echo "FAIL: pluginval ($suite, seed $seed) exited $status"
    grep -E "FAILED|!!!|Error|error" "$work/seed-$seed.log" | head -40
    failures=$((failures + 1))
  fi
done
echo "pluginval ($suite): $((2 - failures)) passed, $failures failed"
[ $failures -eq 0 ]
