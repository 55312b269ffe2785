#include "effects/PreDelayReverb.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace corvane;
using corvane::test::Internals;

namespace
{
/** Output of a plain juce::Reverb (fully wet) for an impulse placed at sample `at`. */
std::vector<float> plainReverb(double rate, int at, int length, bool prepared)
{
    juce::Reverb reverb;
    if (prepared)
    {
        reverb.setSampleRate(rate);
        reverb.reset();
    }
    juce::Reverb::Parameters p;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    reverb.setParameters(p);
    std::vector<float> out;
    for (int i = 0; i < length; ++i)
    {
        float l = i == at ? 1.0f : 0.0f, r = 0.0f;
        reverb.processStereo(&l, &r, 1);
        out.push_back(l);
    }
    return out;
}

std::vector<float> preDelayed(PreDelayReverb& stage, int length)
{
    juce::Reverb::Parameters p;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    stage.setParameters(p);
    std::vector<float> out;
    for (int i = 0; i < length; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
        stage.processSample(&l, &r);
        out.push_back(l);
    }
    return out;
}
} // namespace

TEST(PreDelayReverb, FirstTapIsTwoMsPlusThePreDelayThenWobbles)
{
    const double rate = 48000.0;
    for (const float preDelayMs : { 0.0f, 20.0f, 200.0f })
    {
        PreDelayReverb stage;
        stage.prepare(rate);
        stage.setPreDelayMs(preDelayMs);
        EXPECT_EQ(Internals::preDelayTap(stage), static_cast<uint64_t>((preDelayMs + 2.0f) * 48.0f)) << preDelayMs;
        // A quarter of the 0.17 Hz cycle later the tap is 1.5 ms longer, three quarters later 1.5 ms shorter.
        uint64_t longest = 0, shortest = ~uint64_t{ 0 };
        for (int i = 0; i < static_cast<int>(rate / 0.17); ++i)
        {
            longest = std::max(longest, Internals::preDelayTap(stage));
            shortest = std::min(shortest, Internals::preDelayTap(stage));
            float l = 0.0f, r = 0.0f;
            stage.processSample(&l, &r);
        }
        EXPECT_NEAR(static_cast<double>(longest), (preDelayMs + 3.5) * 48.0, 1.0) << preDelayMs;
        EXPECT_NEAR(static_cast<double>(shortest), (preDelayMs + 0.5) * 48.0, 1.0) << preDelayMs;
    }

    // End to end: the stage's output is the reverb of the input delayed by the tap.
    PreDelayReverb stage;
    stage.prepare(rate);
    stage.setPreDelayMs(0.0f);
    EXPECT_EQ(preDelayed(stage, 4000), plainReverb(rate, 96, 4000, true));

    PreDelayReverb limits;
    limits.setPreDelayMs(500.0f);
    EXPECT_EQ(Internals::preDelayMs(limits), 200.0f);
    limits.setPreDelayMs(-3.0f);
    EXPECT_EQ(Internals::preDelayMs(limits), 0.0f);
}

TEST(PreDelayReverb, TheLongestPreDelayIsReachedAtEveryRate)
{
    // The reverb's first sound after an impulse, 200 ms later than without a
    // pre-delay (its tap wobbles up to 1.5 ms longer while the impulse travels).
    const auto onset = [](double rate, float preDelayMs)
    {
        PreDelayReverb stage;
        stage.prepare(rate);
        stage.setPreDelayMs(preDelayMs);
        juce::Reverb::Parameters p;
        p.wetLevel = 1.0f;
        p.dryLevel = 0.0f;
        stage.setParameters(p);
        const int settled = static_cast<int>(rate * 0.1); // the reverb's dry level glides to 0 first
        for (int i = 0; i < settled + static_cast<int>(rate * 0.3); ++i)
        {
            float l = i == settled ? 1.0f : 0.0f, r = 0.0f;
            stage.processSample(&l, &r);
            if (i >= settled && std::abs(l) > 1e-6f)
                return static_cast<double>(i - settled) / rate * 1000.0;
        }
        return -1.0;
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const double later = onset(rate, 200.0f) - onset(rate, 0.0f);
        EXPECT_GE(later, 199.9) << rate << " Hz";
        EXPECT_LE(later, 201.6) << rate << " Hz";
    }
}

TEST(PreDelayReverb, UnpreparedSkipsThePreDelayButStillReverberates)
{
    PreDelayReverb stage;
    EXPECT_EQ(preDelayed(stage, 6000), plainReverb(44100.0, 0, 6000, false));
}

TEST(ReverbCore, SampleForSampleTheSameAsJucesReverb)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        juce::Reverb theirs;
        corvane::ReverbCore ours;
        theirs.setSampleRate(rate);
        ours.setSampleRate(rate);
        juce::Random random(42);
        const int lengths[] = { 256, 1, 63, 700, 5 };
        for (int block = 0; block < 200; ++block)
        {
            juce::Reverb::Parameters p;
            p.roomSize = random.nextFloat();
            p.damping = random.nextFloat();
            p.wetLevel = 1.0f;
            p.dryLevel = block % 3 == 0 ? 0.0f : random.nextFloat();
            p.width = random.nextFloat();
            p.freezeMode = block % 50 == 49 ? 1.0f : 0.0f;
            theirs.setParameters(p);
            ours.setParameters(p);
            // Ours takes the block in one call (in chunks inside), JUCE's sample by sample.
            const int length = lengths[block % 5];
            std::vector<float> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = block < 100 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                right[i] = block < 100 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
            }
            auto oursLeft = left, oursRight = right;
            ours.processStereo(oursLeft.data(), oursRight.data(), length);
            for (size_t i = 0; i < left.size(); ++i)
            {
                theirs.processStereo(&left[i], &right[i], 1);
                ASSERT_EQ(left[i], oursLeft[i]) << rate << " block " << block << " sample " << i;
                ASSERT_EQ(right[i], oursRight[i]) << rate << " block " << block << " sample " << i;
            }
        }
    }
}

// A block works out the wobble's sines of a stretch together and runs the
// reverb in chunks; every sample must come out as it does one at a time,
// whatever the block lengths, also while the pre-delay moves.
TEST(PreDelayReverb, BlocksGiveTheSameSamplesAsOneSampleAtATime)
{
    PreDelayReverb single, blocks;
    single.prepare(48000.0);
    blocks.prepare(48000.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    int length = 1;
    for (int from = 0, block = 0; from < 96000; from += length, length = length * 7 % 151 + 1, ++block)
    {
        const float preDelayMs = block % 40 < 20 ? 0.0f : 35.0f;
        single.setPreDelayMs(preDelayMs);
        blocks.setPreDelayMs(preDelayMs);
        std::vector<float> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = uniform(random);
            right[i] = uniform(random);
        }
        auto expectedLeft = left, expectedRight = right;
        for (size_t i = 0; i < left.size(); ++i)
            single.processSample(&expectedLeft[i], &expectedRight[i]);
        blocks.processBlock(left.data(), right.data(), length);
        ASSERT_EQ(left, expectedLeft) << from;
        ASSERT_EQ(right, expectedRight) << from;
    }
}
