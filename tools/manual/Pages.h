#pragma once

// The manual's generated pages (Markdown), made from the program's own tables,
// laws and constants.

#include <juce_core/juce_core.h>

namespace corvane::manual
{

/** The parameter reference: every parameter with its ID, name, window caption,
    range, default, unit and what it does. */
juce::String parameterReference();

/** The "MIDI and limits" page: what Corvane reads and ignores, what follows the
    tempo, how far the depth controls reach and what the macros move. */
juce::String limitsPage();

/** The presets page: by category, each preset with its spectrogram and what
    sets it apart within its category. */
juce::String presetsPage();

/** A number as the manual writes it: no trailing zeros. */
juce::String number(float value);

} // namespace corvane::manual
