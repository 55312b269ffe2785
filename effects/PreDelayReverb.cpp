#include "PreDelayReverb.h"

#include <algorithm>

namespace corvane
{

void PreDelayReverb::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = static_cast<size_t>(std::floor(sampleRate * 0.25)) + 8;
    lineLeft.assign(length, 0.0f);
    lineRight.assign(length, 0.0f);
    increment = static_cast<float>(1.0681415022205298 / sampleRate);
    reverb.setSampleRate(sampleRate);
    reset();
}

void PreDelayReverb::reset() noexcept
{
    std::fill(lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill(lineRight.begin(), lineRight.end(), 0.0f);
    writeIndex = 0;
    quiet.reset(lineLeft.size());
    angle = 0.0f;
    reverb.reset();
}

} // namespace corvane
