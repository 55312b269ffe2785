#include "processor/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace corvane;

namespace
{
struct Stage
{
    Stage(float gain = 1.0f) { stage.prepare(48000.0, gain); }

    /** Runs a block of the given samples (both channels alike). */
    std::vector<float> run(std::vector<float> samples, float gain = 1.0f, bool vintage = false)
    {
        auto right = samples;
        stage.process(samples.data(), right.data(), static_cast<int>(samples.size()), gain, vintage);
        return samples;
    }

    ScopeBuffer scope{};
    std::atomic<uint32_t> position{ 0 };
    OutputStage stage{ scope, position };
};
} // namespace

TEST(OutputStage, OneGainPerBlockOnItsTenMillisecondRamp)
{
    Stage s(0.8f);
    // 0.8 to 1.6 over 480 steps: a block of 64 is multiplied by the value after 64 steps.
    const auto first = s.run(std::vector<float>(64, 0.5f), 1.6f);
    const auto second = s.run(std::vector<float>(64, 0.5f), 1.6f);
    for (float x : first)
        EXPECT_NEAR(x, 0.5f * (0.8f + 64.0f * 0.8f / 480.0f), 1e-6f);
    for (float x : second)
        EXPECT_NEAR(x, 0.5f * (0.8f + 128.0f * 0.8f / 480.0f), 1e-6f);
}

TEST(OutputStage, LimitsEverySampleAfterTheGainAndSilencesNonFiniteOnes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float in, gain, out;
    } cases[] = {
        { 0.0f, 1.0f, 0.0f },   { 1.5f, 1.0f, 1.5f },     { 2.5f, 1.0f, 1.99f },   { -7.0f, 1.0f, -1.99f },
        { 1.99f, 1.0f, 1.99f }, { -1.99f, 1.0f, -1.99f }, { nan, 1.0f, 0.0f },     { inf, 1.0f, 0.0f },
        { -inf, 1.0f, 0.0f },   { 5.0f, 2.0f, 1.99f },    { -5.0f, 2.0f, -1.99f }, { 0.25f, 2.0f, 0.5f },
        { 1.0f, 2.0f, 1.99f },  { nan, 2.0f, 0.0f },      { inf, 2.0f, 0.0f },     { -inf, 2.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Stage s(c.gain);
        EXPECT_EQ(s.run({ c.in }, c.gain), std::vector<float>{ c.out }) << c.in << " x " << c.gain;
    }
}

TEST(OutputStage, VintageHoldsEachEvenSampleSaturatesAndAddsQuietNoise)
{
    Stage s;
    const auto out = s.run({ 0.2f, -0.9f, 0.9f, 0.7f, 5.0f, 0.0f }, 1.0f, true);
    // Odd samples repeat the even sample before them, each with its own noise
    // of at most 0.001.
    for (size_t k = 0; k < out.size(); k += 2)
        EXPECT_NEAR(out[k + 1], out[k], 0.002f) << k;
    EXPECT_NE(out[0], out[1]);
    // Saturation as a listener hears it: a quiet sample comes out nearly as it
    // went in, a loud one compressed (louder, but by less), and nothing passes
    // full scale however loud.
    EXPECT_NEAR(out[0] / 0.2f, 1.0f, 0.1f);
    EXPECT_GT(out[2], out[0]);
    EXPECT_LT(out[2] / 0.9f, 0.9f * (out[0] / 0.2f));
    EXPECT_GT(out[4], out[2]);
    EXPECT_LT(out[4], 1.002f);
    const auto silence = s.run(std::vector<float>(256, 0.0f), 1.0f, true);
    float peak = 0.0f;
    for (float x : silence)
        peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.0f);
    EXPECT_LE(peak, 0.001f);
}

TEST(OutputStage, ScopeRingTakesTheMonoSumOfTheOutput)
{
    Stage s;
    s.position.store(1020); // the ring wraps
    const auto out = s.run({ 0.1f, 0.2f, 0.3f, 3.0f, -0.4f, 0.5f }, 1.0f);
    EXPECT_EQ(s.position.load(), 1026u);
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(s.scope[(1020 + k) & 1023].load(), out[k]) << k; // both channels alike: the mean is the sample
    EXPECT_FLOAT_EQ(s.scope[1023].load(), 1.99f);
}
