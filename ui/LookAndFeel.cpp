/*
 * Draws the plug-in's rotary knob and gives JUCE's V4 controls the palette's colours.
 * rotaryGeometry works out sizes, centre and value angle from the box the slider passes in.
 * drawRotarySlider paints from that geometry: a full track arc, a value arc over it, a shadowed
 * gradient body, and a pointer.
 */
#include "LookAndFeel.h"

#include "Palette.h"

#include <cmath>

namespace corvane::ui
{

RotaryGeometry rotaryGeometry(int x, int y, int width, int height, float position, float startAngle, float endAngle) noexcept
{
    // The diameter is the box's smaller side less 12 px, clamped to 4..76. An 80 by 100 box gives
    // 68, and a body of 68 * 0.77 = 52.36. The angle moves linearly, so position 0.5 lies halfway
    // between the start and end angles.
    const float d = juce::jlimit(4.0f, 76.0f, static_cast<float>(std::min(width, height) - 12));
    return { d, d * 0.77f, static_cast<float>(x) + static_cast<float>(width) * 0.5f,
             static_cast<float>(y) + static_cast<float>(height) * 0.5f, startAngle + position * (endAngle - startAngle) };
}

LookAndFeel::LookAndFeel()
{
    setColour(juce::ComboBox::backgroundColourId, panelColour);
    setColour(juce::ComboBox::textColourId, inkColour);
    setColour(juce::ComboBox::outlineColourId, outlineColour);
    setColour(juce::ComboBox::arrowColourId, accentColour);
    setColour(juce::PopupMenu::backgroundColourId, panelColour);
    setColour(juce::PopupMenu::textColourId, inkColour);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, accentColour);
    setColour(juce::TextButton::buttonColourId, panelColour);
    setColour(juce::TextButton::textColourOffId, inkColour);
    setColour(juce::ToggleButton::textColourId, inkColour);
    setColour(juce::ToggleButton::tickColourId, accentColour);
    setColour(juce::ToggleButton::tickDisabledColourId, outlineColour);
    setColour(juce::Slider::textBoxTextColourId, inkColour);
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Slider::thumbColourId, accentColour);
    setColour(juce::Slider::trackColourId, accentColour);
}

void LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                   float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto k = rotaryGeometry(x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
    const float r = k.diameter * 0.5f;
    // Butt caps end each arc exactly at its angle.
    const juce::PathStrokeType stroke(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc(k.centreX, k.centreY, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour(outlineColour);
    g.strokePath(track, stroke);

    juce::Path value;
    // The value arc runs from the start angle to the current one over the track, so at position 0
    // it has no length.
    value.addCentredArc(k.centreX, k.centreY, r, r, 0.0f, rotaryStartAngle, k.angle, true);
    g.setColour(accentColour);
    g.strokePath(value, stroke);

    const float b = k.bodyDiameter;
    const float rb = b * 0.5f;
    const juce::Rectangle<float> body(k.centreX - rb, k.centreY - rb, b, b);
    g.setColour(inkColour.withAlpha(0.12f));
    // The shadow spans 2 px past the body on each side and reaches 4 px below it, while its top is
    // flush with the body's.
    g.fillEllipse(k.centreX - rb - 2.0f, k.centreY - rb, b + 4.0f, b + 4.0f);
    g.setGradientFill(juce::ColourGradient(knobBodyColour, body.getTopLeft(), inkColour, body.getBottomRight(), false));
    g.fillEllipse(body);
    g.setColour(accentColour);
    g.drawEllipse(body, 1.0f);

    // The angle is measured clockwise from 12 o'clock, so sin gives the x offset and minus cos the
    // y offset, since screen y grows downward. The pointer runs from 45% to 80% of the body
    // radius.
    const float s = std::sin(k.angle);
    const float c = std::cos(k.angle);
    g.setColour(traceColour);
    g.drawLine(k.centreX + s * rb * 0.45f, k.centreY - c * rb * 0.45f, k.centreX + s * rb * 0.8f, k.centreY - c * rb * 0.8f,
               2.5f);
}

} // namespace corvane::ui
