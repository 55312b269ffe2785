#pragma once

#include "engine/Saturate.h"

#include <cmath>

// A readable reference unit for the tests: the engine runs the same arithmetic in
// its slot lanes (engine/VoiceLanes.*).
namespace corvane
{

/** Four-stage saturating ladder low-pass, 24 dB per octave. */
struct Ladder24
{
    double sampleRate = 44100.0;
    float stage[4] = { 0.0f, 0.0f, 0.0f, 0.0f };

    /** Sample rate in Hz; clears the stages. */
    void prepare(double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
    }

    void reset() noexcept { stage[0] = stage[1] = stage[2] = stage[3] = 0.0f; }

    /** One-pole coefficient for a cutoff in Hz (held to 20 Hz .. 0.42 x sample rate). */
    static float coefficient(float cutoffHz, double rate) noexcept
    {
        const float limit = static_cast<float>(0.42 * rate);
        const float c = cutoffHz < 20.0f ? 20.0f : (cutoffHz < limit ? cutoffHz : limit);
        return 1.0f - std::exp(-6.2831855f * c / static_cast<float>(rate));
    }

    float coefficient(float cutoffHz) const noexcept { return coefficient(cutoffHz, sampleRate); }

    /** Filters one sample; cutoff in Hz, resonance 0..1 (loop gain 3.8 at 1). */
    float process(float x, float cutoffHz, float resonance) noexcept
    {
        return processWithCoefficient(x, coefficient(cutoffHz), resonance);
    }

    /** As process(), with the coefficient computed once for several ladders sharing a cutoff. */
    float processWithCoefficient(float x, float g, float resonance) noexcept
    {
        const float r = resonance < 0.0f ? 0.0f : (resonance > 1.0f ? 1.0f : resonance);
        float v = saturate(x - 3.8f * r * stage[3]);
        for (float& s : stage)
        {
            s = s + g * (saturate(v) - saturate(s));
            if (std::abs(s) < 1e-20f)
                s = 0.0f;
            v = s;
        }
        return stage[3];
    }
};

} // namespace corvane
