/*
 * A reference model of the effects chain that always runs every stage's arithmetic, used to check
 * the chain's resting stages sample for sample. prepare sets the stages up for a sample rate and
 * block size. processBlock cuts each call into pieces of at most that size and each piece into
 * chunks of 64. Within a chunk, chorus, phaser and delay run per sample in that order. The reverb
 * then runs wet-only on the chunk and is mixed with the saved dry samples, and the saturation
 * finishes the chunk.
 */
#pragma once

#include "processor/EffectsChain.h"

#include <algorithm>

namespace corvane::test
{

/** The effects chain's full arithmetic, never resting: every block goes
    through the chorus, the phaser and the delay sample by sample in one pass
    over chunks of 64, then the reverb, its mix and the saturation, as the
    chain does for a block with sound in it. What the chain's resting stages
    give must be these samples, bit for bit. */
class FullArithmeticChain
{
public:
    void prepare(double sampleRate, int maximumBlockSize, const EffectsBlockSettings& current)
    {
        // At least 1, so the piece loop in processBlock always advances.
        maxBlockSize = std::max(1, maximumBlockSize);
        chorus.prepare(sampleRate);
        delay.prepare(sampleRate);
        phaser.prepare(sampleRate, maxBlockSize);
        // Fixed phaser settings; only its mix follows the block settings.
        phaser.setRate(0.18f);
        phaser.setDepth(0.5f);
        phaser.setCentreFrequency(650.0f);
        phaser.setFeedback(0.2f);
        applySettings(current);
        phaser.reset();
        reverb.prepare(sampleRate);
        oversampling.prepare(sampleRate);
    }

    void processBlock(float* left, float* right, int numSamples, const EffectsBlockSettings& settings) noexcept
    {
        applySettings(settings);
        // With 200 samples and a maximum of 128: pieces 0–128 (chunks of 64 and 64) and 128–200
        // (chunks of 64 and 8).
        for (int start = 0; start < numSamples; start += maxBlockSize)
        {
            const int end = std::min(numSamples, start + maxBlockSize);
            phaser.beginBlock(end - start);
            for (int from = start; from < end; from += chunkLength)
            {
                const int to = std::min(end, from + chunkLength);
                delay.beginStretch(to - from, settings.delaySeconds);
                chorus.beginStretch(to - from);
                auto running = phaser.beginStretch();
                for (int n = from; n < to; ++n)
                {
                    chorus.processStretchSample(left + n, right + n, settings.chorusMixFraction);
                    phaser.processSample(running, left[n], right[n]);
                    delay.processStretchSample(left + n, right + n, settings.delayFeedback, settings.delayMixFraction,
                                               settings.delayLowHz, settings.delayHighHz);
                }
                phaser.endStretch(running);
                delay.endStretch();
                // The dry copies fit because a chunk never exceeds 64 samples.
                float dryLeft[chunkLength], dryRight[chunkLength];
                std::copy(left + from, left + to, dryLeft);
                std::copy(right + from, right + to, dryRight);
                reverb.processBlock(left + from, right + from, to - from);
                for (int n = from; n < to; ++n)
                {
                    // The reverb is set fully wet, so the mix happens here: q = 0.25 gives 0.75
                    // dry plus 0.25 wet.
                    const float q = settings.reverbMixFraction;
                    left[n] = (1.0f - q) * dryLeft[n - from] + q * left[n];
                    right[n] = (1.0f - q) * dryRight[n - from] + q * right[n];
                }
                oversampling.processBlock(left + from, right + from, to - from);
            }
            phaser.endBlock();
            oversampling.endBlock();
        }
        // Chorus, delay and reverb close their block once per call; phaser and saturation close
        // theirs once per piece.
        chorus.endBlock();
        delay.endBlock();
        reverb.endBlock();
    }

private:
    static constexpr int chunkLength = 64;

    void applySettings(const EffectsBlockSettings& settings) noexcept
    {
        phaser.setMix(settings.phaserMixFraction);
        juce::Reverb::Parameters reverbSettings;
        reverbSettings.roomSize = settings.reverbRoomSize;
        reverbSettings.damping = settings.reverbDamping;
        reverbSettings.wetLevel = 1.0f;
        reverbSettings.dryLevel = 0.0f;
        reverbSettings.width = settings.reverbWidth;
        reverbSettings.freezeMode = 0.0f;
        reverb.setParameters(reverbSettings);
        reverb.setPreDelayMs(settings.preDelayMs);
    }

    StereoChorus chorus;
    StereoPhaser phaser;
    PingPongDelay delay;
    PreDelayReverb reverb;
    OversampledTanh oversampling;
    int maxBlockSize = 0;
};

} // namespace corvane::test
