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
    /** The frame, row by row (each row's controls, top to bottom, the rows
        meeting): a group whose rows differ in length is framed as that shape,
        so that it encloses only its own controls. Empty: the bounds. */
    std::vector<juce::Rectangle<int>> rows = {};

    /** The frame's rows (the bounds when the frame is one rectangle). */
    std::vector<juce::Rectangle<int>> frameRows() const
    {
        return rows.empty() ? std::vector<juce::Rectangle<int>>{ bounds } : rows;
    }
};

/** The distance from a point to a frame (0 inside it). */
float distanceToFrame(juce::Point<int> point, const Callout& callout);

/** A frame's outline: its rows joined into one shape, corners rounded. */
juce::Path frameOutline(const Callout& callout, float expandedBy);

struct PlacedCallout
{
    Callout callout;
    juce::Point<int> badge; // the badge's centre in the window
};

/** Each callout with its badge at the free place nearest to where it belongs
    (a group's frame's top left corner; the right end of a panel's top edge),
    inside its panel, clear of every control, caption, text and display of the
    window and of the other badges, and nearer to its own frame than to any
    other frame of its kind (group or panel), so that it is read with its own
    (where no free place is, the nearest free place). A badge of a panel at
    the window's side may go into the picture's margin beside the window
    (margin pixels wide on each side), when only there is it nearer to its
    own frame. Empty, with the reason, when one finds no place. */
std::vector<PlacedCallout> placeBadges(const std::vector<Callout>& callouts, ui::CorvaneAudioProcessorEditor& window, int margin,
                                       juce::String& error);

/** A numbered badge: a filled circle with the number, at a point. */
void drawBadge(juce::Graphics& g, juce::Point<float> centre, int number);

} // namespace corvane::manual
