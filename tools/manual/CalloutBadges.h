#pragma once

// The window picture's numbered badges: where the window draws its controls,
// and a free place for each badge near what it points at.

#include "ui/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::manual
{

struct Callout
{
    juce::String label;
    juce::Rectangle<int> bounds; // in the editor
    bool isPanel;
};

struct PlacedCallout
{
    Callout callout;
    juce::Point<int> badge; // the badge's centre in the window
};

/** Each callout with its badge at the free place nearest to where it belongs
    (a group's frame's top left corner; the right end of a panel's top edge),
    inside its panel, clear of every control, caption, text and display of the
    window and of the other badges. Empty,
    with the reason, when one finds no place. */
std::vector<PlacedCallout> placeBadges(const std::vector<Callout>& callouts, ui::CorvaneAudioProcessorEditor& window,
                                       juce::String& error);

/** A numbered badge: a filled circle with the number, at a point. */
void drawBadge(juce::Graphics& g, juce::Point<float> centre, int number);

} // namespace corvane::manual
