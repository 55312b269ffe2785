/*
 * Paints a titled section: a palette-coloured face inset by 2 px with a 1 px outline, and the bold
 * title left-aligned in the top 28 px, 14 px in from each side.
 */
#include "Panel.h"

#include "Palette.h"

namespace corvane::ui
{

Panel::Panel(const juce::String& titleText) : title(titleText) {}

Panel::~Panel() = default;

void Panel::paint(juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced(2.0f);
    g.setColour(panelColour);
    g.fillRect(r);
    g.setColour(outlineColour);
    g.drawRect(r, 1.0f);
    g.setColour(inkColour);
    g.setFont(juce::FontOptions(12.0f, juce::Font::bold));
    g.drawText(title, getLocalBounds().removeFromTop(28).reduced(14, 0), juce::Justification::centredLeft, true);
}

} // namespace corvane::ui
