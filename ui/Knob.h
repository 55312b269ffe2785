#pragma once

#include "ParameterControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

namespace corvane::ui
{

/** Number text of a knob: whole form from 100 up, one decimal from 10, else two. */
juce::String formatKnobValue(double value);

/** A captioned rotary slider bound to one parameter. */
class Knob : public juce::Component
{
public:
    Knob(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& caption);
    ~Knob() override;

    void resized() override;

private:
    friend struct corvane::test::Internals;

    ParameterSlider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};

} // namespace corvane::ui
