/*
 * Runs the processor through the test harness with MIDI placed on chosen samples and checks what
 * the engine does with it. A note starts on its event's sample. A note-on and note-off at the same
 * position leave the key up. Latch without the arpeggiator still releases the voice. A bypassed,
 * overdriven chord peaks at exactly 1.99. Every float parameter pushed to either end of its range
 * keeps the output finite and within 1.99 while all 16 voices stay active.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using namespace corvane::test;

TEST(EngineInLoop, NoteStartsOnItsSample)
{
    Harness h;
    // A 0.001 attack lets the note become audible within the same 64-sample block.
    setParam(*h.processor, "ampA", 0.001f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 37);
    const auto& out = h.run(64, midi);
    // Samples 0 to 36 lie before the event and must be exact zeros. Sample 37 is checked by
    // neither loop.
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(out.getSample(0, i), 0.0f) << i;
    float later = 0.0f;
    for (int i = 38; i < 64; ++i)
        later = std::max(later, std::abs(out.getSample(0, i)));
    EXPECT_GT(later, 0.0f);

    // A note-on and a note-off at the same position are both handled before that sample.
    Harness both;
    juce::MidiBuffer pair;
    pair.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 10);
    pair.addEvent(juce::MidiMessage::noteOff(1, 60), 10);
    both.run(64, pair);
    // Both the arpeggiator's held list and voice 0 report the key up, so the note-off was applied
    // after the note-on and not before it.
    EXPECT_FALSE(both.processor->getArpeggiator().isHeld(60));
    EXPECT_FALSE(both.processor->getEngine().getVoice(0).isKeyHeld());
}

TEST(EngineInLoop, LatchWithArpeggiatorOffStillReleasesTheVoice)
{
    Harness h;
    // Only latch is set, so the arpeggiator is off here. The arpeggiator keeps 60 latched, yet the
    // voice must still see the release.
    setParam(*h.processor, "arpLatch", 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 10);
    h.run(64, midi);
    EXPECT_TRUE(h.processor->getArpeggiator().isHeld(60));
    EXPECT_FALSE(h.processor->getEngine().getVoice(0).isKeyHeld());
}

TEST(EngineInLoop, BypassedLoudSquareIsClampedToExactlyOneNinetyNine)
{
    Harness h;
    // Two oscillators and the sub at full level, drive 1, output gain 2, seven unison slots with
    // no detune and full sustain drive the mix far past full scale.
    const std::pair<const char*, float> settings[] = {
        { "bypass", 1.0f },   { "outputGain", 2.0f }, { "osc1Wave", 1.0f }, { "osc1Level", 1.0f },  { "osc2Level", 1.0f },
        { "osc2Wave", 1.0f }, { "subLevel", 1.0f },   { "drive", 1.0f },    { "cutoff", 20000.0f }, { "filterType", 1.0f },
        { "unison", 7.0f },   { "detune", 0.0f },     { "ampS", 1.0f },     { "ampA", 0.001f },
    };
    for (const auto& [id, value] : settings)
        setParam(*h.processor, id, value);
    h.processor->prepareToPlay(48000.0, 512);
    juce::MidiBuffer chord;
    // An eight-note chord, all at sample 0.
    for (int note : { 36, 43, 48, 52, 55, 60, 64, 67 })
        chord.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
    const auto out = h.render(9600, chord);
    // Exact equality: each channel's peak over all 9600 samples must be the clamp value itself, so
    // the output reaches it and never goes past it.
    EXPECT_EQ(out.getMagnitude(0, 0, 9600), 1.99f);
    EXPECT_EQ(out.getMagnitude(1, 0, 9600), 1.99f);
}

TEST(EngineInLoop, ExtremeParametersStayFiniteAndBounded)
{
    // Every float parameter at its minimum, then at its maximum, with resonance
    // and drive at 1, 16 voices of 7 slots, and both filters.
    for (const bool maximum : { false, true })
    {
        for (const float filterType : { 0.0f, 1.0f })
        {
            Harness h;
            // Only Float parameters move to the chosen end; the other kinds keep their defaults.
            for (int i = 0; i < numParameters; ++i)
            {
                const auto& spec = parameterSpecs[static_cast<size_t>(i)];
                if (spec.kind == ParamKind::Float)
                    setParam(*h.processor, spec.id, maximum ? spec.maxValue : spec.minValue);
            }
            // These are applied after the sweep, so they override it.
            const std::pair<const char*, float> settings[] = {
                { "resonance", 1.0f },
                { "drive", 1.0f },
                { "unison", 7.0f },
                { "polyphony", 16.0f },
                { "filterType", filterType },
                { "noiseLevel", 1.0f },
                { "svMode", 2.0f },
                { "outputGain", 2.0f },
                { "ampS", 1.0f },
                { "ampA", 0.001f },
                { "mod1Source", 2.0f },
                { "mod1Dest", 1.0f },
            };
            for (const auto& [id, value] : settings)
                setParam(*h.processor, id, value);
            juce::MidiBuffer midi;
            // Sixteen note-ons seven semitones apart, from note 20 up to 125, one per sample at
            // samples 0 to 15.
            for (int v = 0; v < 16; ++v)
                midi.addEvent(juce::MidiMessage::noteOn(1, 20 + v * 7, 1.0f), v);
            const auto out = h.render(24000, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                {
                    const float x = out.getSample(c, i);
                    // ASSERT stops at the first bad sample instead of reporting thousands.
                    ASSERT_TRUE(std::isfinite(x)) << "sample " << i;
                    ASSERT_LE(std::abs(x), 1.99f);
                }
            // Sustain 1 and no note-offs, so every voice must still be sounding at the end.
            EXPECT_EQ(h.processor->getEngine().countActiveVoices(), 16);
        }
    }
}
