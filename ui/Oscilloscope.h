#pragma once

#include "EditorModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace corvane::test
{
struct Internals; // tests/support/Internals.h: what tests read inside
} // namespace corvane::test

namespace corvane::ui
{

/** The last 512 samples of the mono output, started at the newest rising zero
    crossing that leaves room for a full window. Looks 30 times a second while
    the picture moves (10 once it has stood still for a second) and redraws
    only when what it shows has changed: a silent or stopped output is drawn
    once. */
class Oscilloscope : public juce::Component, private juce::Timer
{
public:
    static constexpr int windowSize = 512;

    explicit Oscilloscope(EditorModel& model);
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
    friend struct corvane::test::Internals;

    void timerCallback() override;
    /** What a new frame changes of the picture shown. */
    enum class Change
    {
        none,
        trace,     // the samples only
        everything // a text too (or nothing was shown yet)
    };
    /** Takes the current frame and its samples as what is shown, and says what changed. */
    Change takeFrame();
    /** The screen area the trace is drawn in, between the text rows. */
    juce::Rectangle<float> traceArea() const;

    EditorModel& model;
    Frame shownFrame;
    std::array<float, windowSize> shownSamples{};
    bool hasShown = false;
    int unchangedLooks = 0;
    static constexpr int movingInterval = 33, restingInterval = 100; // ms

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Oscilloscope)
};

} // namespace corvane::ui
