/*
 * Sizes the pre-delay line and the wobble step for the sample rate, then clears the line, the
 * wobble and the reverb.
 */
#include "PreDelayReverb.h"

#include <algorithm>

namespace corvane
{

void PreDelayReverb::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = static_cast<size_t>(std::floor(sampleRate * 0.25)) + 8;
    line.setSize(length);
    // 2π × 0.17 Hz divided by the rate gives the wobble's angle step per sample.
    increment = static_cast<float>(1.0681415022205298 / sampleRate);
    reverb.setSampleRate(sampleRate);
    reset();
}

void PreDelayReverb::reset() noexcept
{
    line.clear();
    angle = 0.0f;
    reverb.reset();
}

} // namespace corvane
