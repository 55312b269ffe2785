/*
 * Hosts the plug-in's lifecycle and its block loop. Each block reads every parameter once into
 * blockValues and turns them into engine settings through the macro laws. It then walks the
 * samples: MIDI events go to the arpeggiator, which plays the engine through engineNotes; the
 * engine renders runs between events and cutoff updates; the gate scales each sample. The effects
 * and the output stage finish the block.
 */
#include "PluginProcessor.h"

#include "CorvaneIdentity.h"

#include "dsp/TargetClones.h"
#include "model/FactoryPresets.h"
#include "model/MacroLaws.h"
#include "model/SavedState.h"
#include "ui/PluginEditor.h"

#include <algorithm>
#include <cmath>

using namespace corvane;

namespace
{
// Drops the fraction toward zero: a unison value of 3.9 gives 3 voices.
int truncated(float value) noexcept { return static_cast<int>(value); }

// Looks each parameter's atomic value up by ID once, in table order, so the audio thread later
// reads values by index without any string lookup.
RawParameters bindParameters(juce::AudioProcessorValueTreeState& state)
{
    RawParameters raw{};
    for (int i = 0; i < numParameters; ++i)
        raw[static_cast<size_t>(i)] = state.getRawParameterValue(parameterIdAt(i));
    return raw;
}

Arpeggiator::Pattern arpeggiatorPattern(const ParameterValues& values) noexcept
{
    Arpeggiator::Pattern pattern;
    pattern.mode = choiceOf<ArpMode>(values[Param::arpMode]);
    for (int k = 0; k < 16; ++k)
        pattern.stepLevels[static_cast<size_t>(k)] = values[stepParam(k)];
    return pattern;
}

} // namespace

// Most fields are copied straight from the block's values, with choices going through choiceOf and
// switches through isOn. The macro-shaped fields below come from the same block, so they never mix
// two blocks' values.
EngineParams corvane::makeEngineParams(const ParameterValues& values) noexcept
{
    const auto raw = [&values](Param p) { return values[p]; };
    const auto on = [&values](Param p) { return values.isOn(p); };
    EngineParams p;
    p.osc1Level = raw(Param::osc1Level);
    p.osc2Level = raw(Param::osc2Level);
    p.subLevel = raw(Param::subLevel);
    p.noiseLevel = raw(Param::noiseLevel);
    p.osc1Wave = choiceOf<OscWave>(raw(Param::osc1Wave));
    p.osc2Wave = choiceOf<OscWave>(raw(Param::osc2Wave));
    p.subWave = choiceOf<SubWave>(raw(Param::subWave));
    p.subOctave = choiceOf<SubOctave>(raw(Param::subOctave));
    p.noiseType = choiceOf<NoiseType>(raw(Param::noiseType));
    p.osc2Semitones = raw(Param::osc2Semis);
    p.osc2Cents = raw(Param::osc2Cents);
    p.pulseWidth = raw(Param::pulseWidth);
    p.unison = truncated(raw(Param::unison));
    p.filterType = choiceOf<FilterType>(raw(Param::filterType));
    p.svMode = choiceOf<SvfMode>(raw(Param::svMode));
    p.voiceMode = choiceOf<VoiceMode>(raw(Param::voiceMode));
    p.polyphony = truncated(raw(Param::polyphony));
    p.keytrack = raw(Param::keytrack);
    p.filterEnvAmount = raw(Param::filterEnvAmount);
    p.ampAttackSeconds = raw(Param::ampA);
    p.ampDecaySeconds = raw(Param::ampD);
    p.ampSustainLevel = raw(Param::ampS);
    p.ampReleaseSeconds = raw(Param::ampR);
    p.filterAttackSeconds = raw(Param::filterA);
    p.filterDecaySeconds = raw(Param::filterD);
    p.filterSustainLevel = raw(Param::filterS);
    p.filterReleaseSeconds = raw(Param::filterR);
    p.lfo1Rate = raw(Param::lfo1Rate);
    p.lfo2Rate = raw(Param::lfo2Rate);
    p.lfo2Depth = raw(Param::lfo2Depth);
    p.lfo1Sync = on(Param::lfo1Sync);
    p.lfo2Sync = on(Param::lfo2Sync);
    for (int slot = 0; slot < 4; ++slot)
    {
        p.modSource[slot] = choiceOf<ModSource>(raw(modSourceParam(slot)));
        p.modDest[slot] = choiceOf<ModDest>(raw(modDestParam(slot)));
        p.modAmount[slot] = raw(modAmountParam(slot));
    }
    p.vintage = on(Param::vintage);

    // The macro laws, all from the block's values.
    const float warmth = raw(Param::warmth);
    const float drift = raw(Param::drift);
    const float grit = raw(Param::grit);
    const float width = raw(Param::width);
    p.detuneCents = macro::detuneCents(raw(Param::detune), drift);
    p.spread = macro::spread(raw(Param::spread), width);
    p.cutoffHz = macro::cutoffHz(raw(Param::cutoff), warmth);
    p.resonance = macro::resonance(raw(Param::resonance), grit);
    p.drive = macro::drive(raw(Param::drive), warmth, grit);
    p.lfo1Depth = macro::pitchLfoDepth(raw(Param::lfo1Depth), drift);
    p.driftVibratoCents = macro::driftVibratoCents(drift);

    // Unison mode needs at least two voices: a unison setting of 1 is raised to 2, while 5 stays
    // 5.
    if (p.voiceMode == VoiceMode::unison)
        p.unison = std::max(p.unison, 2);
    return p;
}

