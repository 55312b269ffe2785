#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::ui
{

inline const juce::Colour panelColour{ 0xFFEEEEE3 };   // panel faces, boxes, menus, buttons
inline const juce::Colour inkColour{ 0xFF263629 };     // dark text, knob body end, knob shadow
inline const juce::Colour accentColour{ 0xFF56794A };  // value arcs, rims, thumbs, tracks, frames
inline const juce::Colour outlineColour{ 0xFFB9C2AD }; // knob tracks, borders, outlines, header rule
inline const juce::Colour screenColour{ 0xFF18251E };  // scope and preview background
inline const juce::Colour traceColour{ 0xFFD4E8AD };   // knob pointers, traces, screen texts

/** The window's background, behind the panels and the scope. */
inline const juce::Colour windowColour{ 0xFFE4E6D9 };

/** Start colour of the knob body gradient. */
inline const juce::Colour knobBodyColour{ 0xFF647D51 };

} // namespace corvane::ui
