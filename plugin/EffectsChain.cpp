// The effects after the voice loop: phaser, ping-pong delay, pre-delayed reverb
// and its mix, then the two-times oversampled tanh. Every stage is causal and
// keeps its own state, so they run over short chunks in turn: the phaser and
// the delay sample by sample, the reverb over the chunk, then the reverb mix
// and the saturation sample by sample. The chorus runs per sample inside the
// voice loop (PluginProcessor.cpp). Once every stage has come to rest (all its
// lines and filters exactly 0), a silent block skips the arithmetic: the result
// would be exactly the silence that came in.

#include "PluginProcessor.h"

using namespace corvane;

namespace
{
constexpr int phaserMixIndex = 56, delayMixIndex = 57, delayFeedbackIndex = 58, delayDivisionIndex = 59;
constexpr int delayLowIndex = 60, delayHighIndex = 61, reverbMixIndex = 62, reverbSizeIndex = 63;
constexpr int reverbDampIndex = 64, reverbPreDelayIndex = 65, reverbWidthIndex = 66, spaceIndex = 70, widthIndex = 72;
constexpr int chunkLength = 64;

float clamp01(float x) noexcept { return juce::jlimit(0.0f, 1.0f, x); }

/** True when every sample of both channels is 0 (either sign). */
bool isSilent(const float* left, const float* right, int numSamples) noexcept
{
    const auto n = static_cast<size_t>(numSamples);
    return allZero(left, n) && allZero(right, n);
}
} // namespace

void CorvaneAudioProcessor::setEffectSettings() noexcept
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
}

// Also built for AVX2 (three-operand vector instructions); the loader picks the variant.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void CorvaneAudioProcessor::processEffectsAfterLoop(juce::AudioBuffer<float>& buffer, int numSamples)
{
    setEffectSettings();

    const float delaySeconds =
        60.0f / currentBpm * syncDivisionBeats[static_cast<size_t>(syncDivisionIndex(rawValue(delayDivisionIndex)))];

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);

    // A stage fed silence while it holds only zeros would give exactly 0 and keep
    // its zeros; it is skipped, and only its LFO, smoothing and write positions
    // move on. Stages rest in order: the delay only behind a resting phaser, the
    // reverb only behind a resting delay (its tail, once sounded, never quite
    // reaches 0); the saturation rests wherever its input is silent.
    const bool silentInput = effectsMayRest && isSilent(left, right, numSamples);
    const bool phaserRests = silentInput && phaser.isSilent();
    const bool delayRests = phaserRests && delay.isSilent();
    const bool reverbRests = delayRests && reverbAtRest;

    // The phaser's LFO and the oversampler's flush of tiny states go by blocks of
    // at most the size given to prepareToPlay; a longer host block is taken in pieces.
    const int piece = std::max(1, maxBlockSize);
    bool saturationRests = true;
    for (int start = 0; start < numSamples; start += piece)
    {
        const int end = std::min(numSamples, start + piece);
        if (phaserRests)
            phaser.skipSilence(end - start);
        else
            phaser.beginBlock(end - start);
        for (int from = start; from < end; from += chunkLength)
        {
            const int to = std::min(end, from + chunkLength);
            float dryLeft[chunkLength], dryRight[chunkLength];
            if (!delayRests)
                for (int n = from; n < to; ++n)
                {
                    if (!phaserRests)
                        phaser.processSample(left[n], right[n]);
                    const float space = rawValue(spaceIndex);
                    delay.processSample(left + n, right + n, delaySeconds, rawValue(delayFeedbackIndex),
                                        clamp01(rawValue(delayMixIndex) + 0.2f * space), rawValue(delayLowIndex),
                                        rawValue(delayHighIndex));
                }
            std::copy(left + from, left + to, dryLeft);
            std::copy(right + from, right + to, dryRight);
            if (!reverbRests)
                reverb.processBlock(left + from, right + from, to - from);
            for (int n = from; n < to; ++n)
            {
                const float q = clamp01(rawValue(reverbMixIndex) + 0.4f * rawValue(spaceIndex));
                left[n] = (1.0f - q) * dryLeft[n - from] + q * left[n];
                right[n] = (1.0f - q) * dryRight[n - from] + q * right[n];
            }
            const bool skipSaturation =
                effectsMayRest && isSilent(left + from, right + from, to - from) && oversampling.isSilent();
            saturationRests = saturationRests && skipSaturation;
            if (!skipSaturation)
                for (int n = from; n < to; ++n)
                    oversampling.processSample(left[n], right[n]);
        }
        oversampling.endBlock();
    }
    if (delayRests)
        delay.skipSilence(numSamples);
    else
        delay.endBlock();
    if (reverbRests)
        reverb.skipSilence(numSamples);
    // The reverb was fed silence: see whether it has come to rest (this reads its
    // lines, up to the first that holds anything).
    else
        reverbAtRest = delayRests && reverb.isSilent();

    restingStages = (phaserRests ? restingPhaser : 0) | (delayRests ? restingDelay : 0) | (reverbRests ? restingReverb : 0) |
                    (saturationRests ? restingSaturation : 0);
}