// Members start in declaration order, which puts apvts before rawParameters, so bindParameters
// finds every parameter already created. It also puts the scope ring and its position before
// outputStage, which keeps references to them.
CorvaneAudioProcessor::CorvaneAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, corvane::stateRootTag, createParameterLayout()), rawParameters(bindParameters(apvts)),
      outputStage(scopeBuffer, scopeWritePosition)
{
    addListener(this);
}

CorvaneAudioProcessor::~CorvaneAudioProcessor() { removeListener(this); }

juce::AudioProcessorValueTreeState::ParameterLayout CorvaneAudioProcessor::createParameterLayout()
{
    // The LV2 build names each parameter's unit: LV2 hosts read units from the
    // plug-in's description, which is written from these labels. The other
    // formats keep their parameters as their hosts and saved songs know them.
    const bool lv2 = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_LV2;
    return corvane::createParameterLayout(lv2);
}

const juce::String CorvaneAudioProcessor::getName() const { return CORVANE_NAME; }

void CorvaneAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The values are read before anything is prepared, since the effects, the cutoff smoother and
    // the output gain all start from them without a glide.
    currentSampleRate = sampleRate;
    blockValues.read(rawParameters);
    engine.prepare(currentSampleRate);
    effects.prepare(currentSampleRate, maximumExpectedSamplesPerBlock, makeEffectsSettings(blockValues, currentBpm));
    // A 15 ms multiplicative ramp: the cutoff moves by equal ratios, so a change from 200 Hz to
    // 800 Hz passes 400 Hz halfway.
    cutoffSmoother.reset(sampleRate, 0.015);
    cutoffSmoother.setCurrentAndTargetValue(blockValues[Param::cutoff]);
    outputStage.prepare(sampleRate, blockValues[Param::outputGain]);
    arpeggiator.reset(); // the engine's prepare silenced every voice
}

void CorvaneAudioProcessor::releaseResources() {}

void CorvaneAudioProcessor::reset()
{
    // Keeps the sample rate and the smoothers' ramp lengths; outputStage.prepare is called again
    // only to put the gain at its value with no glide.
    blockValues.read(rawParameters);
    engine.reset();
    effects.reset(makeEffectsSettings(blockValues, currentBpm));
    cutoffSmoother.setCurrentAndTargetValue(blockValues[Param::cutoff]);
    outputStage.prepare(currentSampleRate, blockValues[Param::outputGain]);
    arpeggiator.reset();
}

void CorvaneAudioProcessor::chokeNote(int note) noexcept
{
    arpeggiator.forgetKey(note);
    engine.chokeNote(note);
}

void CorvaneAudioProcessor::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int)
{
    // Tells the host that the saveable state changed, with no parameter named, once per finished
    // gesture.
    updateHostDisplay(juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged(true));
}

