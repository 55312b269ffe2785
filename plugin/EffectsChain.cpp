// The effects after the voice loop: phaser, then per sample the ping-pong delay,
// the pre-delayed reverb and its mix, then the two-times oversampled tanh.
// The chorus runs per sample inside the voice loop (PluginProcessor.cpp).

#include "PluginProcessor.h"

using namespace corvane;

namespace
{
constexpr int phaserMixIndex = 56, delayMixIndex = 57, delayFeedbackIndex = 58, delayDivisionIndex = 59;
constexpr int delayLowIndex = 60, delayHighIndex = 61, reverbMixIndex = 62, reverbSizeIndex = 63;
constexpr int reverbDampIndex = 64, reverbPreDelayIndex = 65, reverbWidthIndex = 66, spaceIndex = 70, widthIndex = 72;

float clamp01(float x) noexcept { return juce::jlimit(0.0f, 1.0f, x); }
} // namespace

void CorvaneAudioProcessor::processEffectsAfterLoop(juce::AudioBuffer<float>& buffer, int numSamples)
{
    // The phaser and the oversampler hold buffers for the block size given to
    // prepareToPlay; a host that sends a longer block is served in pieces.
    const auto inPieces = [&](auto&& process)
    {
        for (int start = 0; start < numSamples; start += maxBlockSize)
        {
            const int length = std::min(maxBlockSize, numSamples - start);
            juce::dsp::AudioBlock<float> block(buffer.getArrayOfWritePointers(), 2, static_cast<size_t>(start),
                                               static_cast<size_t>(length));
            process(block);
        }
    };

    phaser.setMix(rawValue(phaserMixIndex));
    inPieces([this](juce::dsp::AudioBlock<float>& block) { phaser.process(juce::dsp::ProcessContextReplacing<float>(block)); });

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
    for (int n = 0; n < numSamples; ++n)
    {
        const float space = rawValue(spaceIndex);
        delay.processSample(left + n, right + n, delaySeconds, rawValue(delayFeedbackIndex),
                            clamp01(rawValue(delayMixIndex) + 0.2f * space), rawValue(delayLowIndex), rawValue(delayHighIndex));
        const float dryL = left[n];
        const float dryR = right[n];
        reverb.processSample(left + n, right + n);
        const float q = clamp01(rawValue(reverbMixIndex) + 0.4f * space);
        left[n] = (1.0f - q) * dryL + q * left[n];
        right[n] = (1.0f - q) * dryR + q * right[n];
    }

    inPieces(
        [this](juce::dsp::AudioBlock<float>& block)
        {
            auto up = oversampling.processSamplesUp(block);
            for (size_t c = 0; c < up.getNumChannels(); ++c)
            {
                float* x = up.getChannelPointer(c);
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    x[i] = std::tanh(x[i]);
            }
            oversampling.processSamplesDown(block);
        });
}
