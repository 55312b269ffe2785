#include "processor/reference/FullArithmeticChain.h"
#include "support/Internals.h"
#include "support/Measure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace
{
juce::AudioBuffer<float> sine(float amplitude, int length, double hz = 1000.0, double rate = 48000.0)
{
    juce::AudioBuffer<float> b(2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto x = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
        b.setSample(0, i, x);
        b.setSample(1, i, x);
    }
    return b;
}

/** The processor's parameter values now, as a block reads them. */
ParameterValues valuesOf(const CorvaneAudioProcessor& p)
{
    ParameterValues values;
    values.read(p.getRawParameters());
    return values;
}

/** The effects after the voice loop on the first numSamples of a buffer, with the processor's settings. */
void afterLoop(CorvaneAudioProcessor& p, juce::AudioBuffer<float>& buffer, int numSamples)
{
    Internals::effects(p).processBlock(buffer.getWritePointer(0), buffer.getWritePointer(1), numSamples,
                                       makeEffectsSettings(valuesOf(p), Internals::currentBpm(p)));
}

/** Runs the post-loop effects on a buffer in blocks of 512. */
void chain(CorvaneAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        const int length = std::min(512, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 2, start, length);
        afterLoop(p, block, length);
    }
}
} // namespace

TEST(EffectsChain, SaturationIsAnOversampledTanh)
{
    for (const auto& [amplitude, expectedPeak, tolerance] :
         { std::tuple{ 1.0f, 0.7616f, 0.01f }, std::tuple{ 0.01f, 0.01f, 0.0002f } })
    {
        Harness h;
        auto buffer = sine(amplitude, 48000);
        chain(*h.processor, buffer);
        EXPECT_NEAR(buffer.getMagnitude(0, 24000, 24000), expectedPeak, tolerance) << amplitude;
        EXPECT_NEAR(buffer.getMagnitude(1, 24000, 24000), expectedPeak, tolerance) << amplitude;
    }
}

TEST(EffectsChain, SpaceAndWidthMacrosActLikeTheirTargets)
{
    // Space 1 adds 0.2 to the delay mix, 0.4 to the reverb mix and 0.2 to the room size;
    // Width 1 adds 0.2 to the reverb width. The macro route and the direct route must sound the same.
    const auto renderImpulse = [](std::initializer_list<std::pair<const char*, float>> settings)
    {
        Harness h;
        for (const auto& [id, value] : settings)
            setParam(*h.processor, id, value);
        juce::AudioBuffer<float> buffer(2, 48000);
        buffer.clear();
        buffer.setSample(0, 0, 0.8f);
        chain(*h.processor, buffer);
        return buffer;
    };
    const auto macro = renderImpulse({ { "space", 1.0f }, { "width", 1.0f }, { "reverbSize", 0.3f }, { "reverbWidth", 0.5f } });
    const auto direct = renderImpulse(
        { { "delayMix", 0.2f }, { "reverbMix", 0.4f }, { "reverbSize", 0.5f }, { "reverbWidth", 0.7f }, { "width", 0.0f } });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            ASSERT_FLOAT_EQ(macro.getSample(c, i), direct.getSample(c, i)) << c << ":" << i;
    EXPECT_GT(macro.getMagnitude(0, 12000, 100), 0.01f); // the delay is heard at 1/8 = 0.25 s

    Harness limits;
    setParam(*limits.processor, "space", 1.0f);
    setParam(*limits.processor, "reverbSize", 0.9f);
    setParam(*limits.processor, "width", 1.0f);
    juce::AudioBuffer<float> buffer(2, 16);
    buffer.clear();
    afterLoop(*limits.processor, buffer, 16);
    EXPECT_EQ(Internals::reverbParameters(Internals::reverb(Internals::effects(*limits.processor))).roomSize, 1.0f);
    EXPECT_EQ(Internals::reverbParameters(Internals::reverb(Internals::effects(*limits.processor))).width, 1.0f);
    EXPECT_EQ(Internals::reverbParameters(Internals::reverb(Internals::effects(*limits.processor))).wetLevel, 1.0f);
    EXPECT_EQ(Internals::reverbParameters(Internals::reverb(Internals::effects(*limits.processor))).dryLevel, 0.0f);

    // At the default macros the reverb width is already raised by 0.1 (then limited).
    Harness defaults;
    setParam(*defaults.processor, "reverbWidth", 0.5f);
    afterLoop(*defaults.processor, buffer, 16);
    EXPECT_FLOAT_EQ(Internals::reverbParameters(Internals::reverb(Internals::effects(*defaults.processor))).width, 0.6f);
    EXPECT_FLOAT_EQ(Internals::reverbParameters(Internals::reverb(Internals::effects(*defaults.processor))).roomSize, 0.55f);
}

