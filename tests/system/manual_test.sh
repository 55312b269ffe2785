#!/usr/bin/env bash
# The musician's manual stays true to the program: its generated pages and the
# window's callouts equal what the program makes now (a changed parameter
# table, bank or layout without a redrawn manual fails here), the legend names
# every callout, every picture and link it names exists, the HTML is built
# with all its pictures, and the manual stays under 5 MB.
#
# usage: manual_test.sh MANUAL_TOOL SOURCE_DIR BUILT_HTML_DIR
set -u
tool="$1"
manual="$2/docs/manual"
html="$3"
work="$(mktemp -d)"
trap 'stop_private_display 2> /dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
redraw="(scripts/draw-manual-pictures.sh redraws it)"

"$tool" parameters > "$work/parameters.md"
diff -u "$manual/parameters.md" "$work/parameters.md" > "$work/diff" 2>&1; check "parameters.md is the table's $redraw" $?
"$tool" presets > "$work/presets.md"
diff -u "$manual/presets.md" "$work/presets.md" >> "$work/diff" 2>&1; check "presets.md is the bank's $redraw" $?
"$tool" limits > "$work/limits.md"
diff -u "$manual/limits.md" "$work/limits.md" >> "$work/diff" 2>&1; check "limits.md is the code's $redraw" $?
# The callouts are measured in the window: on a display of the test's own.
# shellcheck source=../support/private_display.sh
source "$(dirname "$0")/../support/private_display.sh"
if start_private_display; then
  "$tool" callouts > "$work/callouts.json"
  diff -u "$manual/callouts.json" "$work/callouts.json" >> "$work/diff" 2>&1
  check "callouts.json matches the window's layout $redraw" $?
  stop_private_display
else
  echo "FAIL: the callouts need a display"; failures=$((failures + 1))
fi
head -40 "$work/diff"

python3 - "$manual" "$html" <<'PY'
import json, os, re, sys
manual, html = sys.argv[1], sys.argv[2]
failures = []

# The legend names every callout by its number and label; each badge lies in
# the window, near what it points at, and apart from the others.
readme = open(os.path.join(manual, "README.md"), encoding="utf-8").read()
layout = json.load(open(os.path.join(manual, "callouts.json")))
callouts = layout["callouts"]
for c in callouts:
    if not re.search(r"^%d\. \*\*%s\*\*" % (c["number"], re.escape(c["label"])), readme, re.M):
        failures.append("the legend has no line '%d. **%s**'" % (c["number"], c["label"]))
    b = c["badge"]
    # Inside the picture: the window and the plain margin beside it.
    margin = layout["margin"]
    if not (13 - margin <= b["x"] <= layout["window"]["w"] + margin - 13 and 13 <= b["y"] <= layout["window"]["h"] - 13):
        failures.append("badge %d is not inside the picture" % c["number"])
    dx = max(c["x"] - b["x"], 0, b["x"] - (c["x"] + c["w"]))
    dy = max(c["y"] - b["y"], 0, b["y"] - (c["y"] + c["h"]))
    if dx * dx + dy * dy > 170 * 170:
        failures.append("badge %d is far from what it points at" % c["number"])
for i, a in enumerate(callouts):
    for b in callouts[i + 1:]:
        if (a["badge"]["x"] - b["badge"]["x"]) ** 2 + (a["badge"]["y"] - b["badge"]["y"]) ** 2 < 26 * 26:
            failures.append("badges %d and %d overlap" % (a["number"], b["number"]))

# A badge is nearer to its own frame than to any other frame of its kind
# (group or panel), so that a reader pairs it with its own.
def distance(point, frame):
    nearest = float("inf")
    for r in frame:
        dx = max(r["x"] - point["x"], 0, point["x"] - (r["x"] + r["w"]))
        dy = max(r["y"] - point["y"], 0, point["y"] - (r["y"] + r["h"]))
        nearest = min(nearest, (dx * dx + dy * dy) ** 0.5)
    return nearest
for c in callouts:
    own = distance(c["badge"], c["frame"])
    for other in callouts:
        if other is not c and other["panel"] == c["panel"] and distance(c["badge"], other["frame"]) <= own:
            failures.append("badge %d is as near to frame %d as to its own" % (c["number"], other["number"]))
