#pragma once

#include "model/ScopeBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace corvane
{

namespace test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

constexpr float outputLimit = 1.99f;

/** Hard output limit to +-1.99. A non-finite sample (NaN would pass a plain
    clamp) comes out as silence, whatever went wrong upstream. */
inline float limitOutputSample(float x) noexcept
{
    if (!std::isfinite(x))
        return 0.0f;
    return x < -outputLimit ? -outputLimit : (x > outputLimit ? outputLimit : x);
}

/** The last stage of every block, in this order: the optional Vintage
    treatment (a sample-and-hold tanh at half the rate plus a little noise),
    the output gain (one smoothed value per block), the limit to +-1.99 and the
    copy of the mono sum into the scope ring. */
class OutputStage
{
public:
    /** The scope ring and its write position (samples written so far, wrapping). */
    OutputStage(ScopeBuffer& scopeBuffer, std::atomic<uint32_t>& scopeWritePosition) noexcept
        : scope(scopeBuffer), scopePosition(scopeWritePosition)
    {
    }

    /** Sample rate in Hz; the gain starts at outputGain (0..2, linear) without a glide. */
    void prepare(double sampleRate, float outputGain) noexcept;

    /** In place on numSamples of both channels. outputGain: the target, 0..2
        linear, reached over 10 ms; vintage: the Vintage switch. */
    void process(float* left, float* right, int numSamples, float outputGain, bool vintage) noexcept;

private:
    friend struct test::Internals;

    ScopeBuffer& scope;
    std::atomic<uint32_t>& scopePosition;
    juce::SmoothedValue<float> gainSmoother;
    uint32_t noiseState = 0x54C317A1u;
    float holdLeft = 0.0f;
    float holdRight = 0.0f;
};

} // namespace corvane