TEST(EffectsChain, MixesAtZeroAddNothingWhateverTheStagesHold)
{
    // With the delay and reverb mixes at 0 their lines and tails cannot reach the
    // output: very different delay and reverb settings give the same samples.
    const auto run = [](std::initializer_list<std::pair<const char*, float>> settings)
    {
        Harness h;
        for (const auto& [id, value] : settings)
            setParam(*h.processor, id, value);
        auto buffer = sine(0.5f, 24000, 220.0);
        chain(*h.processor, buffer);
        return buffer;
    };
    const auto a = run({ { "reverbSize", 0.1f }, { "reverbDamp", 0.9f }, { "delayFeedback", 0.0f }, { "delayDivision", 0.0f } });
    const auto b = run({ { "reverbSize", 1.0f },
                         { "reverbDamp", 0.0f },
                         { "delayFeedback", 0.92f },
                         { "delayDivision", 6.0f },
                         { "reverbPreDelay", 200.0f } });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 24000; ++i)
            ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << c << ":" << i;
}

TEST(EffectsChain, DelayTimeFollowsTempoAndDivision)
{
    // Division, tempo and the first echo's time. "1/1" at 20 BPM asks for 12 s:
    // the longest echo the delay reaches is 4 s, at every rate.
    const struct
    {
        float division;
        double bpm, seconds;
    } rows[] = { { 3.0f, 120.0, 0.25 }, { 4.0f, 120.0, 0.125 }, { 2.0f, 60.0, 1.0 }, { 0.0f, 20.0, 4.0 } };
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& row : rows)
        {
            Harness h(rate);
            TempoPlayHead head(row.bpm);
            h.processor->setPlayHead(&head);
            h.run(16); // reads the tempo
            setParam(*h.processor, "delayMix", 1.0f);
            setParam(*h.processor, "delayDivision", row.division);
            setParam(*h.processor, "delayFeedback", 0.0f);
            const double expected = row.seconds * rate;
            juce::AudioBuffer<float> buffer(2, static_cast<int>(expected) + 2048);
            buffer.clear();
            buffer.setSample(0, 0, 0.5f);
            chain(*h.processor, buffer);
            int first = -1;
            for (int i = 0; i < buffer.getNumSamples() && first < 0; ++i)
                if (std::abs(buffer.getSample(0, i)) > 0.05f)
                    first = i;
            // The oversampling filters add a few samples of latency.
            EXPECT_GE(first, std::floor(expected)) << row.division << " at " << rate << " Hz";
            EXPECT_LE(first, std::ceil(expected) + 8) << row.division << " at " << rate << " Hz";
        }
}

