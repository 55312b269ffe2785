#include "OversampledTanh.h"

#include "dsp/TargetClones.h"

#include "OversamplerDesign.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvane
{

template <size_t Direct, size_t Delayed>
void OversampledTanh::Filter::setCoefficients(const std::array<float, Direct>& direct,
                                              const std::array<float, Delayed>& delayed) noexcept
{
    static_assert(Direct <= maxSteps && Delayed <= maxSteps);
    directStages = static_cast<int>(Direct);
    delayedStages = static_cast<int>(Delayed);
    for (size_t j = 0; j < std::max(Direct, Delayed); ++j)
    {
        const float d = j < Direct ? direct[j] : 0.0f;
        const float e = j < Delayed ? delayed[j] : 0.0f;
        coefficients[j] = Vec{ d, d, e, e };
    }
}

template <int Direct, int Delayed> inline OversampledTanh::Vec OversampledTanh::Filter::runSteps(Vec x) noexcept
{
    const int direct = Direct > 0 ? Direct : directStages;
    const int delayed = Direct > 0 ? Delayed : delayedStages;
    const int shared = std::min(direct, delayed);
    const int steps = std::max(direct, delayed);
    for (int j = 0; j < shared; ++j)
    {
        const Vec alpha = coefficients[j];
        const Vec out = alpha * x + state[j];
        state[j] = x - alpha * out;
        x = out;
    }
    // One branch has more stages: the other's lanes pass through unchanged.
    const bool directLonger = direct > delayed;
    for (int j = shared; j < steps; ++j)
    {
        const Vec alpha = coefficients[j];
        const Vec out = alpha * x + state[j];
        state[j] = x - alpha * out;
        x = directLonger ? Vec{ out[0], out[1], x[2], x[3] } : Vec{ x[0], x[1], out[2], out[3] };
    }
    return x;
}

OversampledTanh::OversampledTanh()
{
    up.setCoefficients(oversampler::upDirect, oversampler::upDelayed);
    down.setCoefficients(oversampler::downDirect, oversampler::downDelayed);
}

void OversampledTanh::reset() noexcept
{
    for (auto* filter : { &up, &down })
        for (auto& s : filter->state)
            s = Vec{};
    delayLeft = delayRight = 0.0f;
}

// Up over the stretch (lanes 0, 1 give the even samples at the raised rate, lanes
// 2, 3 the odd ones), then the tanh over all of it, four samples to a vector lane
// group, then down (the even samples through the direct branch, the odd ones
// through the delayed one): the per-sample filters keep their order, and the
// tanh of each value is the same bits whichever lanes it sits in.
template <bool Saturate, int UpDirect, int UpDelayed, int DownDirect, int DownDelayed>
[[gnu::always_inline]] inline void OversampledTanh::processStretch(float* left, float* right, int numSamples) noexcept
{
    alignas(64) float raised[stretchLength * 4];
    for (int i = 0; i < numSamples; ++i)
    {
        const Vec x = up.runSteps<UpDirect, UpDelayed>(Vec{ left[i], right[i], left[i], right[i] });
        std::memcpy(raised + 4 * i, &x, sizeof x);
    }
    if constexpr (Saturate)
        tanhInPlace(raised, 4 * numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        Vec x;
        std::memcpy(&x, raised + 4 * i, sizeof x);
        const Vec y = down.runSteps<DownDirect, DownDelayed>(x);
        left[i] = (delayLeft + y[0]) * 0.5f;
        right[i] = (delayRight + y[1]) * 0.5f;
        delayLeft = y[2];
        delayRight = y[3];
    }
}

// Also built for AVX2 and AVX-512; the loader picks the variant.
CORVANE_CLONES_AVX512_AVX2
void OversampledTanh::processBlock(float* left, float* right, int numSamples) noexcept
{
    const bool designed = up.directStages == 4 && up.delayedStages == 3 && down.directStages == 3 && down.delayedStages == 3;
    for (int start = 0; start < numSamples; start += stretchLength)
    {
        const int count = std::min(stretchLength, numSamples - start);
        if (designed)
            processStretch<true, 4, 3, 3, 3>(left + start, right + start, count);
        else
            processStretch<true, 0, 0, 0, 0>(left + start, right + start, count);
    }
}

// The filters alone, without the tanh: the instance through which the filters
// are compared with JUCE's oversampler.
template void OversampledTanh::processStretch<false, 0, 0, 0, 0>(float*, float*, int) noexcept;

void OversampledTanh::prepare(double) noexcept { reset(); }

void OversampledTanh::endBlock() noexcept
{
    // A state within 1e-8 of 0 (or not a number) becomes +0, four lanes at once.
    using Mask = int __attribute__((vector_size(16)));
    for (auto* filter : { &up, &down })
        for (auto& s : filter->state)
        {
            const Mask keep = (s < -1.0e-8f) | (s > 1.0e-8f);
            s = __builtin_bit_cast(Vec, __builtin_bit_cast(Mask, s) & keep);
        }
}

bool OversampledTanh::isResting() const noexcept
{
    bool silent = isZero(delayLeft) && isZero(delayRight);
    for (const auto* filter : { &up, &down })
        for (const auto& s : filter->state)
            for (int lane = 0; lane < 4; ++lane)
                silent = silent && isZero(s[lane]);
    return silent;
}

void OversampledTanh::process(float* left, float* right, int numSamples) noexcept
{
    processBlock(left, right, numSamples);
    endBlock();
}

} // namespace corvane
