/*
 * Finishes each block: the optional held tanh with noise, one smoothed gain, the ±1.99 limit and
 * the mono average into the scope ring, whose position is loaded once and stored once per block.
 */
#include "OutputStage.h"

#include "dsp/Xorshift.h"

namespace corvane
{

void OutputStage::prepare(double sampleRate, float outputGain) noexcept
{
    gainSmoother.reset(sampleRate, 0.01);
    gainSmoother.setCurrentAndTargetValue(outputGain);
    holdLeft = 0.0f;
    holdRight = 0.0f;
}

void OutputStage::process(float* left, float* right, int numSamples, float outputGain, bool vintage) noexcept
{
    gainSmoother.setTargetValue(outputGain);
    // skip advances the ramp by the whole block and returns its end value, so one gain covers
    // every sample of the block.
    const float gain = gainSmoother.skip(numSamples);
    uint32_t position = scopePosition.load(std::memory_order_relaxed);
    for (int n = 0; n < numSamples; ++n)
    {
        float l = left[n];
        float r = right[n];
        if (vintage)
        {
            const uint32_t bits = xorshift32(noiseState);
            const float noise = (static_cast<float>(bits) * 4.656612873077393e-10f - 1.0f) * 0.001f;
            // The tanh runs on even samples only and is held for the odd one after it; n restarts
            // at 0 each block, so each block's first sample is taken fresh.
            if ((n & 1) == 0)
            {
                holdLeft = std::tanh(1.08f * l);
                holdRight = std::tanh(1.08f * r);
            }
            l = noise + holdLeft;
            r = noise + holdRight;
        }
        l *= gain;
        r *= gain;
        l = limitOutputSample(l);
        r = limitOutputSample(r);
        left[n] = l;
        right[n] = r;
        scope[position & (scope.size() - 1)].store(0.5f * (l + r), std::memory_order_relaxed);
        ++position;
    }
    scopePosition.store(position, std::memory_order_relaxed);
}

} // namespace corvane
