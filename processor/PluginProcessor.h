#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Arpeggiator.h"
#include "EffectsChain.h"
#include "OutputStage.h"
#include "engine/EngineParams.h"
#include "engine/SynthEngine.h"
#include "model/Parameters.h"
#include "ui/EditorModel.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::test
{
struct Internals; // tests/support/Internals.h: what tests read inside
} // namespace corvane::test

namespace corvane
{

/** The engine's settings from a block's parameter values, with the voice-side
    macro laws (Warmth, Drift, Grit, Width) applied. */
EngineParams makeEngineParams(const ParameterValues& values) noexcept;

/** The object the host talks to: identity, lifecycle, state and the block loop,
    which conducts the engine, the arpeggiator, the effects and the output stage. */
class CorvaneAudioProcessor : public juce::AudioProcessor, public corvane::ui::EditorModel, private juce::AudioProcessorListener
{
public:
    CorvaneAudioProcessor();
    ~CorvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Back to the state prepareToPlay left, values untouched: every voice
        silent, every line, filter, tail and the arpeggiator's steps cleared.
        Never allocates (audio thread, between blocks). */
    void reset() override;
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

    /** Restores a state saved by getStateInformation; false, with every value
        kept, when the data is not such a state. */
    bool restoreState(const void* data, int sizeInBytes);

    /** Ends the notes of a key at once, without a release (note 0..127, or
        below 0 for every note): the key is no longer held or latched. Audio
        thread, between blocks. */
    void chokeNote(int note) noexcept;

    // What the window sees of the plug-in (ui/EditorModel.h).
    juce::AudioProcessor& getProcessor() noexcept override { return *this; }
    juce::StringArray getFactoryPresetNames() const override;
    bool applyFactoryPreset(const juce::String& label) override;

    /** Current raw value (own units) of a parameter. */
    float rawValue(corvane::Param parameter) const noexcept
    {
        return corvane::rawOf(rawParameters, parameter)->load(std::memory_order_relaxed);
    }

    /** Current raw value (own units) of the parameter at index 0..90. */
    float rawValue(int index) const noexcept
    {
        return rawParameters[static_cast<size_t>(index)]->load(std::memory_order_relaxed);
    }

    /** The parameters and their state tree, for the editor's attachments and for hosts' views. */
    juce::AudioProcessorValueTreeState& getParameterState() noexcept override { return apvts; }
    const juce::AudioProcessorValueTreeState& getParameterState() const noexcept { return apvts; }

    /** The parameters' atomic values in table order. */
    const corvane::RawParameters& getRawParameters() const noexcept { return rawParameters; }

    const corvane::ScopeBuffer& getScopeBuffer() const noexcept override { return scopeBuffer; }
    uint32_t getScopeWritePosition() const noexcept override { return scopeWritePosition.load(std::memory_order_relaxed); }

private:
    friend struct corvane::test::Internals;

    juce::AudioProcessorValueTreeState apvts;
    corvane::RawParameters rawParameters{};
    corvane::ParameterValues blockValues; // the audio thread's: read once a block, what every stage is set from
    corvane::ScopeBuffer scopeBuffer{};
    std::atomic<uint32_t> scopeWritePosition{ 0 };

    /** The engine as the arpeggiator's note target, with the block's parameter record. */
    struct EngineNotes final : corvane::NoteTarget
    {
        explicit EngineNotes(corvane::SynthEngine& synth) noexcept : engine(synth) {}
        void noteOn(int note, float velocity) override { engine.noteOn(note, velocity, *params); }
        void noteOff(int note) override { engine.noteOff(note); }
        corvane::SynthEngine& engine;
        const corvane::EngineParams* params = nullptr;
    };

    /** What the output stage needs from the rest of the block. */
    struct BlockOutput
    {
        float outputGain = 0.0f;
        bool vintage = false;
    };

    /** The block up to the output stage, into both channels (cleared, at least
        one sample): MIDI, arpeggiator, voices, gate and effects. In a function
        of its own so that it can be built for several instruction sets. */
    // A musician's edit (a gesture in the window ends) changes what a save
    // would hold: hosts that track changes by the plug-in's word hear of it.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override;

    BlockOutput renderVoicesAndEffects(float* left, float* right, int numSamples, juce::MidiBuffer& midi);
    void handleMidi(const juce::MidiMessage& message, bool arpOn, bool arpLatch);
    void readHostTempo();
    /** Step length in samples for the block's tempo and arpRate. */
    double arpStepSamples() const noexcept;

    corvane::SynthEngine engine;
    corvane::Arpeggiator arpeggiator;
    corvane::EffectsChain effects;
    corvane::OutputStage outputStage;
    EngineNotes engineNotes{ engine };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother;
    double currentSampleRate = 44100.0;
    float currentBpm = 120.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneAudioProcessor)
};

} // namespace corvane
