#pragma once

#include "StereoDelayLine.h"
#include "dsp/FastMath.h"
#include "dsp/Xorshift.h"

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

/** Stereo chorus: one swept tap per channel (9..23 ms, 0.22 Hz, the right tap
    2.1 rad ahead), softened, freed of DC and dithered. No feedback. */
class StereoChorus
{
public:
    /** Sample rate in Hz; sizes the lines (80 ms) and clears every state but the noise. */
    void prepare(double newSampleRate);

    /** Clears the lines and the filters and restarts the LFO; the noise carries on. */
    void reset() noexcept;

    /** One stereo sample in place; mix 0..1 (0 passes the input exactly). */
    void processSample(float* left, float* right, float mix) noexcept { processBlock(left, right, &mix, 1); }

    /** numSamples stereo samples in place, mix[i] (0..1) for sample i: the same as
        processSample on each in turn. */
    void processBlock(float* left, float* right, const float* mix, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += maxStretch)
        {
            const int count = std::min(maxStretch, numSamples - start);
            beginStretch(count);
            for (int i = start; i < start + count; ++i)
                processStretchSample(left + i, right + i, mix[i]);
        }
    }

    /** Samples of one stretch at most. */
    static constexpr int maxStretch = 64;

    /** Starts a stretch of numSamples (1..maxStretch) samples; then call
        processStretchSample for each of them in order: the same as processSample
        on each. */
    void beginStretch(int numSamples) noexcept
    {
        if (line.isEmpty())
            return;
        // The stretch's LFO sines at once, in wide vectors.
        // Both taps of sample i at 2i and 2i + 1.
        for (int i = 0; i < numSamples; ++i)
        {
            sines[2 * i] = phase;
            sines[2 * i + 1] = phase + 2.1f;
            advancePhase();
        }
        sinInPlace(sines, 2 * numSamples);
        stretchPosition = 0;
    }

    /** The next sample of the stretch in place; mix 0..1. */
    void processStretchSample(float* left, float* right, float mix) noexcept
    {
        if (line.isEmpty())
            return;
        processOne(left, right, sines[2 * stretchPosition], sines[2 * stretchPosition + 1], mix);
        ++stretchPosition;
    }

    /** Call at the end of each block: lets the filters of a silent chorus reach 0. */
    void endBlock() noexcept
    {
        smooth = flushTiny(smooth);
        dc = flushTiny(dc);
    }

    /** True when the lines are empty and the filters at 0. */
    bool isResting() const noexcept { return line.holdsSilence() && isZeroPair(smooth) && isZeroPair(dc); }

    /** Instead of processBlock for numSamples silent stereo samples (all 0) while
        isResting(): the taps, the filters and the wet signal would be exactly 0 and
        the lines stay empty, so only the dither (written out at the mix), the LFO
        and the write position move on. */
    void skip(float* left, float* right, const float* mix, int numSamples) noexcept
    {
        if (line.isEmpty())
            return;
        for (int start = 0; start < numSamples; start += maxStretch)
        {
            const int count = std::min(maxStretch, numSamples - start);
            // The dither first (one random sequence, left before right), then the mix
            // over the stretch, as finishSample does it with a wet signal of 0.
            float noiseLeft[maxStretch], noiseRight[maxStretch];
            for (int i = 0; i < count; ++i)
            {
                noiseLeft[i] = nextNoise();
                noiseRight[i] = nextNoise();
            }
            float* const l = left + start;
            float* const r = right + start;
            const float* const m = mix + start;
            for (int i = 0; i < count; ++i)
            {
                l[i] = (noiseLeft[i] * 0.00006f + 0.0f) * m[i] + (1.0f - m[i]) * l[i];
                r[i] = (noiseRight[i] * 0.00006f + 0.0f) * m[i] + (1.0f - m[i]) * r[i];
            }
            line.skip(count);
            for (int i = 0; i < count; ++i)
                advancePhase();
        }
    }

private:
    friend struct test::Internals;

    static constexpr float fullTurn = 6.2831855f;

    /** One sample, given the sines of its two taps' LFO angles (the LFO has moved on already). */
    void processOne(float* left, float* right, float sineLeft, float sineRight, float mix) noexcept
    {
        // Both channels side by side in lanes 0 (left) and 1 (right).
        const auto size = static_cast<int32_t>(line.size());
        const Float4 in{ *left, *right, 0.0f, 0.0f };
        const Float4 delay = (Float4{ sineLeft, sineRight, 0.0f, 0.0f } * 0.007f + 0.016f) * sampleRateF;
        // The line is at most 80 ms long, so positions and indices fit an int32 exactly,
        // and for a positive position truncation is the floor.
        const float base = static_cast<float>(static_cast<int32_t>(line.writePosition())) + lengthF;
        const Float4 position = base - delay;
        const Int4 whole = __builtin_convertvector(position, Int4);
        // position lies in [n - 23 ms, 2n), so "mod n" is one conditional subtraction.
        const Int4 k = whole >= size ? whole - size : whole;
        const Int4 next = k + 1 == size ? Int4{} : k + 1;
        const Float4 fraction = position - __builtin_convertvector(whole, Float4);
        const Float4 a{ line.leftAt(static_cast<uint64_t>(k[0])), line.rightAt(static_cast<uint64_t>(k[1])), 0.0f, 0.0f };
        const Float4 b{ line.leftAt(static_cast<uint64_t>(next[0])), line.rightAt(static_cast<uint64_t>(next[1])), 0.0f, 0.0f };
        const Float4 tap = a + fraction * (b - a);
        smooth = smooth + (tap - smooth) * 0.28f;
        dc = dc + (smooth - dc) * 0.0008f;
        const Float4 wet = smooth - dc;

        line.push(in[0], in[1]);
        finishSample(left, right, in, wet, mix);
    }

    void advancePhase() noexcept
    {
        phase += increment;
        if (phase > fullTurn)
            phase -= fullTurn;
    }

    /** The dither and the mix into the output. */
    void finishSample(float* left, float* right, Float4 in, Float4 wet, float mix) noexcept
    {
        const float noiseLeft = nextNoise();
        const float noiseRight = nextNoise();
        const Float4 noise{ noiseLeft, noiseRight, 0.0f, 0.0f };
        const Float4 out = (noise * 0.00006f + wet) * mix + (1.0f - mix) * in;
        *left = out[0];
        *right = out[1];
    }

    float nextNoise() noexcept { return static_cast<float>(xorshift32(noiseState)) * 4.656613e-10f - 1.0f; }

    StereoDelayLine line;
    double sampleRate = 44100.0;
    float sampleRateF = 44100.0f, lengthF = 0.0f; // the rate and the line length, as floats
    float phase = 0.0f;
    float increment = static_cast<float>(1.382300767579509 / 44100.0);
    Float4 smooth{}, dc{}; // per channel, lanes 0 and 1
    uint32_t noiseState = 0x17A42E65u;
    alignas(64) float sines[2 * maxStretch]{}; // the stretch under way: its taps' LFO sines
    int stretchPosition = 0;
};

} // namespace corvane
