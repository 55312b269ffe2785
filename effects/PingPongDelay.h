#pragma once

#include "StereoDelayLine.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvane
{

/** Tempo-synced ping-pong delay (up to 4 s): each channel's echo feeds the other
    channel's line through a band-pass and a tanh. */
class PingPongDelay
{
public:
    /** Sample rate in Hz; sizes the lines (4 s) and clears every state. */
    void prepare(double newSampleRate);

    /** Clears the lines and the filters. */
    void reset() noexcept;

    /** One stereo sample in place. delaySeconds: echo time (held to 1 .. N-1 samples);
        feedback 0..0.92; mix 0..1; lowCutHz / highCutHz: corners of the feedback band. */
    void processSample(float* left, float* right, float delaySeconds, float feedback, float mix, float lowCutHz,
                       float highCutHz) noexcept
    {
        if (line.isEmpty())
            return;
        setEchoTime(delaySeconds);
        const Float4 fed = tanhLanes(echoSample(left, right, line.writePosition(), feedback, mix, lowCutHz, highCutHz));
        line.push(fed[0], fed[1]);
    }

    /** Samples of one stretch at most. */
    static constexpr int maxStretch = 64;

    /** Starts a stretch of numSamples samples at this echo time (as processSample);
        then call processStretchSample for each of them in order and endStretch:
        the same as processSample on each. */
    void beginStretch(int numSamples, float delaySeconds) noexcept
    {
        if (line.isEmpty())
            return;
        // When the stretch is at most maxStretch and the echo at least as long, no
        // sample of the stretch hears what another writes, so the tanh of what goes
        // back into the lines is taken for the whole stretch at its end, in wide
        // vectors; otherwise the stretch goes sample by sample.
        setEchoTime(delaySeconds);
        stretchLength = numSamples;
        stretchPosition = 0;
        deferred = numSamples <= maxStretch && delaySamples >= static_cast<uint64_t>(numSamples);
    }

    /** The next sample of the stretch in place; the other settings as processSample. */
    void processStretchSample(float* left, float* right, float feedback, float mix, float lowCutHz, float highCutHz) noexcept
    {
        if (!deferred)
        {
            processSample(left, right, cachedDelaySeconds, feedback, mix, lowCutHz, highCutHz);
            return;
        }
        const uint64_t w = line.positionAhead(static_cast<uint64_t>(stretchPosition));
        const Float4 fed = echoSample(left, right, w, feedback, mix, lowCutHz, highCutHz);
        pending[2 * stretchPosition] = fed[0];
        pending[2 * stretchPosition + 1] = fed[1];
        ++stretchPosition;
    }

    /** Ends the stretch: what goes back into the lines is written. */
    void endStretch() noexcept
    {
        if (!deferred)
            return;
        deferred = false;
        tanhInPlace(pending, 2 * stretchLength);
        for (int i = 0; i < stretchLength; ++i)
            line.push(pending[2 * i], pending[2 * i + 1]);
    }

    /** Call at the end of each block: lets the filters of a silent delay reach 0. */
    void endBlock() noexcept
    {
        highCut = flushTiny(highCut);
        lowCut = flushTiny(lowCut);
    }

    /** True when the lines are empty and the filters at 0: silence in then gives
        silence out and changes nothing but the write position. */
    bool isResting() const noexcept { return line.holdsSilence() && isZeroPair(highCut) && isZeroPair(lowCut); }

    /** What processSample does for numSamples samples of silence while isResting():
        the write position moves on; the samples stay 0. */
    void skip(int numSamples) noexcept { line.skip(numSamples); }

private:
    /** One stereo sample in place, written at line position w: reads the echo,
        runs it through the feedback band and mixes it into the output; returns
        what goes back into the lines before its tanh (lane 0 the left line's,
        lane 1 the right's). */
    Float4 echoSample(float* left, float* right, uint64_t w, float feedback, float mix, float lowCutHz, float highCutHz) noexcept
    {
        const float inL = *left;
        const float inR = *right;
        const uint64_t k = line.positionBefore(w, delaySamples);
        const float yL = line.leftAt(k);
        const float yR = line.rightAt(k);

        setCorners(lowCutHz, highCutHz);
        // Both channels side by side: lane 0 the right echo's filters, lane 1 the left's.
        const Float4 echo{ yR, yL, 0.0f, 0.0f };
        highCut = highCut + (echo - highCut) * (1.0f - aHigh);
        lowCut = lowCut + (highCut - lowCut) * (1.0f - aLow);
        const Float4 band = highCut - lowCut;

        *left = (1.0f - mix) * inL + mix * yL;
        *right = (1.0f - mix) * inR + mix * yR;
        // Each channel's line takes the other channel's filtered echo.
        return band * feedback + Float4{ inL, inR, 0.0f, 0.0f };
    }

    /** The echo time in samples changes only with delaySeconds (once per block at most). */
    void setEchoTime(float delaySeconds) noexcept
    {
        if (!std::equal_to<float>()(delaySeconds, cachedDelaySeconds))
        {
            const uint64_t n = line.size();
            cachedDelaySeconds = delaySeconds;
            const double wanted = static_cast<double>(delaySeconds) * sampleRate;
            delaySamples = wanted >= 1.0 ? static_cast<uint64_t>(std::min(wanted, static_cast<double>(n - 1))) : 1;
        }
    }

    /** The corner coefficients change only with the corner frequencies. */
    void setCorners(float lowCutHz, float highCutHz) noexcept
    {
        if (!std::equal_to<float>()(highCutHz, cachedHighCutHz) || !std::equal_to<float>()(lowCutHz, cachedLowCutHz))
        {
            const auto srf = static_cast<float>(sampleRate);
            cachedHighCutHz = highCutHz;
            cachedLowCutHz = lowCutHz;
            aHigh = std::exp(highCutHz * -6.2831855f / srf);
            aLow = std::exp(lowCutHz * -6.2831855f / srf);
        }
    }

    StereoDelayLine line;       // each channel's line holds what the other channel's echo fed back
    Float4 highCut{}, lowCut{}; // band-pass states: lane 0 the right echo's, lane 1 the left's
    double sampleRate = 44100.0;
    float cachedHighCutHz = -1.0f, cachedLowCutHz = -1.0f;
    float aHigh = 0.0f, aLow = 0.0f;
    float cachedDelaySeconds = -1.0f;
    uint64_t delaySamples = 1;
    // The stretch under way: what goes back into the lines, before its tanh.
    alignas(64) float pending[2 * maxStretch]{};
    int stretchLength = 0, stretchPosition = 0;
    bool deferred = false;
};

} // namespace corvane
