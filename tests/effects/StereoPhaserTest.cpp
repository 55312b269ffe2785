#include "effects/StereoPhaser.h"
#include "support/Measure.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corvane;

namespace
{
/** A test signal with both tones and noise, different on the two channels. */
void fill(std::vector<float>& left, std::vector<float>& right, double rate, juce::Random& random)
{
    for (size_t i = 0; i < left.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t)) + 0.2f * (random.nextFloat() - 0.5f);
        right[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 1370.0 * t)) + 0.2f * (random.nextFloat() - 0.5f);
    }
}
} // namespace

// The same call sequence as the processor: prepare, reset and the fixed settings,
// then blocks of changing length with the mix changing between blocks.
TEST(StereoPhaser, SampleForSampleTheSameAsJucesPhaser)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        constexpr int maxBlock = 512;
        juce::dsp::Phaser<float> reference;
        StereoPhaser phaser;
        reference.prepare({ rate, maxBlock, 2 });
        phaser.prepare(rate, maxBlock);
        reference.reset();
        phaser.reset();
        reference.setRate(0.18f);
        phaser.setRate(0.18f);
        reference.setDepth(0.5f);
        phaser.setDepth(0.5f);
        reference.setCentreFrequency(650.0f);
        phaser.setCentreFrequency(650.0f);
        reference.setFeedback(0.2f);
        phaser.setFeedback(0.2f);

        const int lengths[] = { 512, 1, 7, 3, 512, 100, 2, 511, 64 };
        const float mixes[] = { 0.0f, 0.5f, 1.0f, 0.3f, 0.3f, 0.8f };
        juce::Random random(7);
        test::LargestDifference<float> worst;
        int block = 0;
        for (int total = 0; total < static_cast<int>(rate * 7.0); ++block) // beyond one LFO cycle (5.6 s)
        {
            const int length = lengths[block % 9];
            const float mix = mixes[(block / 5) % 6];
            std::vector<float> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
            fill(left, right, rate, random);
            auto expectedLeft = left, expectedRight = right;
            float* channels[] = { expectedLeft.data(), expectedRight.data() };
            juce::dsp::AudioBlock<float> audio(channels, 2, static_cast<size_t>(length));
            reference.setMix(mix);
            reference.process(juce::dsp::ProcessContextReplacing<float>(audio));
            // Ours in pieces of 13: the result does not depend on the split.
            phaser.setMix(mix);
            for (int from = 0; from < length; from += 13)
                phaser.process(left.data() + from, right.data() + from, std::min(13, length - from));
            for (size_t i = 0; i < left.size(); ++i)
            {
                worst.add(left[i], expectedLeft[i]);
                worst.add(right[i], expectedRight[i]);
            }
            total += length;
        }
        EXPECT_EQ(worst.value(), 0.0f) << rate;
    }
}
