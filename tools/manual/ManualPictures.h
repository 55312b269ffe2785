#pragma once

#include <juce_core/juce_core.h>

namespace corvane::manual
{

/** The window's numbered callouts at its default size, as JSON: each with its
    number, label, the bounds (x, y, w, h) of what it points at and its badge's
    centre. Empty, with the reason, when a badge finds no free place. */
juce::String calloutsJson(juce::String& error);

/** Writes the manual's pictures (PNG) into the folder: the window with its
    callouts, its gate steps enlarged, the sources' wave shapes, the filters' responses, an envelope, the
    gate's steps over a bar and the macros' laws. False, with the reason, when
    one cannot be written. */
bool drawPictures(const juce::File& folder, juce::String& error);

/** The file name of a preset's spectrogram: "preset-", the label in lower
    case with its words joined by '-', ".png". */
juce::String presetPictureName(const juce::String& label);

} // namespace corvane::manual