TEST(EffectsChain, BypassFreezesTheTailsAndTheOutputStageStillRuns)
{
    // Run A: an impulse, then 20 blocks. Run B: the impulse, 10 bypassed blocks,
    // then the same 20 blocks: they must match, the tails resuming where they stood.
    const auto run = [](int bypassedBlocks)
    {
        Harness h;
        setParam(*h.processor, "delayMix", 0.5f);
        setParam(*h.processor, "reverbMix", 0.5f);
        setParam(*h.processor, "chorusMix", 0.5f);
        setParam(*h.processor, "phaserMix", 0.5f);
        juce::AudioBuffer<float> impulse(2, 512);
        impulse.clear();
        impulse.setSample(0, 0, 1.0f);
        impulse.setSample(1, 0, 1.0f);
        afterLoop(*h.processor, impulse, 512);
        setParam(*h.processor, "bypass", 1.0f);
        for (int b = 0; b < bypassedBlocks; ++b)
        {
            const auto& out = h.run(512);
            EXPECT_EQ(out.getMagnitude(0, 512), 0.0f); // silence in, effects frozen: silence out
        }
        setParam(*h.processor, "bypass", 0.0f);
        return h.render(20 * 512);
    };
    const auto straight = run(0);
    const auto paused = run(10);
    EXPECT_GT(straight.getMagnitude(0, 0, straight.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < straight.getNumSamples(); ++i)
            ASSERT_EQ(straight.getSample(c, i), paused.getSample(c, i)) << c << ":" << i;
}

TEST(EffectsChain, OutputStageComesAfterTheSaturation)
{
    // The tanh keeps the chain's output within 1; an output gain of 2 after it goes beyond.
    Harness before, after;
    const auto chain = renderLoudChord(before, false, true);
    const auto out = renderLoudChord(after, false);
    EXPECT_GT(chain.getMagnitude(0, 4800, 4800), 0.9f);
    EXPECT_LE(chain.getMagnitude(0, 0, 9600), 1.1f); // the tanh, plus the downsampling filter's overshoot
    EXPECT_GT(out.getMagnitude(0, 4800, 4800), 1.8f);
}

TEST(EffectsChain, EveryMixAtOneStaysFiniteAndSounds)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Harness h(rate, 512);
        const std::pair<const char*, float> settings[] = {
            { "chorusMix", 1.0f },      { "phaserMix", 1.0f }, { "delayMix", 1.0f },   { "reverbMix", 1.0f },
            { "delayFeedback", 0.92f }, { "space", 1.0f },     { "reverbSize", 1.0f }, { "outputGain", 2.0f },
            { "unison", 7.0f },         { "resonance", 1.0f }, { "drive", 1.0f },
        };
        for (const auto& [id, value] : settings)
            setParam(*h.processor, id, value);
        juce::MidiBuffer chord;
        for (int note : { 36, 48, 55, 60, 64, 67, 72, 76 })
            chord.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
        // Looked at before the output stage, which would silence a non-finite sample.
        const int length = static_cast<int>(rate * 2);
        const auto out = h.render(length, chord, 512, true);
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(out.getSample(c, i))) << rate << " Hz, sample " << i;
            EXPECT_GT(rms(out.getReadPointer(c), length / 2, length), 0.1) << rate << " Hz";
            // The saturation's tanh ends the chain (plus the downsampling filter's overshoot).
            EXPECT_LE(out.getMagnitude(c, 0, length), 1.02f) << rate << " Hz";
        }
    }
}

