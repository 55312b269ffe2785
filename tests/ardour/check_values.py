#!/usr/bin/env python3
"""Compares the values Ardour's controls read back after reopening the session
(reopen.lua's "value ID NUMBER" lines) with the plug-in's.

usage: check_values.py FORMAT INFO.json REOPEN.log ID=VALUE ...
       check_values.py --normalise INFO.json ID VALUE   (prints the VST3 value)
The ID=VALUE pairs are the values set in the session, in the parameter's own
units; the other parameters are at their defaults.

VST3: Ardour's plug-in parameters read the plug-in itself; each of the 91
must equal the plug-in's normalised value.
LV2: Ardour 7's controls for LV2 parameters (plug-in properties) hold only
values that Ardour itself set: it keeps no value for them in the session,
and does not take the values the plug-in announces into them. After
reopening, only an automated parameter's control has a value (the
automation's, which Ardour wrote itself), and that one is checked: a check of
Ardour's session, not of the plug-in.
"""
import json
import math
import sys


def main():
    if sys.argv[1] == "--normalise":
        params = json.load(open(sys.argv[2]))["parameters"]
        print(repr(normalised(next(p for p in params if p["id"] == sys.argv[3]), float(sys.argv[4]))))
        return 0
    fmt, info_path, log_path = sys.argv[1:4]
    overrides = dict((k, float(v)) for k, v in (a.split("=") for a in sys.argv[4:]))
    params = json.load(open(info_path))["parameters"]
    read = {}
    for line in open(log_path):
        parts = line.split()
        if len(parts) == 3 and parts[0] == "value":
            read[parts[1]] = float(parts[2])
    if len(read) != len(params):
        print("Ardour read %d controls, the plug-in has %d parameters" % (len(read), len(params)))
        return 1
    failures = 0
    if fmt == "vst3":
        for p in params:
            expected = p["default"]
            if p["id"] in overrides:
                expected = normalised(p, overrides[p["id"]])
            if abs(read[p["id"]] - expected) > 1e-6:
                print("%s: Ardour reads %.9g, the plug-in has %.9g" % (p["id"], read[p["id"]], expected))
                failures += 1
    else:
        # The automated parameter holds its automation's value at the start.
        # This reads back what Ardour itself wrote (its automation), so it
        # checks Ardour's session, not Corvane: the LV2 plug-in's own values
        # after reopening are checked by the export's sound and, for a preset,
        # by the state Ardour saved (check_preset.py).
        if abs(read["osc1Level"] - 0.7) > 1e-6:
            print("osc1Level: Ardour reads %.9g, the automation starts at 0.7" % read["osc1Level"])
            failures += 1
        held = sum(1 for v in read.values() if v != 0.0)
        print("note: Ardour holds a value for %d of the %d LV2 parameters' controls" % (held, len(read)))
    return 1 if failures else 0


def normalised(p, value):
    """The VST3 normalised value of a parameter value in its own units: the
    module's skew is only on cutoff here (centre 1000 Hz)."""
    proportion = (value - p["min"]) / (p["max"] - p["min"])
    if p["id"] == "cutoff":
        return proportion ** (math.log(0.5) / math.log((1000 - p["min"]) / (p["max"] - p["min"])))
    return proportion


if __name__ == "__main__":
    sys.exit(main())
