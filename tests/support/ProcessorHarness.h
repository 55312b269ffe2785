#pragma once

#include "plugin/PluginProcessor.h"

#include <memory>
#include <optional>

namespace corvane::test
{

/** A play head that reports a fixed tempo, or no tempo at all. */
class TempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TempoPlayHead(std::optional<double> tempo) : bpm(tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm(*bpm);
        return info;
    }

    std::optional<double> bpm;
};

/** Sets a parameter by ID to a value in its own units, as a host would. */
inline void setParam(CorvaneAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getParameterState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

inline float getParam(const CorvaneAudioProcessor& processor, const char* id)
{
    return processor.getParameterState().getRawParameterValue(id)->load();
}

/** A prepared processor with a stereo buffer and helpers to run blocks. */
struct Harness
{
    explicit Harness(double sampleRate = 48000.0, int maxBlock = 512) : processor(std::make_unique<CorvaneAudioProcessor>())
    {
        processor->setPlayConfigDetails(0, 2, sampleRate, maxBlock);
        processor->prepareToPlay(sampleRate, maxBlock);
    }

    juce::AudioBuffer<float>& run(int numSamples, juce::MidiBuffer midi = {})
    {
        buffer.setSize(2, numSamples, false, false, true);
        processor->processBlock(buffer, midi);
        return buffer;
    }

    /** Renders numSamples in blocks of blockSize, with the MIDI placed by absolute sample. */
    juce::AudioBuffer<float> render(int numSamples, const juce::MidiBuffer& midi = {}, int blockSize = 512)
    {
        juce::AudioBuffer<float> out(2, numSamples);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = std::min(blockSize, numSamples - start);
            juce::MidiBuffer blockMidi;
            for (const auto metadata : midi)
                if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                    blockMidi.addEvent(metadata.getMessage(), metadata.samplePosition - start);
            run(length, blockMidi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom(c, start, buffer, c, 0, length);
        }
        return out;
    }

    std::unique_ptr<CorvaneAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
};

} // namespace corvane::test
