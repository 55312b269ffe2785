#pragma once

// The manual's pictures, each drawn at its size.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::manual
{

/** The window at its default size, a note sounding, with its numbered callouts;
    each badge covers only the window's plain faces (a null image, with the
    reason, when one finds no such place near what it points at). */
juce::Image windowWithCallouts(juce::String& error);
/** The window's gate steps and their numbers, enlarged two times. */
juce::Image gateStepsPicture();
/** The standalone program's list of every parameter, as its window first
    shows it (the top of the list). */
juce::Image allParametersPicture();
/** Two cycles of each source's shape. */
juce::Image waveShapes();
/** Both filters' responses at three resonances. */
juce::Image filterResponses();
/** An envelope's stages over a held note. */
juce::Image envelopePicture();
/** The gate's steps and the output over a bar. */
juce::Image gatePicture();
/** Each macro's laws from the parameters' defaults. */
juce::Image macroLaws();
/** A spectrogram of a sound (48 kHz), with time and frequency axes. */
juce::Image spectrogram(const std::vector<float>& sound);

} // namespace corvane::manual
