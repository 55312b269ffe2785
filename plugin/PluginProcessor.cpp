/*
 * Runs the synthesizer's host-facing processor. Each block reads every parameter through cached
 * atomic pointers into one EngineParams snapshot and reads the host tempo. The block is then split
 * into runs that end at MIDI events, at 16-sample cutoff updates or, with the arpeggiator on, at
 * every sample. Each run is rendered by the engine, then the trance gate and chorus are applied
 * per sample. After the loop come the remaining effects, the output stage with Vintage and
 * limiting, and the oscilloscope ring. prepareToPlay resets all arpeggiator, gate and smoothing
 * state, and saved state is restored only through the bounded parser and rebuilt parameter tree.
 */
#include "PluginProcessor.h"

#include "FactoryPresets.h"
#include "OutputStage.h"
#include "SavedState.h"
#include "ui/PluginEditor.h"

#include <algorithm>
#include <cmath>

using namespace corvane;

namespace
{
// Indices into rawParameters, in the parameter table's order. Mod slots 1 to 3 take the unnamed
// indices 39 to 47, which is why voiceModeIndex is pinned at 48.
enum ParamIndex
{
    osc1WaveIndex = 0,
    osc2WaveIndex,
    osc1LevelIndex,
    osc2LevelIndex,
    subWaveIndex,
    subOctaveIndex,
    subLevelIndex,
    noiseTypeIndex,
    noiseLevelIndex,
    osc2SemisIndex,
    osc2CentsIndex,
    pulseWidthIndex,
    unisonIndex,
    detuneIndex,
    spreadIndex,
    filterTypeIndex,
    svModeIndex,
    cutoffIndex,
    resonanceIndex,
    driveIndex,
    keytrackIndex,
    filterEnvAmountIndex,
    ampAIndex,
    ampDIndex,
    ampSIndex,
    ampRIndex,
    filterAIndex,
    filterDIndex,
    filterSIndex,
    filterRIndex,
    lfo1RateIndex,
    lfo1DepthIndex,
    lfo1SyncIndex,
    lfo2RateIndex,
    lfo2DepthIndex,
    lfo2SyncIndex,
    mod1SourceIndex,
    mod1DestIndex,
    mod1AmountIndex, // slot n at 33 + 3n, 34 + 3n, 35 + 3n
    voiceModeIndex = 48,
    polyphonyIndex,
    arpOnIndex,
    arpModeIndex,
    arpRateIndex,
    arpLatchIndex,
    gateOnIndex,
    chorusMixIndex,
    phaserMixIndex,
    delayMixIndex,
    delayFeedbackIndex,
    delayDivisionIndex,
    delayLowIndex,
    delayHighIndex,
    reverbMixIndex,
    reverbSizeIndex,
    reverbDampIndex,
    reverbPreDelayIndex,
    reverbWidthIndex,
    outputGainIndex,
    warmthIndex,
    driftIndex,
    spaceIndex,
    gritIndex,
    widthIndex,
    vintageIndex,
    bypassIndex,
    step0Index
};
// Inserting or removing a name would shift every later index; with rawValue's 0..90 range this
// leaves indices 75 to 90 for the gate steps.
static_assert(step0Index == 75, "the gate steps start at index 75");

// Rounds toward zero, so a choice stored as 2.0f reads as 2 and 2.999f still reads as 2.
int truncated(float value) noexcept { return static_cast<int>(value); }
} // namespace

CorvaneAudioProcessor::CorvaneAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // Caching the pointers once lets rawValue do a single atomic load on the audio thread instead
    // of a lookup by id; this relies on parameterIdAt following ParamIndex order.
    for (int i = 0; i < numParameters; ++i)
        rawParameters[static_cast<size_t>(i)] = apvts.getRawParameterValue(parameterIdAt(i));
}

CorvaneAudioProcessor::~CorvaneAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout CorvaneAudioProcessor::createParameterLayout()
{
    return corvane::createParameterLayout();
}