double CorvaneAudioProcessor::arpStepSamples() const noexcept
{
    // Seconds per beat times the division's length in beats, then times the rate: at 120 bpm, a
    // division of 0.25 beats lasts 0.125 s, or 6000 samples at 48 kHz.
    const double stepSeconds = (60.0 / static_cast<double>(currentBpm)) *
                               static_cast<double>(beatsOf(choiceOf<SyncDivision>(blockValues[Param::arpRate])));
    return stepSeconds * currentSampleRate;
}

void CorvaneAudioProcessor::readHostTempo()
{
    // Keeps the last tempo when the host has no play head, no position or no tempo; the clamp then
    // holds it to 20..300 bpm, so a host's 400 becomes 300.
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite(*bpm)) // a NaN tempo would pass the limit below untouched
                    currentBpm = static_cast<float>(*bpm);
    currentBpm = juce::jlimit(20.0f, 300.0f, currentBpm);
}

void CorvaneAudioProcessor::handleMidi(const juce::MidiMessage& message, bool arpOn, bool arpLatch)
{
    // Velocity is scaled from 0..127 to 0..1, so 127 gives 1.0; messages other than notes and the
    // two all-off kinds are ignored.
    if (message.isNoteOn())
        arpeggiator.keyDown(message.getNoteNumber(), static_cast<float>(message.getVelocity()) / 127.0f, arpOn, engineNotes);
    else if (message.isNoteOff()) // includes note-on with velocity 0
        arpeggiator.keyUp(message.getNoteNumber(), arpOn, arpLatch, engineNotes);
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        arpeggiator.forgetAll();
        engine.allNotesOff();
    }
}

void CorvaneAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Both channels are cleared first, so a block that returns early still leaves silence. Zero
    // samples or fewer than two channels return before any parameter or MIDI is read.
    buffer.clear();
    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0 || buffer.getNumChannels() < 2)
        return;
    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    const auto block = renderVoicesAndEffects(left, right, numSamples, midi);
    outputStage.process(left, right, numSamples, block.outputGain, block.vintage);
}

// Also built for AVX2 (three-operand vector instructions); the loader picks the variant.
CORVANE_CLONES_AVX2
CorvaneAudioProcessor::BlockOutput CorvaneAudioProcessor::renderVoicesAndEffects(float* left, float* right, int numSamples,
                                                                                 juce::MidiBuffer& midi)
{
    // One snapshot per block: every stage below reads blockValues, so a value a host changes
    // mid-block is heard from the next block.
    blockValues.read(rawParameters);
    EngineParams params = makeEngineParams(blockValues);
    // The arpeggiator's note-ons read the engine settings through this pointer; it points at a
    // local and is set back to null before returning.
    engineNotes.params = &params;
    // The tempo is read before the engine and, at the end, the effects are set, so both use this
    // block's tempo.
    readHostTempo();
    engine.setParameters(params, currentBpm);
    cutoffSmoother.setTargetValue(params.cutoffHz);
    arpeggiator.setPattern(arpeggiatorPattern(blockValues));

    const bool arpOn = blockValues.isOn(Param::arpOn);
    const bool arpLatch = blockValues.isOn(Param::arpLatch);
    const bool gateOn = blockValues.isOn(Param::gateOn);
    const double stepSamples = arpStepSamples();
    if (!arpOn)
        arpeggiator.releaseWhenOff(engineNotes);

    auto event = midi.cbegin();
    const auto eventsEnd = midi.cend();
    for (int n = 0; n < numSamples;)
    {
        // Every event at or before sample n is handled before n is rendered, so a note-on at
        // position 10 sounds from sample 10.
        for (; event != eventsEnd && (*event).samplePosition <= n; ++event)
        {
            const auto metadata = *event;
            handleMidi(metadata.getMessage(), arpOn, arpLatch);
        }

        if (arpOn)
            arpeggiator.step(stepSamples, engineNotes);

        // Runs end on 16-sample boundaries, so this fires at the start of each chunk of 16 and
        // advances the ramp by the whole chunk; the engine sees one cutoff per chunk.
        if ((n & 15) == 0)
            params.cutoffHz = cutoffSmoother.skip(16);

        // The engine renders a run of samples in one call: up to the next MIDI
        // event, the next cutoff update (every 16 samples) or, with the
        // arpeggiator on, one sample, since a step may start at any sample.
        int end = std::min(numSamples, (n | 15) + 1);
        if (arpOn)
            end = n + 1;
        if (event != eventsEnd)
            end = std::min(end, std::max(n + 1, (*event).samplePosition));
        engine.render(left, right, n, end - n, params.cutoffHz);

        // advanceGate is called for every sample whether or not the gate is on, so the gate's
        // position keeps moving while its gain is unused.
        for (; n < end; ++n)
        {
            if (gateOn)
            {
                const float g = arpeggiator.gateGain(stepSamples);
                left[n] *= g;
                right[n] *= g;
            }
            arpeggiator.advanceGate(stepSamples);
        }
    }

    // Bypass skips only the effects; the output stage still applies the gain, Vintage and the
    // limit.
    if (blockValues[Param::bypass] < 0.5f)
        effects.processBlock(left, right, numSamples, makeEffectsSettings(blockValues, currentBpm));

    engineNotes.params = nullptr;
    return { blockValues[Param::outputGain], params.vintage };
}

