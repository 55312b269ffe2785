#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/Parameters.h"

#include <array>

class CorvaneAudioProcessor;

namespace corvane::ui
{

/** A small screen with the ideal shape of one sound source (two cycles),
    scaled by the source's level. Redraws at 15 Hz. */
class WavePreview : public juce::Component, private juce::Timer
{
public:
    static constexpr int numPoints = 180;

    /** wave: the source's shape choice (or the noise type); level: its level. */
    WavePreview(CorvaneAudioProcessor& processor, corvane::Param wave, corvane::Param level, const juce::String& caption);
    ~WavePreview() override;

    void paint(juce::Graphics& g) override;

    /** The drawn shape as data: value x level for each of the 180 points (-1..1). */
    std::array<float, numPoints> shapeValues() const;

    const juce::String& getCaption() const noexcept { return caption; }

private:
    void timerCallback() override;
    float parameterValue(corvane::Param parameter) const;

    CorvaneAudioProcessor& processor;
    corvane::Param waveParameter;
    corvane::Param levelParameter;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WavePreview)
};

} // namespace corvane::ui