const juce::String CorvaneAudioProcessor::getName() const { return "Corvane"; }

void CorvaneAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    // A zero or negative block size from the host would otherwise reach the phaser and oversampler
    // preparation.
    maxBlockSize = std::max(1, maximumExpectedSamplesPerBlock);
    engine.prepare(currentSampleRate);
    chorus.prepare(currentSampleRate);
    delay.prepare(currentSampleRate);

    // The phaser and the reverb start at their current settings rather than
    // gliding from their own defaults (a half-wet phaser, a reverb with dry
    // signal), so that the first block sounds as every later block does: the
    // settings go in first, then the reset ends every glide.
    phaser.prepare(currentSampleRate, maxBlockSize);
    // Rate, depth, centre and feedback are fixed here; per block only the mix comes from the
    // parameters.
    phaser.setRate(0.18f);
    phaser.setDepth(0.5f);
    phaser.setCentreFrequency(650.0f);
    phaser.setFeedback(0.2f);
    setEffectSettings();
    phaser.reset();
    reverb.prepare(currentSampleRate);
    oversampling.reset();
    // Set to false so that the first block does the reverb's full arithmetic before the reverb can
    // be judged at rest.
    reverbAtRest = false;
    restingStages = 0;

    // The cutoff glides in equal ratios, so 500 to 1000 Hz takes as long as 1000 to 2000 Hz; gain
    // glides linearly.
    cutoffSmoother.reset(sampleRate, 0.015);
    outputGainSmoother.reset(sampleRate, 0.01);
    // Both smoothers start at the current values, so the first block does not glide in from stale
    // values.
    cutoffSmoother.setCurrentAndTargetValue(rawValue(cutoffIndex));
    outputGainSmoother.setCurrentAndTargetValue(rawValue(outputGainIndex));

    arpCountdown = 0.0;
    gatePosition = 0.0;
    arpStepIndex = 0;
    // -1 means the arpeggiator has no last note.
    arpLastNote = -1;
    heldNotes.fill(false);
    arpSounding.fill(false); // the engine's prepare silenced every voice
    directSounding.fill(false);
    arpSoundingCount = 0;
    vintageHoldLeft = 0.0f;
    vintageHoldRight = 0.0f;
}

void CorvaneAudioProcessor::releaseResources() {}

