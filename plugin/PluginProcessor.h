#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "effects/OversampledTanh.h"
#include "effects/PingPongDelay.h"
#include "effects/PreDelayReverb.h"
#include "effects/StereoChorus.h"
#include "effects/StereoPhaser.h"
#include "engine/EngineParams.h"
#include "engine/SynthEngine.h"
#include "engine/Xorshift.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The object the host talks to: identity, lifecycle, state and the block loop. */
class CorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int scopeSize = 1024;

    CorvaneAudioProcessor();
    ~CorvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Labels of the factory presets, "Category / Name", in stored order. Message thread only. */
    juce::StringArray getFactoryPresetNames() const;

    /** Resets all 91 parameters to their defaults, then sets the preset's values.
        False (and nothing changed) when no preset has exactly this label. Message thread only. */
    bool applyFactoryPreset(const juce::String& label);

    /** The block's parameter snapshot, with the voice-side macro laws applied. */
    corvane::EngineParams buildEngineParams() const noexcept;

    /** The effects after the voice loop, in place on the first numSamples of a
        stereo buffer: phaser, delay, pre-delayed reverb, oversampled tanh. */
    void processEffectsAfterLoop(juce::AudioBuffer<float>& buffer, int numSamples);

    /** Whether the effects may skip the arithmetic of silence once every stage has
        come to rest (on by default; the result is the same either way). Off only to
        compare with, or time, the full arithmetic. Not while processing. */
    void setEffectsMayRest(bool mayRest) noexcept { effectsMayRest = mayRest; }

    /** The stages after the loop that rested (skipped silence) in the last block. */
    enum RestingStage
    {
        restingPhaser = 1,
        restingDelay = 2,
        restingReverb = 4,
        restingSaturation = 8
    };
    int getRestingStages() const noexcept { return restingStages; }

    /** Current raw value (own units) of the parameter at index 0..90. */
    float rawValue(int index) const noexcept
    {
        return rawParameters[static_cast<size_t>(index)]->load(std::memory_order_relaxed);
    }

    juce::AudioProcessorValueTreeState apvts;
    std::array<std::atomic<float>*, corvane::numParameters> rawParameters{};

    // Oscilloscope ring, written only by the audio thread, read by the editor.
    std::array<std::atomic<float>, scopeSize> scopeBuffer{};
    std::atomic<uint32_t> scopeWritePosition{ 0 };

    // Read-only views for tests and the editor.
    float getCurrentBpm() const noexcept { return currentBpm; }
    double getCurrentSampleRateHz() const noexcept { return currentSampleRate; }
    const corvane::SynthEngine& getEngine() const noexcept { return engine; }
    const corvane::StereoChorus& getChorus() const noexcept { return chorus; }
    const corvane::PingPongDelay& getDelay() const noexcept { return delay; }
    const corvane::PreDelayReverb& getReverb() const noexcept { return reverb; }
    bool isNoteHeld(int note) const noexcept { return heldNotes[static_cast<size_t>(note)]; }
    float getNoteVelocity(int note) const noexcept { return noteVelocities[static_cast<size_t>(note)]; }
    float getCutoffSmootherValue() const noexcept { return cutoffSmoother.getCurrentValue(); }
    float getOutputGainSmootherValue() const noexcept { return outputGainSmoother.getCurrentValue(); }
    int getArpStepIndex() const noexcept { return arpStepIndex; }
    int getArpDirection() const noexcept { return arpDirection; }
    int getArpLastNote() const noexcept { return arpLastNote; }
    uint32_t getArpRandomState() const noexcept { return arpRandomState; }
    uint32_t getVintageNoiseState() const noexcept { return vintageNoiseState; }
    double getGatePosition() const noexcept { return gatePosition; }
    double getArpCountdown() const noexcept { return arpCountdown; }

    /** Step length in samples for the current tempo and arpRate. */
    double arpStepSamples() const noexcept;

private:
    /** processBlock's work, in a function of its own so that it can be built for several instruction sets. */
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void handleMidi(const juce::MidiMessage& message, const corvane::EngineParams& params, bool arpOn, bool arpLatch);
    void readHostTempo();
    /** The phaser's mix and the reverb's settings from the current parameters (once per block). */
    void setEffectSettings() noexcept;

    // Arpeggiator and trance gate (Arpeggiator.cpp).
    void arpeggiatorStep(double stepSamples, const corvane::EngineParams& params);
    float currentStepLevel() const noexcept;
    float gateGain(double stepSamples) const noexcept;
    void advanceGate(double stepSamples) noexcept
    {
        gatePosition += 1.0;
        if (gatePosition >= stepSamples)
            gatePosition -= stepSamples;
    }
    int arpMode() const noexcept;
    int heldNoteList(std::array<int, 128>& list) const noexcept;
    void arpNoteOn(int note, const corvane::EngineParams& params);
    void arpNoteOff(int note);
    void releaseStepNotes();
    void releaseArpNotes();

    corvane::SynthEngine engine;
    corvane::StereoChorus chorus;
    corvane::PingPongDelay delay;
    corvane::PreDelayReverb reverb;
    corvane::StereoPhaser phaser;          // JUCE's phaser, sample for sample
    corvane::OversampledTanh oversampling; // JUCE's 2x polyphase IIR around a tanh
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother;
    juce::SmoothedValue<float> outputGainSmoother;

    std::array<bool, 128> heldNotes{};
    std::array<float, 128> noteVelocities{};
    uint32_t arpRandomState = 0x87654321u;
    uint32_t vintageNoiseState = 0x54C317A1u;
    float vintageHoldLeft = 0.0f;
    float vintageHoldRight = 0.0f;
    int arpStepIndex = 0;
    int arpDirection = 1;
    int arpLastNote = -1;
    double arpCountdown = 0.0;
    double gatePosition = 0.0;
    double currentSampleRate = 44100.0;
    float currentBpm = 120.0f;
    int maxBlockSize = 0; // what the phaser and the oversampler were prepared for
    bool effectsMayRest = true;
    bool reverbAtRest = false; // the reverb held only zeros at the end of the last block
    int restingStages = 0;

    // Notes the arpeggiator started and has not released yet, so that none is
    // left sounding when keys, the mode or the switch change between release points.
    std::array<bool, 128> arpSounding{};
    int arpSoundingCount = 0;

    // Notes started straight from the keys (arpeggiator off) and not yet let go:
    // their note-offs still reach the engine after the arpeggiator is switched on.
    std::array<bool, 128> directSounding{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneAudioProcessor)
};
