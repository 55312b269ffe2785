/*
 * Sizes the lines from the sample rate, then clears them and the band-pass states.
 */
#include "PingPongDelay.h"

namespace corvane
{

void PingPongDelay::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    // One extra sample because echoes are held to N-1 samples, so at 48 kHz the 192001-sample line
    // still allows the full 4 s.
    const auto length = static_cast<size_t>(std::floor(sampleRate * 4.0)) + 1;
    line.setSize(length);
    cachedHighCutHz = cachedLowCutHz = -1.0f;
    cachedDelaySeconds = -1.0f; // the line length may have changed
    reset();
}

void PingPongDelay::reset() noexcept
{
    line.clear();
    highCut = Float4{};
    lowCut = Float4{};
}

} // namespace corvane