EngineParams CorvaneAudioProcessor::buildEngineParams() const noexcept
{
    const auto raw = [this](int index) { return rawValue(index); };
    EngineParams p;
    p.osc1Level = raw(osc1LevelIndex);
    p.osc2Level = raw(osc2LevelIndex);
    p.subLevel = raw(subLevelIndex);
    p.noiseLevel = raw(noiseLevelIndex);
    p.osc1Wave = truncated(raw(osc1WaveIndex));
    p.osc2Wave = truncated(raw(osc2WaveIndex));
    p.subWave = truncated(raw(subWaveIndex));
    // Choice index 0 becomes octave 1.
    p.subOctave = truncated(raw(subOctaveIndex)) + 1;
    p.noiseType = truncated(raw(noiseTypeIndex));
    p.osc2Semis = raw(osc2SemisIndex);
    p.osc2Cents = raw(osc2CentsIndex);
    p.pulseWidth = raw(pulseWidthIndex);
    p.unison = truncated(raw(unisonIndex));
    p.filterType = truncated(raw(filterTypeIndex));
    p.svMode = truncated(raw(svModeIndex));
    p.voiceMode = truncated(raw(voiceModeIndex));
    p.polyphony = truncated(raw(polyphonyIndex));

    // Macro folds, all from the values read in this call.
    const float warmth = raw(warmthIndex);
    const float drift = raw(driftIndex);
    const float grit = raw(gritIndex);
    const float width = raw(widthIndex);
    // Macros add to the base values and then clamp: detune 20 with drift 1 gives 28, and detune 45
    // gives 53, held to 50.
    p.detune = juce::jlimit(0.0f, 50.0f, raw(detuneIndex) + 8.0f * drift);
    p.spread = juce::jlimit(0.0f, 1.0f, raw(spreadIndex) + 0.4f * width);
    // Unclamped: warmth 1 scales the cutoff by 0.45, so 2000 Hz becomes 900 Hz.
    p.cutoff = raw(cutoffIndex) * (1.0f - 0.55f * warmth);
    p.resonance = juce::jlimit(0.0f, 1.0f, raw(resonanceIndex) + 0.15f * grit);
    p.drive = juce::jlimit(0.0f, 1.0f, raw(driveIndex) + 0.15f * warmth + 0.35f * grit);
    p.keytrack = raw(keytrackIndex);
    p.filterEnvAmount = raw(filterEnvAmountIndex);
    p.ampA = raw(ampAIndex);
    p.ampD = raw(ampDIndex);
    p.ampS = raw(ampSIndex);
    p.ampR = raw(ampRIndex);
    p.filterA = raw(filterAIndex);
    p.filterD = raw(filterDIndex);
    p.filterS = raw(filterSIndex);
    p.filterR = raw(filterRIndex);
    p.lfo1Rate = raw(lfo1RateIndex);
    p.lfo1Depth = juce::jlimit(0.0f, 1.0f, raw(lfo1DepthIndex) + 0.0025f * drift);
    p.lfo2Rate = raw(lfo2RateIndex);
    p.lfo2Depth = raw(lfo2DepthIndex);
    p.lfo1Sync = truncated(raw(lfo1SyncIndex));
    p.lfo2Sync = truncated(raw(lfo2SyncIndex));
    // Four slots with a stride of 3 from index 36; slot 2's source is index 42.
    for (int slot = 0; slot < 4; ++slot)
    {
        p.modSource[slot] = truncated(raw(mod1SourceIndex + 3 * slot));
        p.modDest[slot] = truncated(raw(mod1DestIndex + 3 * slot));
        p.modAmount[slot] = raw(mod1AmountIndex + 3 * slot);
    }
    p.drift = drift;
    p.grit = grit;
    p.width = width;
    p.vintage = truncated(raw(vintageIndex));

    // Voice mode 3 always runs at least two unison voices.
    if (p.voiceMode == 3)
        p.unison = std::max(p.unison, 2);
    return p;
}

void CorvaneAudioProcessor::readHostTempo()
{
    // Without a host tempo the previous tempo is kept.
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite(*bpm)) // a NaN tempo would pass the limit below untouched
                    currentBpm = static_cast<float>(*bpm);
    // Applied even when nothing was read, so 400 BPM becomes 300.
    currentBpm = juce::jlimit(20.0f, 300.0f, currentBpm);
}

void CorvaneAudioProcessor::handleMidi(const juce::MidiMessage& message, const EngineParams& params, bool arpOn, bool arpLatch)
{
    if (message.isNoteOn())
    {
        const int note = message.getNoteNumber();
        // Velocity 100 gives about 0.787.
        const float velocity = static_cast<float>(message.getVelocity()) / 127.0f;
        heldNotes[static_cast<size_t>(note)] = true;
        noteVelocities[static_cast<size_t>(note)] = velocity;
        // With the arpeggiator on, keys only update heldNotes and the arpeggiator decides what
        // sounds.
        if (!arpOn)
        {
            engine.noteOn(note, velocity, params);
            directSounding[static_cast<size_t>(note)] = true;
        }
    }
    else if (message.isNoteOff()) // includes note-on with velocity 0
    {
        const auto note = static_cast<size_t>(message.getNoteNumber());
        // With latch, released keys stay in the held set for the arpeggiator.
        if (!arpLatch)
            heldNotes[note] = false;
        // With the arpeggiator on, a key played before it was switched on is
        // still let go (unless the arpeggiator sounds that note now: it
        // releases it at its next release point).
        if (!arpOn || (directSounding[note] && !arpSounding[note]))
            engine.noteOff(static_cast<int>(note));
        directSounding[note] = false;
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        // This clears latched notes as well.
        heldNotes.fill(false);
        engine.allNotesOff();
        arpLastNote = -1;
        arpSounding.fill(false);
        arpSoundingCount = 0;
        directSounding.fill(false);
    }
}

void CorvaneAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { renderBlock(buffer, midi); }

// Also built for AVX2 (three-operand vector instructions); the loader picks the variant.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void CorvaneAudioProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Denormal floats are flushed for the whole block, including the effects after the loop.
    juce::ScopedNoDenormals noDenormals;
    // The output starts from silence, since only an output bus is declared.
    buffer.clear();
    const int numSamples = buffer.getNumSamples();
    // With fewer than two channels, the block's MIDI is never handled and no state advances.
    if (numSamples == 0 || buffer.getNumChannels() < 2)
        return;

    EngineParams params = buildEngineParams();
    readHostTempo();
    // Only the target is set here; the glide itself is applied every 16 samples in the loop.
    cutoffSmoother.setTargetValue(params.cutoff);
    outputGainSmoother.setTargetValue(rawValue(outputGainIndex));

    const bool arpOn = rawValue(arpOnIndex) > 0.5f;
    const bool arpLatch = rawValue(arpLatchIndex) > 0.5f;
    const bool gateOn = rawValue(gateOnIndex) > 0.5f;
    const double stepSamples = arpStepSamples();

    // Switched off while its notes sound: the arpeggiator lets them go.
    if (!arpOn && arpSoundingCount > 0)
    {
        releaseArpNotes();
        arpLastNote = -1;
    }

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);

    auto event = midi.cbegin();
    const auto eventsEnd = midi.cend();
    for (int n = 0; n < numSamples;)
    {
        // Every event at or before sample n is handled before n is rendered, including several at
        // the same position.
        for (; event != eventsEnd && (*event).samplePosition <= n; ++event)
        {
            const auto metadata = *event;
            handleMidi(metadata.getMessage(), params, arpOn, arpLatch);
        }

        if (arpOn)
            arpeggiatorStep(stepSamples, params);

        // No run crosses (n | 15) + 1, so every multiple of 16 starts some run and the cutoff
        // advances exactly once per 16 samples.
        if ((n & 15) == 0)
            params.cutoff = cutoffSmoother.skip(16);

        // The engine renders a run of samples in one call: up to the next MIDI
        // event, the next cutoff update (every 16 samples) or, with the
        // arpeggiator on, one sample, since a step may start at any sample.
        int end = std::min(numSamples, (n | 15) + 1);
        if (arpOn)
            end = n + 1;
        // The max keeps each run at least one sample long, so n always advances.
        if (event != eventsEnd)
            end = std::min(end, std::max(n + 1, (*event).samplePosition));
        engine.render(left, right, n, end - n, params, currentBpm);

        for (; n < end; ++n)
        {
            if (gateOn)
            {
                const float g = gateGain(stepSamples);
                left[n] *= g;
                right[n] *= g;
            }
            // The gate position keeps counting while the gate is off, so switching it on resumes
            // mid-step rather than at a step start.
            advanceGate(stepSamples);

            if (rawValue(bypassIndex) < 0.5f)
            {
                const float chorusMix = rawValue(chorusMixIndex);
                // A silent sample into a silent chorus takes the cheaper path, which gives the
                // same result.
                if (effectsMayRest && corvane::isZero(left[n]) && corvane::isZero(right[n]) && chorus.isSilent())
                    chorus.processSilence(left + n, right + n, chorusMix);
                else
                    chorus.processSample(left + n, right + n, chorusMix);
            }
        }
    }

    // Bypass is read again here, so the chorus and the later effects follow the value at the
    // block's end.
    if (rawValue(bypassIndex) < 0.5f)
    {
        chorus.endBlock();
        processEffectsAfterLoop(buffer, numSamples);
    }

    // Output stage: block gain, Vintage, clamp, scope.
    const float gain = outputGainSmoother.skip(numSamples);
    uint32_t scopePosition = scopeWritePosition.load(std::memory_order_relaxed);
    for (int n = 0; n < numSamples; ++n)
    {
        float l = left[n];
        float r = right[n];
        if (params.vintage != 0)
        {
            // bits times 2^-31 minus 1 spans [-1, 1), then scaled to plus or minus 0.001.
            const uint32_t bits = xorshift32(vintageNoiseState);
            const float noise = (static_cast<float>(bits) * 4.656612873077393e-10f - 1.0f) * 0.001f;
            // Saturated values are taken only on even samples, so each odd sample repeats the
            // previous one, halving the effective rate.
            if ((n & 1) == 0)
            {
                vintageHoldLeft = std::tanh(1.08f * l);
                vintageHoldRight = std::tanh(1.08f * r);
            }
            l = noise + vintageHoldLeft;
            r = noise + vintageHoldRight;
        }
        l *= gain;
        r *= gain;
        l = limitOutputSample(l);
        r = limitOutputSample(r);
        left[n] = l;
        right[n] = r;
        // Masking works because scopeSize is a power of two, and since 2^32 is a multiple of 1024
        // the index stays continuous when the position wraps; the scope stores the mono average.
        scopeBuffer[scopePosition & (scopeSize - 1)].store(0.5f * (l + r), std::memory_order_relaxed);
        ++scopePosition;
    }
    // The editor sees the new position once per block.
    scopeWritePosition.store(scopePosition, std::memory_order_relaxed);
}

