#!/usr/bin/env python3
"""The libraries' layers: every quoted include of every source file is checked
against what its folder may include (docs/ARCHITECTURE.md's table). A file may
always include from its own folder and the folders below it; a header the
build generates (not in the source tree) is allowed anywhere. Fails naming
each file and include that breaks a rule.

usage: layers_test.py SOURCE_DIR
"""
import os
import re
import sys

# Each folder and what else its files may include: folders, or single files.
RULES = {
    "dsp": [],
    "engine": ["dsp"],
    "effects": ["dsp"],
    "model": ["dsp"],
    "ui": ["model", "dsp"],
    # The processor conducts the engine, the effects and the model, and opens the window.
    "processor": ["ui", "engine", "effects", "model", "dsp"],
    # The formats' glue (CLAP, the standalone program) around the processor.
    "plugin": ["processor", "ui", "engine", "effects", "model", "dsp"],
    "tools/common": [],
    # The hosts read the CLAP module's ABI declarations, nothing else of the plug-in.
    "tools/host": ["model", "dsp", "tools/common", "plugin/clap/ClapTail.h", "plugin/clap/ClapPresets.h"],
    "tools/render": ["tools/host", "model", "dsp"],
    "tools/bank": ["tools/host", "tools/common", "model", "dsp"],
    # The manual describes the program from its own code: window, engine and processor.
    "tools/manual": ["tools/common", "processor", "ui", "engine", "effects", "model", "dsp"],
    "bench": ["processor", "ui", "engine", "effects", "model", "dsp", "tools/common"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rule_for(folder):
    """The rule of the longest folder in RULES that holds folder."""
    best = None
    for key in RULES:
        if (folder == key or folder.startswith(key + "/")) and (best is None or len(key) > len(best)):
            best = key
    return best


def resolve(source, including_folder, name):
    """The included file's path from the source root: beside the including
    file, from the root, or from tools/ (the hosts' headers); None when the
    build generates it."""
    for base in (including_folder, "", "tools"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(source, candidate)):
            return candidate
    return None


def inside(path, place):
    return path == place or path.startswith(place + "/")


def main(source):
    broken, files = [], 0
    for top in sorted({key.split("/")[0] for key in RULES}):
        for folder, _, names in os.walk(os.path.join(source, top)):
            relative_folder = os.path.relpath(folder, source)
            key = rule_for(relative_folder)
            if key is None and any(n.endswith((".h", ".cpp")) for n in names):
                broken.append("%s/: a folder without a rule (add it to RULES and the architecture's table)"
                              % relative_folder)
            if key is None:
                continue
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                files += 1
                path = os.path.join(relative_folder, name)
                text = open(os.path.join(source, path), encoding="utf-8").read()
                for included in INCLUDE.findall(text):
                    target = resolve(source, relative_folder, included)
                    if target is None or inside(target, key):
                        continue
                    if not any(inside(target, allowed) for allowed in RULES[key]):
                        broken.append('%s: #include "%s" (%s/ may include %s)' % (
                            path, included, key, ", ".join(p + ("" if p.endswith(".h") else "/") for p in RULES[key])
                            or "nothing outside itself"))
    for line in broken:
        print("FAIL: " + line)
    print("%d files checked, %d breaking the layers" % (files, len(broken)))
    return 1 if broken or files == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
