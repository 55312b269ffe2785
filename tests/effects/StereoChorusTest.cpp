#include "effects/StereoChorus.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace corvane;

TEST(StereoChorus, MixZeroPassesTheInputExactlyWhileTheLinesFill)
{
    StereoChorus chorus;
    chorus.prepare(48000.0);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < 4800; ++i)
    {
        float l = uniform(random), r = uniform(random);
        const float inL = l, inR = r;
        chorus.processSample(&l, &r, 0.0f);
        ASSERT_EQ(l, inL);
        ASSERT_EQ(r, inR);
    }
    // The lines were written all along: at mix 1 the wet tap carries signal at once.
    float l = 0.0f, r = 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        l = r = 0.0f;
        chorus.processSample(&l, &r, 1.0f);
        peak = std::max(peak, std::abs(l));
    }
    EXPECT_GT(peak, 0.01f);
}

TEST(StereoChorus, SilenceGivesOnlyTheDitherDifferentPerChannel)
{
    StereoChorus chorus;
    chorus.prepare(44100.0);
    int differing = 0;
    float peak = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        float l = 0.0f, r = 0.0f;
        chorus.processSample(&l, &r, 1.0f);
        peak = std::max({ peak, std::abs(l), std::abs(r) });
        differing += l != r ? 1 : 0;
    }
    EXPECT_LE(peak, 0.00006f);
    EXPECT_GT(peak, 0.00005f);
    EXPECT_GT(differing, 44000);
}

// At every rate the lines hold the deepest tap: the sweep reaches 23 ms and
// not past it (a line too short would wrap to a shorter delay).
TEST(StereoChorus, TapDelaysSweepBetweenNineAndTwentyThreeMsAtEveryRate)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE(rate);
        // Impulses 0.1 s apart across a whole LFO cycle (0.22 Hz); the wet
        // response of each peaks at the tap delay, a few samples late from the
        // one-pole smoother.
        StereoChorus chorus;
        chorus.prepare(rate);
        double lowest = 1e9, highest = 0.0;
        const auto spacing = static_cast<size_t>(rate / 10.0);
        std::vector<float> outL, outR;
        for (size_t i = 0; i < static_cast<size_t>(rate * 5.0); ++i)
        {
            float l = (i % spacing == 0) ? 1.0f : 0.0f;
            float r = l;
            chorus.processSample(&l, &r, 1.0f);
            outL.push_back(l);
            outR.push_back(r);
        }
        for (const auto* out : { &outL, &outR })
        {
            for (size_t start = 0; start + spacing <= out->size(); start += spacing)
            {
                size_t best = start;
                for (size_t i = start; i < start + spacing; ++i)
                    if ((*out)[i] > (*out)[best])
                        best = i;
                const double ms = static_cast<double>(best - start) / rate * 1000.0;
                lowest = std::min(lowest, ms);
                highest = std::max(highest, ms);
            }
        }
        EXPECT_GE(lowest, 9.0);
        EXPECT_LE(highest, 23.0 + 0.1); // + the smoother's lag
        EXPECT_LT(lowest, 9.5);         // the sweep reaches both ends
        EXPECT_GT(highest, 22.5);
    }
}

TEST(StereoChorus, UnpreparedPassesThrough)
{
    StereoChorus chorus;
    float l = 0.3f, r = -0.4f;
    chorus.processSample(&l, &r, 1.0f);
    EXPECT_EQ(l, 0.3f);
    EXPECT_EQ(r, -0.4f);
}

// While the chorus is at rest, silence may take the short path. A burst, ten
// seconds of silence (long enough for the slow DC tracker to settle and be
// flushed at block ends) and another burst, with the mix moving, must give the
// same bits either way; the short path must really be taken. Denormals are
// flushed, as on the audio thread, where a filter fed silence can stall at a tiny value.
TEST(StereoChorus, SilenceAtRestGivesTheSameSamplesAsTheFullPath)
{
    const juce::ScopedNoDenormals noDenormals;
    StereoChorus full, resting;
    full.prepare(48000.0);
    resting.prepare(48000.0);
    EXPECT_TRUE(resting.isResting());
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    int shortPath = 0;
    for (int n = 0; n < 11 * 48000; ++n)
    {
        const bool sounding = n < 4800 || n >= 10 * 48000;
        float l = sounding ? uniform(random) : 0.0f, r = sounding ? uniform(random) : 0.0f;
        float l2 = l, r2 = r;
        const float mix = 0.6f + 0.3f * std::sin(0.0001f * static_cast<float>(n));
        full.processSample(&l, &r, mix);
        if (l2 == 0.0f && r2 == 0.0f && resting.isResting())
        {
            resting.skip(&l2, &r2, &mix, 1);
            ++shortPath;
        }
        else
            resting.processSample(&l2, &r2, mix);
        ASSERT_EQ(l, l2) << n;
        ASSERT_EQ(r, r2) << n;
        if (n % 512 == 511)
        {
            full.endBlock();
            resting.endBlock();
        }
    }
    EXPECT_GT(shortPath, 48000);
}

// A block works out its LFO sines together in wide vectors; every sample must
// come out as it does one at a time, whatever the block lengths.
TEST(StereoChorus, BlocksGiveTheSameSamplesAsOneSampleAtATime)
{
    StereoChorus single, blocks;
    single.prepare(48000.0);
    blocks.prepare(48000.0);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> left(48000), right(48000), mix(48000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = uniform(random);
        right[i] = uniform(random);
        mix[i] = 0.5f + 0.5f * std::sin(0.001f * static_cast<float>(i));
    }
    auto expectedLeft = left, expectedRight = right;
    for (size_t i = 0; i < left.size(); ++i)
        single.processSample(&expectedLeft[i], &expectedRight[i], mix[i]);
    const int lengths[] = { 1, 7, 64, 65, 200, 3 };
    for (int from = 0, k = 0; from < static_cast<int>(left.size()); ++k)
    {
        const int count = std::min(lengths[k % 6], static_cast<int>(left.size()) - from);
        blocks.processBlock(left.data() + from, right.data() + from, mix.data() + from, count);
        from += count;
    }
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ(left[i], expectedLeft[i]) << i;
        ASSERT_EQ(right[i], expectedRight[i]) << i;
    }
}
