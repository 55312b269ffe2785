#include "PreDelayReverb.h"

namespace corvane
{

void PreDelayReverb::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = static_cast<size_t>(std::floor(sampleRate * 0.25)) + 8;
    lineLeft.assign(length, 0.0f);
    lineRight.assign(length, 0.0f);
    writeIndex = 0;
    quiet.reset(length);
    angle = 0.0f;
    increment = static_cast<float>(1.0681415022205298 / sampleRate);
    reverb.setSampleRate(sampleRate);
    reverb.reset();
}

} // namespace corvane
