#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class CorvaneAudioProcessor;

namespace corvane::ui
{

/** The last 512 samples of the mono output, started at the newest rising zero
    crossing that leaves room for a full window. Redraws at 30 Hz. */
class Oscilloscope : public juce::Component, private juce::Timer
{
public:
    static constexpr int windowSize = 512;

    explicit Oscilloscope(CorvaneAudioProcessor& processor);
    ~Oscilloscope() override;

    void paint(juce::Graphics& g) override;

    /** What one frame shows: where it starts in the ring, and its texts. */
    struct Frame
    {
        uint32_t start = 0;
        bool triggered = false;
        float peak = 0.0f;
        juce::String headerLeft, headerRight, footerLeft, footerRight;
    };
    Frame computeFrame() const;

private:
    void timerCallback() override;

    CorvaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Oscilloscope)
};

} // namespace corvane::ui