double CorvaneAudioProcessor::getTailLengthSeconds() const { return 8.0; }
bool CorvaneAudioProcessor::acceptsMidi() const { return true; }
bool CorvaneAudioProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* CorvaneAudioProcessor::createEditor() { return new CorvaneAudioProcessorEditor(*this); }
bool CorvaneAudioProcessor::hasEditor() const { return true; }
// A single program; factory presets go through applyFactoryPreset instead.
int CorvaneAudioProcessor::getNumPrograms() { return 1; }
int CorvaneAudioProcessor::getCurrentProgram() { return 0; }
void CorvaneAudioProcessor::setCurrentProgram(int) {}
const juce::String CorvaneAudioProcessor::getProgramName(int) { return "Current"; }
void CorvaneAudioProcessor::changeProgramName(int, const juce::String&) {}

void CorvaneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Saved as the value tree's XML in JUCE's binary wrapping, which setStateInformation unwraps.
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void CorvaneAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Only our own root, spelled exactly; anything too large or too deeply
    // nested to be ours is ignored before it is parsed.
    const auto xml = parseBoundedXmlBlock(data, sizeInBytes, maxStateTextBytes, maxStateNesting);
    // A null parse or a different root tag leaves the current state untouched.
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return;
    // A clean tree of one valued PARAM per parameter: a damaged entry can never
    // feed NaN to the audio path, and the next save is complete again.
    apvts.replaceState(restoredParameterState(*xml, apvts));
}

juce::StringArray CorvaneAudioProcessor::getFactoryPresetNames() const { return presetLabels(factoryBankText()); }

// Returns false before changing anything when no preset matches. Every parameter is reset to its
// default first, so values the preset omits do not carry over; preset values are in each
// parameter's own units and are converted to 0..1, and unknown ids are skipped.
bool CorvaneAudioProcessor::applyFactoryPreset(const juce::String& label)
{
    std::vector<std::pair<juce::String, float>> values;
    if (!findPresetValues(factoryBankText(), label, values))
        return false;
    for (const auto* id : parameterIds)
        if (auto* parameter = apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
    for (const auto& [id, value] : values)
        if (auto* parameter = apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    return true;
}

bool CorvaneAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Only a stereo main output is accepted, matching renderBlock's two-channel requirement.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new CorvaneAudioProcessor(); }
