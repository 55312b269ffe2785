#pragma once

#include "model/Parameters.h"

#include <juce_core/juce_core.h>

namespace corvane::ui
{

/** What a parameter does, in one short phrase. */
const char* parameterHelp(Param parameter) noexcept;

/** A raw value (own units) as a tooltip shows it: the choice's text, On or
    Off, or the number with its unit (Hz, ms, s, cents, semitones, voices; the
    output gain in dB). */
juce::String parameterValueText(Param parameter, float value);

/** "Full name: what it does. Value", for a control's tooltip. */
juce::String parameterTooltip(Param parameter, float value);

} // namespace corvane::ui
