#include "CorvaneIdentity.h"
#include "support/Internals.h"
#include "support/ProcessorHarness.h"

#include "model/FactoryPresets.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST(Processor, IdentityProgramsAndTail)
{
    CorvaneAudioProcessor p;
    EXPECT_EQ(p.getName(), CORVANE_NAME);
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_DOUBLE_EQ(p.getTailLengthSeconds(), 8.0);
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getProgramName(0), "Current");
    EXPECT_EQ(p.getProgramName(5), "Current");
    p.setCurrentProgram(5);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    p.changeProgramName(0, "Other");
    EXPECT_EQ(p.getProgramName(0), "Current");
    EXPECT_EQ(p.getBusCount(true), 0);
    ASSERT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_DOUBLE_EQ(Internals::sampleRate(Internals::engine(p)), 44100.0);
}

TEST(Processor, OnlyStereoOutputLayoutsAreSupported)
{
    CorvaneAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_FALSE(p.checkBusesLayoutSupported(layout));

    layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(p.checkBusesLayoutSupported(layout));
    layout.inputBuses.add(juce::AudioChannelSet::mono()); // inputs are not examined
    EXPECT_TRUE(p.isBusesLayoutSupported(layout));

    juce::AudioProcessor::BusesLayout noOutput;
    EXPECT_FALSE(p.isBusesLayoutSupported(noOutput));
    juce::AudioProcessor::BusesLayout surround;
    surround.outputBuses.add(juce::AudioChannelSet::create5point1());
    EXPECT_FALSE(p.isBusesLayoutSupported(surround));
}

TEST(Processor, SecondPrepareResetsNotesButKeepsTempoVelocitiesAndScope)
{
    Harness h;
    TempoPlayHead head(133.0);
    h.processor->setPlayHead(&head);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    setParam(*h.processor, "vintage", 1.0f); // makes the scope non-silent
    h.run(256, midi);
    ASSERT_TRUE(Internals::isHeld(Internals::arpeggiator(*h.processor), 60));
    const auto scopePosition = h.processor->getScopeWritePosition();
    const float newest = h.processor->getScopeBuffer()[(scopePosition - 1) & 1023].load();
    const auto vintageState = Internals::noiseState(Internals::outputStage(*h.processor));
    const auto arpState = Internals::randomState(Internals::arpeggiator(*h.processor));

    h.processor->setPlayHead(nullptr);
    h.processor->prepareToPlay(96000.0, 128);

    EXPECT_FALSE(Internals::isHeld(Internals::arpeggiator(*h.processor), 60));
    EXPECT_EQ(Internals::stepIndex(Internals::arpeggiator(*h.processor)), 0);
    EXPECT_EQ(Internals::lastNote(Internals::arpeggiator(*h.processor)), -1);
    EXPECT_FLOAT_EQ(Internals::velocityOf(Internals::arpeggiator(*h.processor), 60), 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(Internals::currentBpm(*h.processor), 133.0f);
    EXPECT_EQ(h.processor->getScopeWritePosition(), scopePosition);
    EXPECT_EQ(h.processor->getScopeBuffer()[(scopePosition - 1) & 1023].load(), newest);
    EXPECT_EQ(Internals::noiseState(Internals::outputStage(*h.processor)), vintageState);
    EXPECT_EQ(Internals::randomState(Internals::arpeggiator(*h.processor)), arpState);
    EXPECT_EQ(Internals::direction(Internals::arpeggiator(*h.processor)), 1);
    EXPECT_DOUBLE_EQ(Internals::sampleRate(Internals::engine(*h.processor)), 96000.0);
    // The cutoff smoother restarts from the stored cutoff, before the Warmth law.
    EXPECT_FLOAT_EQ(Internals::cutoffSmootherValue(*h.processor), 4000.0f);
}

// What tells a host that a save would now hold another sound (JUCE's wrappers
// turn it into LV2's state:StateChanged and the VST3's dirty flag): a
// musician's edit ending (a gesture, as every control of the window makes)
// and a factory preset; never a host's own change or a restored state.
TEST(Processor, TellsHostsOfTheMusiciansEditsAndPresetsOnly)
{
    struct Listener final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            changes += details.nonParameterStateChanged ? 1 : 0;
        }
        int changes = 0;
    } listener;
    CorvaneAudioProcessor p;
    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    p.addListener(&listener);
    auto& cutoff = *p.getParameterState().getParameter("cutoff");

    cutoff.setValueNotifyingHost(0.3f); // a host's change
    p.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_EQ(listener.changes, 0);

    cutoff.beginChangeGesture(); // a knob dragged
    cutoff.setValueNotifyingHost(0.4f);
    cutoff.setValueNotifyingHost(0.5f);
    EXPECT_EQ(listener.changes, 0) << "told before the edit ended";
    cutoff.endChangeGesture();
    EXPECT_EQ(listener.changes, 1);

    ASSERT_TRUE(p.applyFactoryPreset(p.getFactoryPresetNames()[0]));
    EXPECT_EQ(listener.changes, 2);
    p.removeListener(&listener);
}

// Every factory preset as it stands before the output stage (which would turn
// a non-finite sample into silence and limit the rest): a bar of a chord and
// its release stay finite and below full scale (the loudest preset peaks near
// -10 dBFS there), and sound.
TEST(Processor, EveryFactoryPresetStaysFiniteAndBoundedBeforeTheOutputStage)
{
    const int bar = 96000; // 120 BPM at 48 kHz
    juce::MidiBuffer chord;
    for (int note : { 57, 60, 64 })
    {
        chord.addEvent(juce::MidiMessage::noteOn(1, note, 0.9f), 0);
        chord.addEvent(juce::MidiMessage::noteOff(1, note), bar - 4800);
    }
    for (const auto& label : presetLabels(factoryBankText()))
    {
        Harness h;
        ASSERT_TRUE(h.processor->applyFactoryPreset(label));
        const auto audio = h.render(bar + 24000, chord, 512, true);
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const float x = audio.getSample(c, i);
                ASSERT_TRUE(std::isfinite(x)) << label << ", sample " << i;
                peak = std::max(peak, std::abs(x));
            }
        EXPECT_GT(peak, 0.001f) << label << ": no sound";
        EXPECT_LT(peak, 1.0f) << label;
    }
}