TEST(EffectsChain, BlocksLongerThanPreparedAreServedInPieces)
{
    Harness h(48000.0, 64);
    setParam(*h.processor, "phaserMix", 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    const auto& out = h.runBeforeOutputStage(1000, midi);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(std::isfinite(out.getSample(0, i)));
    EXPECT_GT(rms(out.getReadPointer(0), 500, 1000), 0.01);
}

// A stage fed silence while it holds only zeros skips its arithmetic. Fresh
// silence, a phrase, a minute of silence with parameter moves (the smoothing
// runs on while resting) and a second phrase must give the same bits as the
// full arithmetic, and the stages must really rest: all of them before any
// sound; after it the phaser, then the delay once its echoes have died away and,
// with the reverb mixed out, the saturation (the reverb's tail never quite
// reaches 0). The voices come from the processor with its effects bypassed, as
// they stand before the output stage; the chain and the full arithmetic take
// them block by block with the processor's settings.
TEST(EffectsChain, RestingStagesGiveTheSameSamplesAsTheFullArithmetic)
{
    const int second = 48000;
    Harness h;
    auto& p = *h.processor;
    setParam(p, "bypass", 1.0f);
    setParam(p, "phaserMix", 0.5f);
    setParam(p, "delayMix", 0.4f);
    setParam(p, "delayFeedback", 0.5f);
    setParam(p, "reverbMix", 0.5f);
    setParam(p, "reverbSize", 0.7f);
    setParam(p, "ampR", 0.05f);
    const auto settings = [&] { return makeEffectsSettings(valuesOf(p), Internals::currentBpm(p)); };
    EffectsChain chain;
    FullArithmeticChain full;
    chain.prepare(48000.0, 512, settings());
    full.prepare(48000.0, 512, settings());

    juce::MidiBuffer phrase;
    phrase.addEvent(juce::MidiMessage::noteOn(1, 48, 0.9f), 100);
    phrase.addEvent(juce::MidiMessage::noteOn(1, 55, 0.7f), 7000);
    phrase.addEvent(juce::MidiMessage::noteOff(1, 48), 20000);
    phrase.addEvent(juce::MidiMessage::noteOff(1, 55), 21000);
    std::vector<int> resting;
    float peak = 0.0f;
    int sample = 0;
    const auto block = [&](juce::MidiBuffer midi = {})
    {
        const auto& voices = h.runBeforeOutputStage(512, midi);
        juce::AudioBuffer<float> a(voices), b(voices);
        const auto blockSettings = settings();
        chain.processBlock(a.getWritePointer(0), a.getWritePointer(1), 512, blockSettings);
        full.processBlock(b.getWritePointer(0), b.getWritePointer(1), 512, blockSettings);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << "sample " << sample + i << " channel " << c;
                peak = std::max(peak, std::abs(a.getSample(c, i)));
            }
        resting.push_back(Internals::stagesAtRest(chain));
        sample += 512;
    };
    const auto play = [&]
    {
        for (int start = 0; start < second / 2; start += 512)
        {
            juce::MidiBuffer midi;
            for (const auto m : phrase)
                if (m.samplePosition >= start && m.samplePosition < start + 512)
                    midi.addEvent(m.getMessage(), m.samplePosition - start);
            block(midi);
            if (testing::Test::HasFatalFailure())
                return;
        }
    };
    for (int b = 0; b < 20; ++b)
        block();
    play();
    for (int b = 0; b < 60 * second / 512 && !testing::Test::HasFatalFailure(); ++b)
    {
        if (b == 4000)
            setParam(p, "reverbMix", 0.0f);
        if (b == 5000) // moves while resting
        {
            setParam(p, "reverbSize", 0.3f);
            setParam(p, "phaserMix", 0.8f);
            setParam(p, "reverbMix", 0.6f);
        }
        block();
    }
    play();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_GT(peak, 0.01f);

    const int phaser = 1, delay = 2, reverb = 4, saturation = 8;
    const int all = phaser | delay | reverb | saturation;
    EXPECT_EQ(resting[10], all) << "fresh silence";
    const auto afterPhrase = resting.begin() + 20 + second / 2 / 512;
    EXPECT_EQ(*(afterPhrase - 10), 0) << "sounding";
    EXPECT_NE(std::find(afterPhrase, afterPhrase + 4000, phaser | delay), afterPhrase + 4000)
        << "the phaser and the delay rest while the reverb rings";
    EXPECT_EQ(*(afterPhrase + 4500), all - reverb) << "and the saturation with the reverb mixed out";
}

TEST(EffectsChain, TheFirstBlockAfterPrepareSoundsAsLaterBlocks)
{
    const std::initializer_list<std::pair<const char*, float>> cases[] = {
        { { "phaserMix", 0.0f } },
        { { "phaserMix", 1.0f } },
        { { "reverbMix", 1.0f }, { "reverbPreDelay", 0.0f } },
    };
    for (const auto& settings : cases)
    {
        const auto play = [&settings](bool ranBefore)
        {
            Harness h;
            for (const auto& [id, value] : settings)
                setParam(*h.processor, id, value);
            if (ranBefore)
                h.run(512); // the effects have taken their settings
            h.processor->prepareToPlay(48000.0, 512);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
            return h.render(4800, midi);
        };
        const auto fresh = play(false);
        const auto settled = play(true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < fresh.getNumSamples(); ++i)
                ASSERT_EQ(fresh.getSample(c, i), settled.getSample(c, i))
                    << settings.begin()->first << " = " << settings.begin()->second << ", sample " << i;
    }
}
