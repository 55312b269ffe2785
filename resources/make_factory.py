#!/usr/bin/env python3
"""Writes factory.json, the factory preset bank, from the category tables below.

Run from anywhere: python3 resources/make_factory.py [OUT]. The output is ASCII with
CR LF line ends and two-space indentation; every number is written exactly as
its literal appears here (decimal arithmetic, no binary rounding).
"""
from decimal import Decimal
import sys
from pathlib import Path

CATEGORIES = [
    ("Lead", ["Anthem Horizon", "Neon Summit", "Afterglow Signal", "Solar Anthem", "Skyline Runner",
              "Northern Pulse", "Mirage Ascent", "Crystal Current", "Midnight Lift"]),
    ("Pluck", ["Progressive Tide", "Glass Motif", "Coastal Keys", "Rainlit Steps", "Orbit Pluck",
               "Silver Arpeggio", "Distant Chimes", "Daybreak Sequence", "Shimmer Point"]),
    ("Pad", ["Beach Haze", "Amber Shore", "Ocean Memory", "Sunset Drift", "Soft Meridian", "Warm Current",
             "Blue Latitude", "Nightfall Glow", "Golden Horizon"]),
    ("Bass", ["Acid Current", "Rolling Ember", "Deep Circuit", "Low Orbit", "Resonant Motion", "Undertow Drive",
              "Subsurface Pulse", "Afterhours Roller", "Voltage Root"]),
    ("Chord", ["Trance Lantern", "Chord Cascade", "Starlight Gate", "Violet Sequence", "Open Sky Chords",
               "Pulse Cathedral", "Arcade Harmony", "Twilight Gate", "Harmonic Lift"]),
    ("Atmos", ["Breakdown Air", "Distant Weather", "Empty Platform", "Celestial Dust", "Moonlit Vapor",
               "Quiet Terminal", "Beyond The Coast", "Aurora Room", "Slow Motion Light"]),
    ("FX", ["Rising Glass", "Reverse Dawn", "Signal Bloom", "White Horizon", "Falling Satellite", "Rushing Air",
            "Phase Ascent", "Storm Wake", "Departure Sweep"]),
]

# Fixed values per category, in key order (None: the key is absent).
# Columns: Lead, Pluck, Pad, Bass, Chord, Atmos, FX.
FIXED = [
    ("osc1Wave", ["0", "0", "2", "0", "0", "2", "0"]),
    ("osc2Wave", ["0", "3", "0", "1", "2", "3", "1"]),
    ("osc1Level", ["0.75", "0.73", "0.62", "0.7", "0.59", "0.53", "0.45"]),
    ("osc2Level", ["0.62", "0.31", "0.52", "0.25", "0.42", "0.4", "0.2"]),
    ("subLevel", [None, None, None, "0.44", None, None, None]),
    ("noiseLevel", [None, None, None, None, None, "0.08", "0.33"]),
    ("unison", ["5", "3", "5", "1", "3", "4", "3"]),
    ("detune", "rule"),
    ("spread", ["0.65", None, "0.85", None, None, None, None]),
    ("cutoff", "rule"),
    ("resonance", "rule"),
    ("drive", ["0.26", None, None, "0.46", None, None, None]),
    ("ampA", ["0.007", "0.002", "1.3", "0.003", "0.02", "2.2", "0.7"]),
    ("ampD", ["0.23", "0.19", "1.7", "0.24", "0.32", "3.1", "1.8"]),
    ("ampS", ["0.78", "0.05", "0.75", "0.48", "0.55", "0.67", "0.53"]),
    ("ampR", ["0.26", "0.16", "2.8", "0.13", "0.28", "4.0", "2.3"]),
    ("filterEnvAmount", ["0.27", "0.63", "0.18", "0.74", None, None, None]),
    ("filterD", [None, "0.17", None, "0.17", None, None, None]),
    ("arpOn", [None, None, None, None, "1", None, None]),
    ("gateOn", [None, None, None, None, "1", None, None]),
    ("arpMode", [None, None, None, None, "4", None, None]),
    ("lfo2Depth", [None, None, None, None, None, "0.23", "0.55"]),
    ("chorusMix", ["0.19", "0.12", "0.37", "0", "0.24", "0.28", None]),
    ("phaserMix", [None, None, None, None, None, "0.2", "0.38"]),
    ("delayMix", "rule"),
    ("reverbMix", "rule"),
    ("osc2Semis", "rule"),
    ("osc2Cents", "rule"),
    ("warmth", "rule"),
    ("drift", "rule"),
    ("width", "rule"),
]

