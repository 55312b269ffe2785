#include "StereoChorus.h"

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
    smooth = Float4{};
    dc = Float4{};
    writeIndex = 0;
    quiet.reset(length);
    phase = 0.0f;
    increment = static_cast<float>(1.382300767579509 / sampleRate);
}

} // namespace corvane
