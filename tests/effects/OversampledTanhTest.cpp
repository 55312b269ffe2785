/*
 * Tests the two-times oversampled tanh stage against JUCE's polyphase IIR oversampler built around
 * a per-sample shaper. Stage and reference are fed the same continuous signal in blocks of
 * changing length. With an identity shaper the stage's filters must match bit for bit, and with
 * tanh to within rounding. Other tests check the peak of a full-scale sine and that the stored
 * coefficients equal what JUCE's half-band designer gives.
 */
#include "effects/OversampledTanh.h"
#include "effects/OversamplerDesign.h"
#include "support/Internals.h"
#include "support/Measure.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvane;
using corvane::test::Internals;

namespace
{
/** JUCE's two-times polyphase IIR oversampler at maximum quality around a per-sample shaper. */
struct Reference
{
    // One stage of two-times oversampling, maximum quality, without integer latency. The stage
    // under test is compared to this configuration.
    juce::dsp::Oversampling<float> oversampling{ 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
    // 512 is the largest block length the tests pass in.
    Reference() { oversampling.initProcessing(512); }

    template <typename Shape> void process(std::vector<float>& left, std::vector<float>& right, Shape shape)
    {
        float* channels[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block(channels, 2, left.size());
        auto upBlock = oversampling.processSamplesUp(block);
        for (size_t c = 0; c < upBlock.getNumChannels(); ++c)
            for (size_t i = 0; i < upBlock.getNumSamples(); ++i)
                upBlock.getChannelPointer(c)[i] = shape(upBlock.getChannelPointer(c)[i]);
        oversampling.processSamplesDown(block);
    }
};

void fill(std::vector<float>& left, std::vector<float>& right, int offset, float amplitude)
{
    for (size_t i = 0; i < left.size(); ++i)
    {
        const double n = static_cast<double>(offset) + static_cast<double>(i);
        // The offset keeps both signals continuous across blocks, so a block boundary is no jump
        // in the input. Left mixes a slow sine with a fast one at 0.9 radians per sample, and
        // right is a very slow sine.
        left[i] = amplitude * static_cast<float>(std::sin(0.031 * n) + 0.3 * std::sin(0.9 * n));
        right[i] = amplitude * static_cast<float>(std::sin(0.007 * n));
    }
}
} // namespace

// The filters alone are JUCE's, bit for bit, across blocks of changing length
// (the flush of tiny states happens at each block's end in both); with the tanh
// between them the two differ only by the tanh's rounding.
TEST(OversampledTanh, MatchesJucesOversamplerAroundTheTanh)
{
    for (const bool saturate : { false, true })
    {
        Reference reference;
        OversampledTanh stage;
        const int lengths[] = { 512, 1, 37, 200, 2, 512 };
        test::LargestDifference<float> worst;
        int offset = 0;
        for (int block = 0; block < 60; ++block)
        {
            const int length = lengths[block % 6];
            std::vector<float> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
            // Loud enough to saturate, then a decaying tail that reaches the flush threshold.
            fill(left, right, offset, block < 40 ? 2.0f : std::pow(0.01f, static_cast<float>(block - 39)));
            auto expectedLeft = left, expectedRight = right;
            if (saturate)
            {
                reference.process(expectedLeft, expectedRight, [](float x) { return std::tanh(x); });
                stage.process(left.data(), right.data(), length);
            }
            else
            {
                reference.process(expectedLeft, expectedRight, [](float x) { return x; });
                for (size_t i = 0; i < left.size(); ++i)
                    Internals::processLinear(stage, left[i], right[i]);
                stage.endBlock();
            }
            for (size_t i = 0; i < left.size(); ++i)
            {
                worst.add(left[i], expectedLeft[i]);
                worst.add(right[i], expectedRight[i]);
            }
            offset += length;
        }
        if (saturate)
            EXPECT_LT(worst.value(), 2e-6f);
        else
            EXPECT_EQ(worst.value(), 0.0f);
    }
}

TEST(OversampledTanh, PeakOfAFullScaleSineBecomesTanhOfOne)
{
    OversampledTanh stage;
    std::vector<float> left(48000), right(48000);
    // 100 Hz at 48 kHz is 480 samples a cycle, with peaks at full scale 1.0.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = static_cast<float>(std::sin(2.0 * M_PI * 100.0 * static_cast<double>(i) / 48000.0));
    stage.process(left.data(), right.data(), static_cast<int>(left.size()));
    float peak = 0.0f;
    // The first half second is skipped so that only the settled output counts.
    for (size_t i = 24000; i < left.size(); ++i)
        peak = std::max(peak, std::abs(left[i]));
    EXPECT_NEAR(peak, std::tanh(1.0f), 0.01f);
}

// The stored coefficients are the ones JUCE's designer gives for the
// maximum-quality two-times oversampler, split into its two branches.
TEST(OversampledTanh, StoredFiltersAreJucesDesign)
{
    const auto branches = [](float transitionWidth, float stopbandDB)
    {
        const auto structure =
            juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod(transitionWidth, stopbandDB);
        std::vector<float> all;
        for (int i = 0; i < structure.directPath.size(); ++i)
            all.push_back(structure.directPath.getObjectPointer(i)->coefficients[0]);
        // The first delayed element is skipped. The first coefficient of every other element goes
        // into one list, direct path first.
        for (int i = 1; i < structure.delayedPath.size(); ++i) // the first delayed element is the delay itself
            all.push_back(structure.delayedPath.getObjectPointer(i)->coefficients[0]);
        // The first half takes the extra element when the count is odd: five coefficients split as
        // 3 and 2.
        const auto split = static_cast<std::ptrdiff_t>(all.size() - all.size() / 2);
        return std::pair{ std::vector<float>(all.begin(), all.begin() + split),
                          std::vector<float>(all.begin() + split, all.end()) };
    };
    // The widths are halved before being passed to the designer. Up uses 0.05 and -90 dB, and down
    // uses 0.06 and -75 dB.
    const auto [upDirect, upDelayed] = branches(0.10f * 0.5f, -90.0f);
    const auto [downDirect, downDelayed] = branches(0.12f * 0.5f, -75.0f);
    const auto same = [](const std::vector<float>& designed, const auto& stored)
    { return designed == std::vector<float>(stored.begin(), stored.end()); };
    EXPECT_TRUE(same(upDirect, oversampler::upDirect));
    EXPECT_TRUE(same(upDelayed, oversampler::upDelayed));
    EXPECT_TRUE(same(downDirect, oversampler::downDirect));
    EXPECT_TRUE(same(downDelayed, oversampler::downDelayed));
}