DETUNE_BASE = [11, 0, 14, 0, 3, 18, 28]
CUTOFF = [("5110.0", "547.5"), ("3640.0", "390.0"), ("2170.0", "232.5"), ("483.0", "51.75"),
          ("2940.0", "315.0"), ("1540.0", "165.0"), ("1260.0", "135.0")]
RESONANCE_BASE = ["0.06", "0.17", "0.01", "0.54", "0.14", "0.2", "0.5"]
DELAY_MIX = [["0.19", "0.23", "0.27"], ["0.24", "0.28", "0.32"], ["0.1", "0.14", "0.18"], ["0", "0.04", "0.08"],
             ["0.2", "0.24", "0.28"], ["0.18", "0.22", "0.26"], ["0.27", "0.31", "0.35"]]
REVERB_MIX = [["0.077", "0.113", "0.148", "0.182"], ["0.138", "0.172", "0.208", "0.242"],
              ["0.328", "0.362", "0.398", "0.432"], ["0", "0.012", "0.048", "0.083"],
              ["0.198", "0.232", "0.268", "0.302"], ["0.427", "0.462", "0.497", "0.532"],
              ["0.398", "0.432", "0.468", "0.503"]]
SEMIS = ["0", "7", "-12", "12", "0", "-5", "7", "0", "12"]
CENTS = ["-6", "0", "4", "-11", "7", "2", "-3", "12", "-8"]
WARMTH = ["0.0", "0.12", "0.24", "0.36"]
DRIFT = ["0.12", "0.2", "0.28", "0.36", "0.44"]
WIDTH = ["0.35", "0.48", "0.61", "0.74"]
GATE = ["0.82", "0.42", "0.67", "0.28"]
CHORD = 4
BASS = 3


def shortest(value: Decimal) -> str:
    return format(value.normalize(), "f")


def rule(key: str, c: int, n: int) -> str:
    if key == "detune":
        return str(DETUNE_BASE[c] + 2 * n)
    if key == "cutoff":
        base, step = CUTOFF[c]
        text = format((Decimal(base) + Decimal(step) * n).normalize(), "f")
        return text if "." in text else text + ".0"
    if key == "resonance":
        return shortest(Decimal(RESONANCE_BASE[c]) + Decimal("0.025") * n)
    if key == "delayMix":
        return DELAY_MIX[c][n % 3]
    if key == "reverbMix":
        return REVERB_MIX[c][n % 4]
    if key == "osc2Semis":
        return SEMIS[n]
    if key == "osc2Cents":
        return CENTS[n]
    if key == "warmth":
        return WARMTH[n % 4]
    if key == "drift":
        return DRIFT[n % 5]
    if key == "width":
        return WIDTH[n % 4]
    raise KeyError(key)


def values(c: int, n: int):
    entries = []
    for key, column in FIXED:
        if column == "rule":
            entries.append((key, rule(key, c, n)))
        elif column[c] is not None:
            entries.append((key, column[c]))
    if c == BASS:  # the Bass presets keep detune right before osc2Semis
        detune = next(e for e in entries if e[0] == "detune")
        entries.remove(detune)
        entries.insert([k for k, _ in entries].index("osc2Semis"), detune)
    if c == CHORD:
        entries += [(f"step{k}", GATE[(k + n) % 4]) for k in range(16)]
    return entries


def bank_text() -> str:
    lines = ["["]
    presets = [(c, category, n, name) for c, (category, names) in enumerate(CATEGORIES) for n, name in enumerate(names)]
    for index, (c, category, n, name) in enumerate(presets):
        lines.append("  {")
        lines.append(f'    "category": "{category}",')
        lines.append(f'    "name": "{name}",')
        lines.append('    "values": {')
        entries = values(c, n)
        for i, (key, literal) in enumerate(entries):
            lines.append(f'      "{key}": {literal}' + ("," if i + 1 < len(entries) else ""))
        lines.append("    }")
        lines.append("  }" + ("," if index + 1 < len(presets) else ""))
    lines.append("]")
    return "".join(line + "\r\n" for line in lines)


if __name__ == "__main__":
    # factory.json beside this file, or the path given (the test suite writes
    # the bank elsewhere and compares it with the committed one).
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("factory.json")
    target.write_bytes(bank_text().encode("ascii"))
    print(f"{target}: {target.stat().st_size} bytes")
