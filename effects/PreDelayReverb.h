#pragma once

#include "ReverbCore.h"
#include "StereoDelayLine.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane
{

namespace test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

/** JUCE's reverb algorithm, fully wet, behind a short stereo pre-delay whose tap wobbles
    by +-1.5 ms at 0.17 Hz around the pre-delay time plus 2 ms. */
class PreDelayReverb
{
public:
    /** Sample rate in Hz; sizes the pre-delay lines (250 ms), clears them and the
        reverb, and ends the smoothing of the settings given so far. */
    void prepare(double newSampleRate);

    /** Clears the pre-delay lines and the reverb, restarts the wobble and ends
        the smoothing of the settings given so far. */
    void reset() noexcept;

    /** Reverb settings for the coming block (each field 0..1). */
    void setParameters(const juce::Reverb::Parameters& parameters) { reverb.setParameters(parameters); }

    /** Pre-delay time in ms, held to 0..200. */
    void setPreDelayMs(float ms) noexcept { preDelayMs = ms < 0.0f ? 0.0f : (ms > 200.0f ? 200.0f : ms); }

    /** One stereo sample in place: pre-delay, then the reverb (wet only). */
    void processSample(float* left, float* right) noexcept { processBlock(left, right, 1); }

    /** numSamples stereo samples in place: the same as processSample on each in turn. */
    void processBlock(float* left, float* right, int numSamples) noexcept
    {
        if (!line.isEmpty())
        {
            for (int start = 0; start < numSamples; start += maxStretch)
            {
                // The wobble's sines of a stretch at once, in wide vectors.
                const int count = std::min(maxStretch, numSamples - start);
                alignas(64) float sines[maxStretch];
                for (int i = 0; i < count; ++i)
                {
                    sines[i] = angle;
                    advanceWobble();
                }
                sinInPlace(sines, count);
                for (int i = start; i < start + count; ++i)
                {
                    const uint64_t k = line.positionBefore(line.writePosition(), tapFor(sines[i - start]));
                    const float inL = left[i];
                    const float inR = right[i];
                    left[i] = line.leftAt(k);
                    right[i] = line.rightAt(k);
                    line.push(inL, inR);
                }
            }
        }
        reverb.processStereo(left, right, numSamples);
    }

    /** True when the pre-delay lines and the reverb hold only zeros (this reads
        every reverb line): silence in then gives silence out. */
    bool isResting() const noexcept { return line.holdsSilence() && reverb.isResting(); }

    /** What processBlock does for numSamples samples of silence while isResting():
        the write position, the wobble and the reverb's smoothing move on; the samples stay 0. */
    void skip(int numSamples) noexcept
    {
        if (!line.isEmpty())
        {
            line.skip(numSamples);
            for (int i = 0; i < numSamples; ++i)
                advanceWobble();
        }
        reverb.skip(numSamples);
    }

    /** Call at the end of each block (the reverb keeps no tiny states to flush). */
    void endBlock() noexcept {}

private:
    friend struct test::Internals;

    static constexpr int maxStretch = 64; // samples whose wobble is worked out in one go

    /** The tap in whole samples (1 .. N-2) for the wobble's sine. */
    uint64_t tapFor(float wobbleSine) const noexcept
    {
        const uint64_t n = line.size();
        const float tapMs = wobbleSine * 1.5f + preDelayMs + 2.0f;
        const double wanted = static_cast<double>(tapMs * 0.001f) * sampleRate;
        // A signed conversion (one instruction) gives the same whole part for these lengths.
        uint64_t d = wanted >= 1.0 ? static_cast<uint64_t>(static_cast<int64_t>(wanted)) : 1;
        if (d > n - 2)
            d = n - 2;
        return d;
    }

    void advanceWobble() noexcept
    {
        angle += increment;
        if (angle > 6.2831855f)
            angle -= 6.2831855f;
    }

    ReverbCore reverb;
    StereoDelayLine line; // the pre-delay
    double sampleRate = 44100.0;
    float preDelayMs = 20.0f;
    float angle = 0.0f;
    float increment = static_cast<float>(1.0681415022205298 / 44100.0);
};

} // namespace corvane
