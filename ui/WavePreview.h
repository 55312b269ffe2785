#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorModel.h"
#include "model/Parameters.h"

#include <array>
#include <atomic>
#include <memory>

namespace corvane::test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

namespace corvane::ui
{

/** A small screen with the ideal shape of one sound source (two cycles),
    scaled by the source's level. Redraws when the shape, the level or the pulse
    width changes, and only then. */
class WavePreview : public juce::Component
{
public:
    static constexpr int numPoints = 180;

    /** wave: the source's shape choice (or the noise type); level: its level. */
    WavePreview(EditorModel& model, corvane::Param wave, corvane::Param level, const juce::String& caption);
    ~WavePreview() override;

    void paint(juce::Graphics& g) override;

    /** The drawn shape as data: value x level for each of the 180 points (-1..1). */
    std::array<float, numPoints> shapeValues() const;

private:
    friend struct corvane::test::Internals;

    // The drawn values in their own units: the shape, the level, the pulse width.
    std::array<const std::atomic<float>*, 3> drawnValues{};
    corvane::Param waveParameter;
    corvane::Param levelParameter;
    juce::String caption;
    // Calls back on the message thread when the shape, the level or the pulse width changes.
    std::array<std::unique_ptr<juce::ParameterAttachment>, 3> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WavePreview)
};

} // namespace corvane::ui
