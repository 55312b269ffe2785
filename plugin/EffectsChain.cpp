// The effects after the voice loop: phaser, ping-pong delay, pre-delayed reverb
// and its mix, then the two-times oversampled tanh. Every stage is causal and
// keeps its own state, so they run over short chunks in turn: the phaser and
// the delay sample by sample, the reverb over the chunk, then the reverb mix
// and the saturation sample by sample. The chorus runs per sample inside the
// voice loop (PluginProcessor.cpp).

#include "PluginProcessor.h"

using namespace corvane;

namespace
{
constexpr int phaserMixIndex = 56, delayMixIndex = 57, delayFeedbackIndex = 58, delayDivisionIndex = 59;
constexpr int delayLowIndex = 60, delayHighIndex = 61, reverbMixIndex = 62, reverbSizeIndex = 63;
constexpr int reverbDampIndex = 64, reverbPreDelayIndex = 65, reverbWidthIndex = 66, spaceIndex = 70, widthIndex = 72;
constexpr int chunkLength = 64;

float clamp01(float x) noexcept { return juce::jlimit(0.0f, 1.0f, x); }
} // namespace

// Also built for AVX2 (three-operand vector instructions); the loader picks the variant.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void CorvaneAudioProcessor::processEffectsAfterLoop(juce::AudioBuffer<float>& buffer, int numSamples)
{
    phaser.setMix(rawValue(phaserMixIndex));

    juce::Reverb::Parameters settings;
    settings.roomSize = clamp01(rawValue(reverbSizeIndex) + 0.2f * rawValue(spaceIndex));
    settings.damping = clamp01(rawValue(reverbDampIndex));
    settings.wetLevel = 1.0f;
    settings.dryLevel = 0.0f;
    settings.width = clamp01(rawValue(reverbWidthIndex) + 0.2f * rawValue(widthIndex));
    settings.freezeMode = 0.0f;
    reverb.setParameters(settings);
    reverb.setPreDelayMs(rawValue(reverbPreDelayIndex));

    const float delaySeconds =
        60.0f / currentBpm * syncDivisionBeats[static_cast<size_t>(syncDivisionIndex(rawValue(delayDivisionIndex)))];

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    // The phaser's LFO and the oversampler's flush of tiny states go by blocks of
    // at most the size given to prepareToPlay; a longer host block is taken in pieces.
    const int piece = std::max(1, maxBlockSize);
    for (int start = 0; start < numSamples; start += piece)
    {
        const int end = std::min(numSamples, start + piece);
        phaser.beginBlock(end - start);
        for (int from = start; from < end; from += chunkLength)
        {
            const int to = std::min(end, from + chunkLength);
            float dryLeft[chunkLength], dryRight[chunkLength];
            for (int n = from; n < to; ++n)
            {
                phaser.processSample(left[n], right[n]);
                const float space = rawValue(spaceIndex);
                delay.processSample(left + n, right + n, delaySeconds, rawValue(delayFeedbackIndex),
                                    clamp01(rawValue(delayMixIndex) + 0.2f * space), rawValue(delayLowIndex),
                                    rawValue(delayHighIndex));
                dryLeft[n - from] = left[n];
                dryRight[n - from] = right[n];
            }
            reverb.processBlock(left + from, right + from, to - from);
            for (int n = from; n < to; ++n)
            {
                const float q = clamp01(rawValue(reverbMixIndex) + 0.4f * rawValue(spaceIndex));
                float l = (1.0f - q) * dryLeft[n - from] + q * left[n];
                float r = (1.0f - q) * dryRight[n - from] + q * right[n];
                oversampling.processSample(l, r);
                left[n] = l;
                right[n] = r;
            }
        }
        oversampling.endBlock();
    }
}
