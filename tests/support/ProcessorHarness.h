#pragma once

#include "processor/OfflineProcessor.h"
#include "processor/PluginProcessor.h"
#include "support/Internals.h"

#include <memory>

namespace corvane::test
{

using corvane::TempoPlayHead;

/** Sets a parameter by ID to a value in its own units, as a host would. */
inline void setParam(CorvaneAudioProcessor& processor, const char* id, float value)
{
    offline::setParameter(processor, id, value);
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

    /** A block as processBlock makes it, but as it stands before the output
        stage, which would turn a non-finite sample into silence and limit the rest. */
    juce::AudioBuffer<float>& runBeforeOutputStage(int numSamples, juce::MidiBuffer midi = {})
    {
        juce::ScopedNoDenormals noDenormals;
        buffer.setSize(2, numSamples, false, false, true);
        buffer.clear();
        if (numSamples > 0)
            Internals::renderVoicesAndEffects(*processor, buffer.getWritePointer(0), buffer.getWritePointer(1), numSamples, midi);
        return buffer;
    }

    /** Renders numSamples in blocks of blockSize, with the MIDI placed by absolute
        sample; the output, or what each block holds before the output stage. */
    juce::AudioBuffer<float> render(int numSamples, const juce::MidiBuffer& midi = {}, int blockSize = 512,
                                    bool beforeOutputStage = false)
    {
        juce::AudioBuffer<float> out(2, numSamples);
        offline::forEachBlock(numSamples, blockSize, midi,
                              [&](int start, int length, juce::MidiBuffer& blockMidi)
                              {
                                  if (beforeOutputStage)
                                      runBeforeOutputStage(length, blockMidi);
                                  else
                                      run(length, blockMidi);
                                  for (int c = 0; c < 2; ++c)
                                      out.copyFrom(c, start, buffer, c, 0, length);
                              });
        return out;
    }

    std::unique_ptr<CorvaneAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
};

/** A chord far louder than the output's limit: eight notes of full-level
    pulses and a full sub, seven unison slots on one pitch, the filter open and
    the drive at full, the output gain at 2. Renders 0.2 s at 48 kHz, with the
    effects on or bypassed; the output, or what stands before the output stage. */
inline juce::AudioBuffer<float> renderLoudChord(Harness& h, bool bypass, bool beforeOutputStage = false)
{
    const std::pair<const char*, float> settings[] = {
        { "bypass", bypass ? 1.0f : 0.0f },
        { "outputGain", 2.0f },
        { "osc1Wave", 1.0f },
        { "osc1Level", 1.0f },
        { "osc2Level", 1.0f },
        { "osc2Wave", 1.0f },
        { "subLevel", 1.0f },
        { "drive", 1.0f },
        { "cutoff", 20000.0f },
        { "filterType", 1.0f },
        { "unison", 7.0f },
        { "detune", 0.0f },
        { "ampS", 1.0f },
        { "ampA", 0.001f },
    };
    for (const auto& [id, value] : settings)
        setParam(*h.processor, id, value);
    h.processor->prepareToPlay(48000.0, 512);
    juce::MidiBuffer chord;
    for (int note : { 36, 43, 48, 52, 55, 60, 64, 67 })
        chord.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
    return h.render(9600, chord, 512, beforeOutputStage);
}

} // namespace corvane::test
