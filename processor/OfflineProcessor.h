#pragma once

#include "processor/PluginProcessor.h"
#include "processor/TempoPlayHead.h"

/** Driving the processor offline, as the manual tool, the benchmark and the
    tests do: parameters set as a host sets them, and blocks rendered. */
namespace corvane::offline
{

/** Sets a parameter by ID to a value in its own units, as a host would. */
inline void setParameter(CorvaneAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getParameterState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

/** Walks numSamples in blocks of at most blockSize: calls block(start, length,
    blockMidi) for each, with the events of midi (placed by absolute sample)
    that fall in it, placed from the block's start. */
template <typename Block> void forEachBlock(int numSamples, int blockSize, const juce::MidiBuffer& midi, Block&& block)
{
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min(blockSize, numSamples - start);
        juce::MidiBuffer blockMidi;
        for (const auto metadata : midi)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                blockMidi.addEvent(metadata.getMessage(), metadata.samplePosition - start);
        block(start, length, blockMidi);
    }
}

/** The processor's stereo output for numSamples, rendered offline in blocks of
    at most blockSize with the MIDI placed by absolute sample. */
inline juce::AudioBuffer<float> renderOffline(CorvaneAudioProcessor& processor, int numSamples, const juce::MidiBuffer& midi,
                                              int blockSize)
{
    juce::AudioBuffer<float> out(2, numSamples), buffer(2, blockSize);
    forEachBlock(numSamples, blockSize, midi,
                 [&](int start, int length, juce::MidiBuffer& blockMidi)
                 {
                     buffer.setSize(2, length, false, false, true);
                     processor.processBlock(buffer, blockMidi);
                     for (int c = 0; c < 2; ++c)
                         out.copyFrom(c, start, buffer, c, 0, length);
                 });
    return out;
}

} // namespace corvane::offline
