/*
 * Tests the processor's per-block work through a Harness that renders blocks and Internals
 * accessors that read its private state. The areas covered are host tempo, the cutoff and output
 * gain smoothers, vintage noise, the mono scope ring, zero-length blocks and MIDI note handling.
 * Each test starts from a fresh Harness and checks state only after h.run has rendered a block.
 */
#include "support/Internals.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;
using namespace corvane::test;

TEST(BlockLoop, HostTempoIsLimitedAndKeptWhenMissing)
{
    Harness h;
    // With no play head set, the tempo starts at 120 BPM.
    EXPECT_FLOAT_EQ(Internals::currentBpm(*h.processor), 120.0f);

    // The cases run in order, and each one starts from the tempo the previous one left. A missing
    // tempo keeps 120, 10 is raised to 20, 500 is cut to 300 and 87.5 passes as is, so the later
    // missing and NaN tempos both keep 87.5.
    const std::pair<std::optional<double>, float> cases[] = {
        { std::nullopt, 120.0f }, { 10.0, 20.0f },
        { 500.0, 300.0f },        { 87.5, 87.5f },
        { std::nullopt, 87.5f },  { std::numeric_limits<double>::quiet_NaN(), 87.5f }, // a broken tempo keeps the last good one
    };
    for (const auto& [tempo, expected] : cases)
    {
        TempoPlayHead head(tempo);
        h.processor->setPlayHead(&head);
        h.run(32);
        EXPECT_FLOAT_EQ(Internals::currentBpm(*h.processor), expected);
    }
    h.processor->setPlayHead(nullptr); // no play head: the tempo stays
    h.run(32);
    EXPECT_FLOAT_EQ(Internals::currentBpm(*h.processor), 87.5f);
}

TEST(BlockLoop, CutoffSmootherMovesEverySixteenSamples)
{
    Harness h;
    setParam(*h.processor, "cutoff", 1000.0f);
    // A 100-sample block moves it at 0, 16, ..., 96: 112 of the 720 steps of 15 ms at 48 kHz.
    h.run(100);
    // The glide is geometric from the default 4000 Hz toward 1000 Hz over 720 steps (15 ms at 48
    // kHz). Seven moves of 16 steps give 112 steps, so the value is 4000 * 0.25^(112/720), about
    // 3224 Hz.
    const float expected = 4000.0f * std::pow(1000.0f / 4000.0f, 112.0f / 720.0f);
    EXPECT_NEAR(Internals::cutoffSmootherValue(*h.processor), expected, expected * 1e-4f);
    // 1100 samples in total exceed the 720-step glide, so the smoother sits on its target.
    h.run(1000);
    EXPECT_NEAR(Internals::cutoffSmootherValue(*h.processor), 1000.0f, 1e-2f);

    // The Warmth law reduces the target, not the stored parameter.
    setParam(*h.processor, "warmth", 1.0f);
    h.run(2000);
    // Warmth 1 scales the smoother's target by 0.45, giving 450 Hz. 2000 samples cover a whole new
    // glide.
    EXPECT_NEAR(Internals::cutoffSmootherValue(*h.processor), 1000.0f * 0.45f, 1e-2f);
}

TEST(BlockLoop, VintageNoiseIsBoundedSharedAndFresh)
{
    Harness h;
    setParam(*h.processor, "vintage", 1.0f);
    setParam(*h.processor, "outputGain", 1.0f);
    // Without this the gain would glide from its default of 0.8, mixing the glide into the peak
    // measurement.
    h.processor->prepareToPlay(48000.0, 512); // gain smoother starts at 1.0
    const auto& out = h.run(512);
    float peak = 0.0f;
    int changes = 0;
    for (int i = 0; i < 512; ++i)
    {
        // Equal channels show that one noise value is shared by both sides.
        EXPECT_EQ(out.getSample(0, i), out.getSample(1, i));
        peak = std::max(peak, std::abs(out.getSample(0, i)));
        if (i > 0 && out.getSample(0, i) != out.getSample(0, i - 1))
            ++changes;
    }
    // With gain 1 the noise peaks between 0.0005 and 0.001. Halving the gain keeps it under
    // 0.0005, so the gain is applied after the noise.
    EXPECT_LE(peak, 0.001f);
    EXPECT_GT(peak, 0.0005f);
    EXPECT_GT(changes, 500); // fresh noise on every sample, odd ones included

    setParam(*h.processor, "outputGain", 0.5f);
    h.processor->prepareToPlay(48000.0, 512);
    const auto& quieter = h.run(512);
    EXPECT_LE(quieter.getMagnitude(0, 512), 0.0005f);
}

TEST(BlockLoop, ScopeRingHoldsTheNewestMonoOutput)
{
    Harness h;
    setParam(*h.processor, "vintage", 1.0f);
    const uint32_t start = h.processor->getScopeWritePosition();
    for (int length : { 1, 100, 1024, 1500 })
    {
        const uint32_t before = h.processor->getScopeWritePosition();
        const auto& out = h.run(length);
        ASSERT_EQ(h.processor->getScopeWritePosition(), before + static_cast<uint32_t>(length));
        // The ring has 1024 slots. For the 1500-sample block, before is 1125, and (1125 + 1499) &
        // 1023 = 576.
        const uint32_t newest = (before + static_cast<uint32_t>(length) - 1) & 1023;
        EXPECT_FLOAT_EQ(h.processor->getScopeBuffer()[newest].load(),
                        0.5f * (out.getSample(0, length - 1) + out.getSample(1, length - 1)));
    }
    // The write position is an unmasked counter, so it totals every sample written: 2625.
    EXPECT_EQ(h.processor->getScopeWritePosition() - start, 1u + 100u + 1024u + 1500u);
}

