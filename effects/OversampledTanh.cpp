#include "OversampledTanh.h"

#include "engine/FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace corvane
{

void OversampledTanh::Filter::design(float transitionWidth, float stopbandDB)
{
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod(transitionWidth, stopbandDB);
    // One list, direct branch first, split in two as JUCE's stage splits it.
    std::vector<float> all;
    for (int i = 0; i < structure.directPath.size(); ++i)
        all.push_back(structure.directPath.getObjectPointer(i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i) // the first delayed element is the delay itself
        all.push_back(structure.delayedPath.getObjectPointer(i)->coefficients[0]);
    const auto split = static_cast<std::ptrdiff_t>(all.size() - all.size() / 2);
    const std::vector<float> direct(all.begin(), all.begin() + split), delayed(all.begin() + split, all.end());
    directStages = static_cast<int>(direct.size());
    delayedStages = static_cast<int>(delayed.size());
    const size_t steps = std::min(std::max(direct.size(), delayed.size()), static_cast<size_t>(maxSteps));
    jassert(std::max(direct.size(), delayed.size()) <= static_cast<size_t>(maxSteps));
    directStages = std::min(directStages, maxSteps);
    delayedStages = std::min(delayedStages, maxSteps);
    for (size_t j = 0; j < steps; ++j)
    {
        const float d = j < direct.size() ? direct[j] : 0.0f;
        const float e = j < delayed.size() ? delayed[j] : 0.0f;
        coefficients[j] = Vec{ d, d, e, e };
    }
}

inline OversampledTanh::Vec OversampledTanh::Filter::run(Vec x) noexcept
{
    // The designs in use have 4 + 3 stages (up) and 3 + 3 (down); with the counts known
    // the steps unroll into straight code.
    if (directStages == 4 && delayedStages == 3)
        return runSteps<4, 3>(x);
    if (directStages == 3 && delayedStages == 3)
        return runSteps<3, 3>(x);
    return runSteps<0, 0>(x);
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
    // JUCE's maximum-quality first stage: transition widths 0.1 x 0.5 (up) and 0.12 x 0.5
    // (down), stop bands at -90 dB and -75 dB.
    up.design(0.10f * 0.5f, -90.0f);
    down.design(0.12f * 0.5f, -75.0f);
}

int OversampledTanh::getNumStages(bool isUp, bool delayed) const noexcept
{
    const Filter& filter = isUp ? up : down;
    return delayed ? filter.delayedStages : filter.directStages;
}

void OversampledTanh::reset() noexcept
{
    for (auto* filter : { &up, &down })
        for (auto& s : filter->state)
            s = Vec{};
    delayLeft = delayRight = 0.0f;
}

template <bool Saturate> void OversampledTanh::processOne(float& left, float& right) noexcept
{
    // Up: lanes 0, 1 give the even samples at the raised rate, lanes 2, 3 the odd ones.
    Vec x = up.run(Vec{ left, right, left, right });
    if constexpr (Saturate)
        x = tanhLanes(x);
    // Down: the even samples through the direct branch, the odd ones through the delayed one.
    const Vec y = down.run(x);
    left = (delayLeft + y[0]) * 0.5f;
    right = (delayRight + y[1]) * 0.5f;
    delayLeft = y[2];
    delayRight = y[3];
}

// Also built for AVX2 (three-operand vector instructions); the loader picks the variant.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void OversampledTanh::processSample(float& left, float& right) noexcept
{
    processOne<true>(left, right);
}

void OversampledTanh::processSampleLinear(float& left, float& right) noexcept { processOne<false>(left, right); }

void OversampledTanh::endBlock() noexcept
{
    for (auto* filter : { &up, &down })
        for (auto& s : filter->state)
            for (int lane = 0; lane < 4; ++lane)
                if (!(s[lane] < -1.0e-8f || s[lane] > 1.0e-8f))
                    s[lane] = 0.0f;
}

bool OversampledTanh::isSilent() const noexcept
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
    for (int i = 0; i < numSamples; ++i)
        processSample(left[i], right[i]);
    endBlock();
}

} // namespace corvane
