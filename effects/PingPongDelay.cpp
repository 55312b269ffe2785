#include "PingPongDelay.h"

namespace corvane
{

void PingPongDelay::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = static_cast<size_t>(std::floor(sampleRate * 4.0)) + 1;
    lineLeft.assign(length, 0.0f);
    lineRight.assign(length, 0.0f);
    cachedHighCutHz = cachedLowCutHz = -1.0f;
    cachedDelaySeconds = -1.0f; // the line length may have changed
    reset();
}

void PingPongDelay::reset() noexcept
{
    std::fill(lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill(lineRight.begin(), lineRight.end(), 0.0f);
    highCut = Float4{};
    lowCut = Float4{};
    writeIndex = 0;
    quiet.reset(lineLeft.size());
}

} // namespace corvane