TEST(BlockLoop, ZeroSampleBlockChangesNothing)
{
    Harness h;
    setParam(*h.processor, "outputGain", 1.6f);
    setParam(*h.processor, "cutoff", 500.0f);
    TempoPlayHead head(90.0);
    h.processor->setPlayHead(&head);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, 1.0f), 0);
    // A zero-length block reads neither the tempo, the parameters nor the MIDI, so every value
    // below keeps its default.
    h.run(0, midi);
    EXPECT_EQ(h.processor->getScopeWritePosition(), 0u);
    EXPECT_FLOAT_EQ(Internals::currentBpm(*h.processor), 120.0f);
    EXPECT_FLOAT_EQ(Internals::outputGain(Internals::outputStage(*h.processor)), 0.8f);
    EXPECT_FLOAT_EQ(Internals::cutoffSmootherValue(*h.processor), 4000.0f);
    EXPECT_FALSE(Internals::isHeld(Internals::arpeggiator(*h.processor), 64));
}

TEST(BlockLoop, MidiNotesAndAllNotesOffOnAnyChannel)
{
    for (const int controller : { 120, 123 })
    {
        Harness h;
        juce::MidiBuffer midi;
        // The channel does not matter. Velocity 127 maps to 1.0 and velocity 64 to 64/127.
        midi.addEvent(juce::MidiMessage::noteOn(3, 60, static_cast<juce::uint8>(127)), 5);
        midi.addEvent(juce::MidiMessage::noteOn(9, 72, static_cast<juce::uint8>(64)), 6);
        // A note-on with velocity 0 counts as a note-off, so note 73 is never held.
        midi.addEvent(juce::MidiMessage::noteOn(9, 73, static_cast<juce::uint8>(0)), 7); // a note-off
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 8);                // sustain: ignored
        midi.addEvent(juce::MidiMessage::pitchWheel(1, 0), 9);
        h.run(64, midi);
        EXPECT_TRUE(Internals::isHeld(Internals::arpeggiator(*h.processor), 60));
        EXPECT_TRUE(Internals::isHeld(Internals::arpeggiator(*h.processor), 72));
        EXPECT_FALSE(Internals::isHeld(Internals::arpeggiator(*h.processor), 73));
        EXPECT_FLOAT_EQ(Internals::velocityOf(Internals::arpeggiator(*h.processor), 60), 1.0f);
        EXPECT_FLOAT_EQ(Internals::velocityOf(Internals::arpeggiator(*h.processor), 72), 64.0f / 127.0f);

        juce::MidiBuffer off;
        // Either controller 120 or 123, even on channel 16, clears every held note and resets the
        // last note to -1.
        off.addEvent(juce::MidiMessage::controllerEvent(16, controller, 0), 10);
        h.run(64, off);
        EXPECT_FALSE(Internals::isHeld(Internals::arpeggiator(*h.processor), 60)) << controller;
        EXPECT_FALSE(Internals::isHeld(Internals::arpeggiator(*h.processor), 72)) << controller;
        EXPECT_EQ(Internals::lastNote(Internals::arpeggiator(*h.processor)), -1);
    }
}

// The output gain's glide ends 10 ms after a change, the cutoff's 15 ms after
// (how the gain steps once per block is the output stage's own test),
// at every rate: each lands on its target within the block (gain) or the
// 16-sample step (cutoff) that holds that moment, and not before.
TEST(BlockLoop, SmoothersEndTheirGlidesOnTime)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Harness h(rate);
        setParam(*h.processor, "outputGain", 1.6f);
        setParam(*h.processor, "cutoff", 1000.0f);
        const float cutoff = getParam(*h.processor, "cutoff"); // 1000, as the parameter stores it
        int gainEnd = -1, cutoffEnd = -1;
        // Steps 16 samples at a time for up to 20 ms. It records the first sample count at which
        // each smoother equals its target exactly, and stops once both are found.
        for (int rendered = 16; rendered <= static_cast<int>(rate * 0.02) && (gainEnd < 0 || cutoffEnd < 0); rendered += 16)
        {
            h.run(16);
            if (gainEnd < 0 && Internals::outputGain(Internals::outputStage(*h.processor)) == 1.6f)
                gainEnd = rendered;
            if (cutoffEnd < 0 && Internals::cutoffSmootherValue(*h.processor) == cutoff)
                cutoffEnd = rendered;
        }
        // At 44100 Hz the gain must end in [441, 457), that is, at 448.
        EXPECT_GE(gainEnd, static_cast<int>(rate * 0.01)) << rate;
        EXPECT_LT(gainEnd, static_cast<int>(rate * 0.01) + 16) << rate;
        // Cutoff moves land every 16 samples. At 44100 Hz, 661.5 truncates to 661, so the end must
        // lie in [646, 677).
        EXPECT_GE(cutoffEnd, static_cast<int>(rate * 0.015) - 15) << rate; // each move covers 16 steps
        EXPECT_LT(cutoffEnd, static_cast<int>(rate * 0.015) + 16) << rate;
    }
}
