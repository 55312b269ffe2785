#include "StereoChorus.h"

#include <algorithm>

namespace corvane
{

void StereoChorus::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = static_cast<size_t>(std::floor(sampleRate * 0.08)) + 4;
    lineLeft.assign(length, 0.0f);
    lineRight.assign(length, 0.0f);
    sampleRateF = static_cast<float>(sampleRate);
    lengthF = static_cast<float>(length);
    increment = static_cast<float>(1.382300767579509 / sampleRate);
    reset();
}

void StereoChorus::reset() noexcept
{
    std::fill(lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill(lineRight.begin(), lineRight.end(), 0.0f);
    smooth = Float4{};
    dc = Float4{};
    writeIndex = 0;
    quiet.reset(lineLeft.size());
    phase = 0.0f;
}

} // namespace corvane