# A group's frame encloses only its own controls: frames meet, but do not
# overlap by more than their lines.
groups = [c for c in callouts if not c["panel"]]
for i, a in enumerate(groups):
    for b in groups[i + 1:]:
        for ra in a["frame"]:
            for rb in b["frame"]:
                w = min(ra["x"] + ra["w"], rb["x"] + rb["w"]) - max(ra["x"], rb["x"])
                h = min(ra["y"] + ra["h"], rb["y"] + rb["h"]) - max(ra["y"], rb["y"])
                if w > 2 and h > 2:
                    failures.append("frames %d and %d overlap" % (a["number"], b["number"]))

# The numbers the index repeats from the generated pages (which the code
# writes) are theirs: a change in the code that changes one
# there fails here until the index says the same.
limits = " ".join(open(os.path.join(manual, "limits.md"), encoding="utf-8").read().split())
index = " ".join(readme.split())
def limit(pattern):
    found = re.search(pattern, limits)
    return found.group(1) if found else None
step_ms = limit(r"begins at (\d+) ms")
pitch_rate, filter_rate = limit(r"pitch LFO runs ([\d.]+) cycles per beat"), limit(r"filter LFO ([\d.]+) \(at 120 BPM")
corner_hz = limit(r"(\d+) Hz at 44\.1 kHz")
gain_db = limit(r"silence to \+([\d.]+) dB")
reference = open(os.path.join(manual, "parameters.md"), encoding="utf-8").read()
sustain = re.search(r"^\| \d+ \| `filterS` \|[^|]*\|[^|]*\|[^|]*\| ([^ |]+) \|", reference, re.M)
for what, expected in (
        ("the arpeggiator's step at 120 BPM, from the limits page", "a key pressed at 50 ms starts its arpeggio at %s ms" % step_ms),
        ("the synced LFO rates, from the limits page", "pitch LFO runs %s cycles per beat and the filter LFO %s" % (pitch_rate, filter_rate)),
        ("the cutoff's limit, from the limits page", "%.1f kHz at 44.1 kHz" % (float(corner_hz or 0) / 1000.0)),
        ("Output's dB, from the limits page", "up to +%d dB" % round(float(gain_db or 0))),
        ("Filter Sustain's default, from the parameter reference", "at its default (%s)" % (sustain.group(1) if sustain else None))):
    if expected not in index:
        failures.append("the index does not say '%s' (%s)" % (expected, what))

# Every page is reached from the manual's index, and every page leads back to it.
for page in ("presets.md", "parameters.md", "limits.md", "saving.md"):
    if "](%s)" % page not in readme:
        failures.append("the index does not link to %s" % page)
    if "](README.md)" not in open(os.path.join(manual, page), encoding="utf-8").read():
        failures.append("%s does not link back to the index" % page)

def slug(heading):
    s = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return s.replace(" ", "-")

pages = [f for f in os.listdir(manual) if f.endswith(".md")]
anchors = {}
for page in pages:
    text = open(os.path.join(manual, page), encoding="utf-8").read()
    anchors[page] = {slug(h) for h in re.findall(r"^#+ (.+)$", text, re.M)}
for page in pages:
    text = open(os.path.join(manual, page), encoding="utf-8").read()
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"^[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        path = path or page
        if not os.path.exists(os.path.join(manual, path)):
            failures.append("%s names %s, which does not exist" % (page, target))
        elif anchor and path.endswith(".md") and anchor not in anchors.get(path, set()):
            failures.append("%s links to #%s, which %s has no heading for" % (page, anchor, path))

# The HTML pages, with every picture and page they point at.
for name in ("index.html", "presets.html", "parameters.html", "limits.html", "saving.html"):
    path = os.path.join(html, name)
    if not os.path.exists(path):
        failures.append("the HTML manual has no %s" % name)
        continue
    text = open(path, encoding="utf-8").read()
    for target in re.findall(r'(?:src|href)="([^"#]+)', text):
        if not re.match(r"^[a-z]+:", target) and not os.path.exists(os.path.join(html, target)):
            failures.append("%s points at %s, which the built manual lacks" % (name, target))

size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(manual) for f in fs)
if size >= 5 * 1024 * 1024:
    failures.append("the manual is %.1f MB, over 5 MB" % (size / 1048576))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
check "the legend, the pictures, the links and the HTML" $?

finish
