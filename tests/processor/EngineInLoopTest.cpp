#include "support/Measure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using namespace corvane::test;

TEST(EngineInLoop, NoteStartsOnItsSample)
{
    Harness h;
    setParam(*h.processor, "ampA", 0.001f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 37);
    const auto& out = h.run(64, midi);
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
    EXPECT_FALSE(Internals::isHeld(Internals::arpeggiator(*both.processor), 60));
    EXPECT_FALSE(Internals::voice(Internals::engine(*both.processor), 0).isKeyHeld());
    // The note-on was not dropped: the key's velocity is the note's (a note
    // released before its first sample has nothing to sound).
    EXPECT_FLOAT_EQ(Internals::velocityOf(Internals::arpeggiator(*both.processor), 60), 1.0f);
}

TEST(EngineInLoop, LatchWithArpeggiatorOffStillReleasesTheVoice)
{
    Harness h;
    setParam(*h.processor, "arpLatch", 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 10);
    h.run(64, midi);
    EXPECT_TRUE(Internals::isHeld(Internals::arpeggiator(*h.processor), 60));
    EXPECT_FALSE(Internals::voice(Internals::engine(*h.processor), 0).isKeyHeld());
}

TEST(EngineInLoop, BypassedLoudSquareIsClampedToExactlyOneNinetyNine)
{
    Harness h;
    const auto out = renderLoudChord(h, true);
    EXPECT_EQ(out.getMagnitude(0, 0, 9600), 1.99f);
    EXPECT_EQ(out.getMagnitude(1, 0, 9600), 1.99f);
}

TEST(EngineInLoop, ExtremeParametersStayFiniteAndSound)
{
    // Every float parameter at its minimum, then at its maximum, with resonance
    // and drive at 1, 16 voices of 7 slots, and both filters; through the
    // effects and with them bypassed (the voices alone, before any stage that
    // could saturate a filter blowing up). The bounds are a few times the
    // loudest these reach (peaks of 1.0 through the effects, 3.2 without).
    for (const bool maximum : { false, true })
    {
        for (const auto& [filterType, bypass] :
             { std::pair{ 0.0f, 0.0f }, std::pair{ 1.0f, 0.0f }, std::pair{ 0.0f, 1.0f }, std::pair{ 1.0f, 1.0f } })
        {
            Harness h;
            for (int i = 0; i < numParameters; ++i)
            {
                const auto& spec = parameterSpecs[static_cast<size_t>(i)];
                if (spec.kind == ParamKind::Float)
                    setParam(*h.processor, spec.id, maximum ? spec.maxValue : spec.minValue);
            }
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
                { "bypass", bypass },
                { "mod1Source", 2.0f },
                { "mod1Dest", 1.0f },
            };
            for (const auto& [id, value] : settings)
                setParam(*h.processor, id, value);
            juce::MidiBuffer midi;
            for (int v = 0; v < 16; ++v)
                midi.addEvent(juce::MidiMessage::noteOn(1, 20 + v * 7, 1.0f), v);
            // Looked at before the output stage, which would silence a non-finite sample.
            const auto out = h.render(24000, midi, 512, true);
            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE(std::isfinite(out.getSample(c, i))) << "sample " << i;
                // Quiet at the maximum, whose attack takes 10 s, but there.
                const double level = rms(out.getReadPointer(c), 12000, 24000);
                EXPECT_GT(level, 1e-4) << (maximum ? "maximum" : "minimum") << ", filter " << filterType << ", bypass " << bypass;
                EXPECT_LT(out.getMagnitude(c, 0, out.getNumSamples()), bypass > 0.5f ? 10.0f : 3.0f)
                    << (maximum ? "maximum" : "minimum") << ", filter " << filterType << ", bypass " << bypass;
            }
            EXPECT_EQ(Internals::engine(*h.processor).countActiveVoices(), 16);
        }
    }
}