double CorvaneAudioProcessor::getTailLengthSeconds() const { return 8.0; }
bool CorvaneAudioProcessor::acceptsMidi() const { return true; }
bool CorvaneAudioProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* CorvaneAudioProcessor::createEditor() { return new ui::CorvaneAudioProcessorEditor(*this); }
bool CorvaneAudioProcessor::hasEditor() const { return true; }
int CorvaneAudioProcessor::getNumPrograms() { return 1; }
int CorvaneAudioProcessor::getCurrentProgram() { return 0; }
void CorvaneAudioProcessor::setCurrentProgram(int) {}
const juce::String CorvaneAudioProcessor::getProgramName(int) { return "Current"; }
void CorvaneAudioProcessor::changeProgramName(int, const juce::String&) {}

void CorvaneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Always the same entries in the same order, whatever the state tree went
    // through: an untouched song saves the same bytes after a restore.
    if (const auto xml = parameterStateTree(apvts).createXml())
        copyXmlToBinary(*xml, destData);
}

void CorvaneAudioProcessor::setStateInformation(const void* data, int sizeInBytes) { restoreState(data, sizeInBytes); }

bool CorvaneAudioProcessor::restoreState(const void* data, int sizeInBytes)
{
    // Only our own root, spelled exactly; anything too large or too deeply
    // nested to be ours, or with markup ours never has (declarations,
    // entities, processing instructions), is ignored before it is parsed.
    const auto xml = parseBoundedXmlBlock(data, sizeInBytes, maxStateTextBytes, maxStateNesting);
    // The root tag must equal the state tree's own type, so a state from another plug-in returns
    // false with every value kept.
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return false;
    // A clean tree of one valued PARAM per parameter: a damaged entry can never
    // feed NaN to the audio path, and the next save is complete again.
    const auto restored = restoredParameterState(*xml, apvts);
    // Each value set at the position where the state holds it exactly (the
    // tree then finds it in place), so a song plays and saves again as saved.
    for (const auto& entry : restored)
        if (auto* parameter = apvts.getParameter(entry.getProperty("id").toString()))
            if (const auto position = positionHolding(*parameter, static_cast<float>(entry.getProperty("value"))))
                parameter->setValueNotifyingHost(*position);
    apvts.replaceState(restored);
    return true;
}

juce::StringArray CorvaneAudioProcessor::getFactoryPresetNames() const { return presetLabels(factoryBankText()); }

bool CorvaneAudioProcessor::applyFactoryPreset(const juce::String& label)
{
    // Every parameter first goes back to its default, so a preset that names only some parameters
    // gives the same sound from any starting state. IDs in the preset that match no parameter are
    // skipped.
    std::vector<std::pair<juce::String, float>> values;
    if (!findPresetValues(factoryBankText(), label, values))
        return false;
    for (const auto* id : parameterIds)
        if (auto* parameter = apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
    for (const auto& [id, value] : values)
        if (auto* parameter = apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    // The musician's choice: a save would now hold another sound.
    updateHostDisplay(juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged(true));
    return true;
}

bool CorvaneAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Only a stereo main output is accepted, matching the single stereo bus the constructor
    // declares.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new CorvaneAudioProcessor(); }
