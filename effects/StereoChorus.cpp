/*
 * Sizes the chorus line for a sample rate and returns the line, the filters and the LFO to their
 * start, while the noise state carries on.
 */
#include "StereoChorus.h"

#include <algorithm>

namespace corvane
{

void StereoChorus::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    // 80 ms plus four samples; at 48000 Hz, floor(3840) + 4 = 3844.
    const auto length = static_cast<size_t>(std::floor(sampleRate * 0.08)) + 4;
    line.setSize(length);
    sampleRateF = static_cast<float>(sampleRate);
    lengthF = static_cast<float>(length);
    increment = static_cast<float>(1.382300767579509 / sampleRate);
    reset();
}

void StereoChorus::reset() noexcept
{
    line.clear();
    smooth = Float4{};
    dc = Float4{};
    phase = 0.0f;
}

} // namespace corvane