// A key pressed again while its note sounds, then let go once: what each voice
// mode and the arpeggiator make of it, and that nothing is left sounding.
TEST(EngineInLoop, TheSameKeyTwiceThenOneRelease)
{
    const struct
    {
        const char* label;
        float voiceMode;
        bool arpOn, latch;
        int keyedVoices; // voices holding the key after the second press
        bool restarts;   // the second press starts the sound again from silence
        bool heldAfter;  // the key is still in the arpeggiator's list after the release
    } cases[] = {
        { "Poly: a second voice on the same note", 0.0f, false, false, 2, false, false },
        { "Mono: voice 0 starts again", 1.0f, false, false, 1, true, false },
        { "Legato: voice 0 goes on", 2.0f, false, false, 1, false, false },
        { "Unison: voice 0 starts again", 3.0f, false, false, 1, true, false },
        { "arpeggiator: the key once in the list", 0.0f, true, false, 1, false, false },
        { "arpeggiator, latched: the key stays", 0.0f, true, true, 1, false, true },
    };
    for (const auto& c : cases)
    {
        Harness h;
        const std::pair<const char*, float> settings[] = {
            { "voiceMode", c.voiceMode },
            { "arpOn", c.arpOn ? 1.0f : 0.0f },
            { "arpLatch", c.latch ? 1.0f : 0.0f },
            { "step0", 1.0f }, // the arpeggiator's first note lasts its whole step
            { "osc1Wave", 3.0f },
            { "osc2Level", 0.0f },
            { "subLevel", 0.0f },
            { "drift", 0.0f },
            { "ampA", 0.05f },
            { "ampS", 1.0f },
            { "ampR", 0.01f },
            { "bypass", 1.0f },
        };
        for (const auto& [id, value] : settings)
            setParam(*h.processor, id, value);
        const auto& engine = Internals::engine(*h.processor);
        const auto keyed = [&]
        {
            int count = 0;
            for (int v = 0; v < SynthEngine::numVoices; ++v)
                count += Internals::voice(engine, v).isKeyHeld() && Internals::voice(engine, v).getNote() == 69 ? 1 : 0;
            return count;
        };
        const auto at = [](const juce::MidiMessage& message)
        {
            juce::MidiBuffer midi;
            midi.addEvent(message, 0);
            return midi;
        };

        const auto first = h.render(4800, at(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(127))));
        const auto second = h.render(120, at(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(64))));
        EXPECT_EQ(keyed(), c.keyedVoices) << c.label;
        EXPECT_FLOAT_EQ(Internals::velocityOf(Internals::arpeggiator(*h.processor), 69), 64.0f / 127.0f) << c.label;
        const float before = first.getMagnitude(0, 4800 - 480, 480);
        const float after = second.getMagnitude(0, 0, 120);
        if (c.restarts)
        {
            EXPECT_LT(after, 0.1f * before) << c.label;
        }
        else
        {
            EXPECT_GT(after, 0.3f * before) << c.label; // Legato takes the new, lower velocity at once
        }

        h.render(4800); // past the arpeggiator's next step
        h.render(48000, at(juce::MidiMessage::noteOff(1, 69)));
        EXPECT_EQ(Internals::isHeld(Internals::arpeggiator(*h.processor), 69), c.heldAfter) << c.label;
        if (!c.heldAfter)
        {
            EXPECT_EQ(keyed(), 0) << c.label;
        }
        const auto tail = h.render(12000);
        if (c.heldAfter)
        {
            EXPECT_GT(tail.getMagnitude(0, 0, 12000), 0.01f) << c.label << ": the latched key goes on";
        }
        else
        {
            EXPECT_EQ(tail.getMagnitude(0, 0, 12000), 0.0f) << c.label << ": a note is left sounding";
            EXPECT_EQ(engine.countActiveVoices(), 0) << c.label;
        }
    }
}

// The engine's own defaults (what the engine tests start from) are the voice
// settings of the default patch: the parameter table's defaults with the
// macros at their defaults, as the block loop builds them.
TEST(EngineInLoop, EngineDefaultsAreTheDefaultPatchsVoice)
{
    ParameterValues table;
    for (size_t i = 0; i < table.values.size(); ++i)
        table.values[i] = parameterSpecs[i].defaultValue;
    const EngineParams built = makeEngineParams(table);
    const EngineParams engine;

    const auto same = [](const char* field, auto a, auto b) { EXPECT_EQ(a, b) << field; };
#define CORVANE_SAME(field) same(#field, engine.field, built.field)
    CORVANE_SAME(osc1Level);
    CORVANE_SAME(osc2Level);
    CORVANE_SAME(subLevel);
    CORVANE_SAME(noiseLevel);
    CORVANE_SAME(osc1Wave);
    CORVANE_SAME(osc2Wave);
    CORVANE_SAME(subWave);
    CORVANE_SAME(subOctave);
    CORVANE_SAME(noiseType);
    CORVANE_SAME(osc2Semitones);
    CORVANE_SAME(osc2Cents);
    CORVANE_SAME(pulseWidth);
    CORVANE_SAME(unison);
    CORVANE_SAME(filterType);
    CORVANE_SAME(svMode);
    CORVANE_SAME(voiceMode);
    CORVANE_SAME(polyphony);
    CORVANE_SAME(detuneCents);
    CORVANE_SAME(spread);
    CORVANE_SAME(cutoffHz);
    CORVANE_SAME(resonance);
    CORVANE_SAME(drive);
    CORVANE_SAME(keytrack);
    CORVANE_SAME(filterEnvAmount);
    CORVANE_SAME(ampAttackSeconds);
    CORVANE_SAME(ampDecaySeconds);
    CORVANE_SAME(ampSustainLevel);
    CORVANE_SAME(ampReleaseSeconds);
    CORVANE_SAME(filterAttackSeconds);
    CORVANE_SAME(filterDecaySeconds);
    CORVANE_SAME(filterSustainLevel);
    CORVANE_SAME(filterReleaseSeconds);
    CORVANE_SAME(lfo1Rate);
    CORVANE_SAME(lfo1Depth);
    CORVANE_SAME(lfo2Rate);
    CORVANE_SAME(lfo2Depth);
    CORVANE_SAME(lfo1Sync);
    CORVANE_SAME(lfo2Sync);
    for (int slot = 0; slot < 4; ++slot)
    {
        CORVANE_SAME(modSource[slot]);
        CORVANE_SAME(modDest[slot]);
        CORVANE_SAME(modAmount[slot]);
    }
    CORVANE_SAME(driftVibratoCents);
    CORVANE_SAME(vintage);
#undef CORVANE_SAME
    static_assert(sizeof(EngineParams) == 204, "a field was added to EngineParams: compare it here too");
}
