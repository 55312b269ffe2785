/*
 * Builds a captioned rotary knob: a ParameterSlider tied to one state parameter through a
 * SliderAttachment, with the caption above the dial and the value text box below it. Float
 * parameters show their value through formatKnobValue; other parameters keep the attachment's own
 * text.
 */
#include "Knob.h"

#include "Palette.h"

#include <cmath>

namespace corvane::ui
{

juce::String formatKnobValue(double value)
{
    // Fewer decimals as the size grows keep the text short: -123.456 gives "-123", 12.345 gives
    // "12.3" and 0.123 gives "0.12".
    const double magnitude = std::abs(value);
    if (magnitude >= 100.0)
        return juce::String(value, 0);
    if (magnitude >= 10.0)
        return juce::String(value, 1);
    return juce::String(value, 2);
}

Knob::Knob(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& caption)
    : slider(static_cast<Param>(std::max(0, parameterIndexOf(parameterId))))
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 76, 22);
    slider.setColour(juce::Slider::textBoxTextColourId, inkColour);
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    label.setText(caption, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, inkColour);
    label.setFont(juce::FontOptions(10.0f));

    addAndMakeVisible(slider);
    addAndMakeVisible(label);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(state, parameterId, slider);
    // The attachment has already set the slider's range and text, so the new text function only
    // takes effect once updateText refreshes the box.
    if (dynamic_cast<juce::AudioParameterFloat*>(state.getParameter(parameterId)) != nullptr)
    {
        slider.textFromValueFunction = [](double value) { return formatKnobValue(value); };
        slider.updateText();
    }
}

Knob::~Knob() = default;

void Knob::resized()
{
    auto bounds = getLocalBounds();
    // The caption takes up to 18 px off the top; a knob shorter than that gives the caption all of
    // its height and leaves the slider none.
    label.setBounds(bounds.removeFromTop(std::min(18, bounds.getHeight())));
    slider.setBounds(bounds.reduced(3, 0));
}

} // namespace corvane::ui
