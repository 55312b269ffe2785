#pragma once

#include <cmath>

// A readable reference unit for the tests: the engine runs the same arithmetic in
// its slot lanes (engine/VoiceLanes.*).
namespace corvane
{

/** Trapezoidal state-variable filter, 12 dB per octave: low, high or band pass. */
struct Svf12
{
    enum Mode
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2
    };

    double sampleRate = 44100.0;
    float ic1 = 0.0f;
    float ic2 = 0.0f;

    /** Sample rate in Hz; clears the integrators. */
    void prepare(double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
    }

    void reset() noexcept { ic1 = ic2 = 0.0f; }

    /** Integrator gain for a cutoff in Hz (held to 20 Hz .. 0.45 x sample rate). */
    static float coefficient(float cutoffHz, double rate) noexcept
    {
        const float limit = static_cast<float>(0.45 * rate);
        const float c = cutoffHz < 20.0f ? 20.0f : (cutoffHz < limit ? cutoffHz : limit);
        return std::tan(3.1415927f * c / static_cast<float>(rate));
    }

    float coefficient(float cutoffHz) const noexcept { return coefficient(cutoffHz, sampleRate); }

    /** Filters one sample; cutoff in Hz, resonance 0..1 (damping 2 .. 0.05), mode 0..2. */
    float process(float x, float cutoffHz, float resonance, int mode) noexcept
    {
        return processWithCoefficient(x, coefficient(cutoffHz), resonance, mode);
    }

    /** As process(), with the coefficient computed once for several filters sharing a cutoff. */
    float processWithCoefficient(float x, float g, float resonance, int mode) noexcept
    {
        const float r = resonance < 0.0f ? 0.0f : (resonance > 1.0f ? 1.0f : resonance);
        const float k = 2.0f - 1.95f * r;
        const float band = (g * (x - ic2) + ic1) / (1.0f + g * (g + k));
        const float low = ic2 + g * band;
        ic1 = 2.0f * band - ic1;
        if (std::abs(ic1) < 1e-20f)
            ic1 = 0.0f;
        ic2 = 2.0f * low - ic2;
        if (std::abs(ic2) < 1e-20f)
            ic2 = 0.0f;
        if (mode == highPass)
            return x - k * band - low;
        if (mode == bandPass)
            return band;
        return low;
    }
};

} // namespace corvane
