#include "effects/PingPongDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace corvane;

namespace
{
struct Run
{
    std::vector<float> left, right;
};

Run impulseResponse(float delaySeconds, float feedback, float mix, int length, float impulse = 0.5f)
{
    PingPongDelay delay;
    delay.prepare(48000.0);
    Run out;
    for (int i = 0; i < length; ++i)
    {
        float l = i == 0 ? impulse : 0.0f, r = 0.0f;
        delay.processSample(&l, &r, delaySeconds, feedback, mix, 20.0f, 20000.0f);
        out.left.push_back(l);
        out.right.push_back(r);
    }
    return out;
}

int firstNonZero(const std::vector<float>& x, int from = 1)
{
    for (int i = from; i < static_cast<int>(x.size()); ++i)
        if (std::abs(x[static_cast<size_t>(i)]) > 1e-6f)
            return i;
    return -1;
}
} // namespace

TEST(PingPongDelay, EchoesAlternateBetweenTheChannels)
{
    const int d = 12000; // 0.25 s at 48 kHz: "1/8" at 120 BPM
    const auto out = impulseResponse(0.25f, 0.5f, 1.0f, 3 * d + 100);
    EXPECT_EQ(firstNonZero(out.left, 0), d);
    EXPECT_FLOAT_EQ(out.left[d], std::tanh(0.5f));
    EXPECT_EQ(firstNonZero(out.right, 0), 2 * d);
    float rightPeak = 0.0f;
    for (int i = 2 * d; i < 2 * d + 50; ++i)
        rightPeak = std::max(rightPeak, out.right[static_cast<size_t>(i)]);
    EXPECT_GT(rightPeak, 0.1f * std::tanh(0.5f)); // band-limited and scaled by the feedback
    EXPECT_LT(rightPeak, 0.5f * std::tanh(0.5f));
    EXPECT_EQ(firstNonZero(out.left, d + 100), 3 * d);

    // Feedback 0: one echo on its own side.
    const auto single = impulseResponse(0.25f, 0.0f, 1.0f, 3 * d + 100, 3.0f);
    EXPECT_FLOAT_EQ(single.left[d], std::tanh(3.0f)); // soft-clipped even without feedback
    EXPECT_EQ(firstNonZero(single.left, d + 1), -1);
    EXPECT_EQ(firstNonZero(single.right, 0), -1);
}

TEST(PingPongDelay, DelayIsLimitedToTheLine)
{
    const auto shortest = impulseResponse(0.0f, 0.0f, 1.0f, 10);
    EXPECT_EQ(firstNonZero(shortest.left, 0), 1);
    const auto longest = impulseResponse(12.0f, 0.0f, 1.0f, 192001 + 10);
    EXPECT_EQ(firstNonZero(longest.left, 0), 192000);
}

TEST(PingPongDelay, MixZeroPassesExactlyAndLoudFeedbackNeverRunsAway)
{
    PingPongDelay delay;
    delay.prepare(44100.0);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> loud(-10.0f, 10.0f);
    for (int i = 0; i < 44100; ++i)
    {
        float l = loud(random), r = loud(random);
        const float inL = l, inR = r;
        delay.processSample(&l, &r, 0.01f, 0.92f, 0.0f, 20.0f, 20000.0f);
        ASSERT_EQ(l, inL);
        ASSERT_EQ(r, inR);
    }
    for (int i = 0; i < 44100 * 5; ++i)
    {
        float l = loud(random), r = loud(random);
        delay.processSample(&l, &r, 0.01f, 0.92f, 1.0f, 20.0f, 20000.0f);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
        ASSERT_LE(std::abs(l), 1.0f);
        ASSERT_LE(std::abs(r), 1.0f);
    }
    // And the tail of a loud burst with full feedback dies away.
    float peak = 1.0f;
    for (int i = 0; i < 44100 * 10; ++i)
    {
        float l = 0.0f, r = 0.0f;
        delay.processSample(&l, &r, 0.01f, 0.92f, 1.0f, 20.0f, 20000.0f);
        if (i >= 44100 * 9)
            peak = i == 44100 * 9 ? std::abs(l) : std::max(peak, std::abs(l));
    }
    EXPECT_LT(peak, 1e-3f);
}

TEST(PingPongDelay, UnpreparedPassesThrough)
{
    PingPongDelay delay;
    float l = 0.3f, r = -0.4f;
    delay.processSample(&l, &r, 0.25f, 0.5f, 1.0f, 100.0f, 8000.0f);
    EXPECT_EQ(l, 0.3f);
    EXPECT_EQ(r, -0.4f);
}

// In stretches the tanh of what goes back into the lines is taken at the end,
// in wide vectors, when no sample of the stretch hears another's; with a
// shorter echo the stretch goes sample by sample. Either way every sample must
// be what processSample gives, also when the echo time and the corners move.
TEST(PingPongDelay, StretchesGiveTheSameSamplesAsOneSampleAtATime)
{
    for (const float delaySeconds : { 0.25f, 0.0004f, 0.0013f })
    {
        PingPongDelay single, stretches;
        single.prepare(48000.0);
        stretches.prepare(48000.0);
        std::mt19937 random(9);
        std::uniform_real_distribution<float> uniform(-0.8f, 0.8f);
        int length = 7;
        for (int from = 0; from < 96000; from += length, length = length % 64 + 9)
        {
            const float echo = from < 48000 ? delaySeconds : delaySeconds * 1.5f;
            const float lowHz = from < 70000 ? 100.0f : 300.0f;
            stretches.beginStretch(length, echo);
            for (int i = 0; i < length; ++i)
            {
                float l = uniform(random), r = uniform(random);
                float l2 = l, r2 = r;
                single.processSample(&l, &r, echo, 0.9f, 0.7f, lowHz, 9000.0f);
                stretches.processStretchSample(&l2, &r2, 0.9f, 0.7f, lowHz, 9000.0f);
                ASSERT_EQ(l, l2) << delaySeconds << " " << from + i;
                ASSERT_EQ(r, r2) << delaySeconds << " " << from + i;
            }
            stretches.endStretch();
        }
    }
}
