#pragma once

#include <cmath>

// A readable reference unit for the tests: the engine runs the same arithmetic in
// its slot lanes (engine/VoiceLanes.*).
namespace corvane
{

/** Two-sample polynomial band-limiting correction for a step at phase 0.
    t: phase 0..1; dt: phase increment per sample. */
inline float polyBlep(float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;
    if (t < dt)
    {
        const float u = t / dt;
        return 2.0f * u - u * u - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt;
        return u * u + 2.0f * u + 1.0f;
    }
    return 0.0f;
}

/** A PolyBLEP oscillator with four shapes: 0 Saw, 1 Pulse, 2 Triangle, 3 Sine. */
struct Oscillator
{
    enum Shape
    {
        saw = 0,
        pulse = 1,
        triangle = 2,
        sine = 3
    };

    double sampleRate = 44100.0;
    double phase = 0.0;     // cycles, 0 <= phase < 1
    double increment = 0.0; // cycles per sample, 0 .. 0.49
    float dutyCycle = 0.5f; // part of the cycle at +1 for the Pulse shape
    float triangleState = 0.0f;

    /** Sample rate in Hz; zeroes the phase and the triangle integrator. */
    void prepare(double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        phase = 0.0;
        triangleState = 0.0f;
    }

    /** Frequency in Hz; the increment is held to 0 .. 0.49 cycles per sample. */
    void setFrequency(float hz) noexcept
    {
        const double inc = static_cast<double>(hz) / sampleRate;
        increment = inc > 0.49 ? 0.49 : (inc > 0.0 ? inc : 0.0);
    }

    /** One sample of the given shape at the current phase, then advances the phase. */
    float nextSample(int shape) noexcept
    {
        const float t = static_cast<float>(phase);
        const float dt = static_cast<float>(increment);
        float out = 0.0f;
        switch (shape)
        {
            case saw: out = 2.0f * t - 1.0f - polyBlep(t, dt); break;
            case pulse:
                out = (t < dutyCycle ? 1.0f : -1.0f) + polyBlep(t, dt) - polyBlep(std::fmod(t - dutyCycle + 1.0f, 1.0f), dt);
                break;
            case triangle:
            {
                const float square = (t < 0.5f ? 1.0f : -1.0f) + polyBlep(t, dt) - polyBlep(std::fmod(t + 0.5f, 1.0f), dt);
                triangleState = 4.0f * dt * square + (1.0f - dt) * triangleState;
                out = triangleState;
                break;
            }
            case sine: out = std::sin(6.2831855f * t); break;
            default: break;
        }
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return out;
    }
};

} // namespace corvane
