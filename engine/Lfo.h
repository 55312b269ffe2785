#pragma once

#include "dsp/FastMath.h"

#include <cmath>

namespace corvane
{

/** A free-running sine LFO shared by all voices. */
struct Lfo
{
    double sampleRate = 44100.0;
    double phase = 0.0;     // cycles, 0 <= phase < 1
    double increment = 0.0; // cycles per sample, 0 .. 0.49

    /** Sample rate in Hz; restarts the phase. */
    void prepare(double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        phase = 0.0;
    }

    /** Rate in Hz, held to 0 .. 0.49 x sample rate. */
    void setRate(double hz) noexcept
    {
        const double inc = hz / sampleRate;
        increment = inc > 0.49 ? 0.49 : (inc > 0.0 ? inc : 0.0);
    }

    /** Advances without computing the value. */
    void skip() noexcept
    {
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
    }

    /** The value at the current phase (-1..1), then advances. */
    float next() noexcept
    {
        const float value = sinTurns(phase);
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return value;
    }
};

} // namespace corvane
