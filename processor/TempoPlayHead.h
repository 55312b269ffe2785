#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace corvane
{

/** A play head that reports a fixed tempo, or no tempo at all: what a host
    without JUCE's play head (the CLAP module's host, an offline render) tells
    the processor. */
class TempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TempoPlayHead(std::optional<double> tempo = {}) : bpm(tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm(*bpm);
        return info;
    }

    std::optional<double> bpm;
};

} // namespace corvane
