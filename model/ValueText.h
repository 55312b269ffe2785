#pragma once

#include "Parameters.h"

#include <optional>

namespace corvane
{

/** A parameter's value as a host shows it beside its name: the number at the
    precision the window's knobs show (three figures), in the unit a musician
    reads ("4.00 kHz", "120 ms", "-1.94 dB", "7 semitones"), a choice's or a
    switch's own text. value: in the parameter's own units. Any thread. */
juce::String valueText(const ParamSpec& spec, float value);

/** Reads what valueText writes, and the bare number in the parameter's own
    units (with or without its unit); a choice by its text or its item number,
    a switch by On/Off or 1/0. The result in own units, held to the range; no
    value for a text that is neither. Any thread. */
std::optional<float> valueFromText(const ParamSpec& spec, const juce::String& text);

} // namespace corvane
