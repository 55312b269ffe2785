#pragma once

// The unison slots of a voice side by side: one lane per slot, eight lanes
// (seven slots and a spare), stored as arrays so the compiler can run the
// lanes of each step together in vector registers. Each lane computes exactly
// what one Oscillator, Ladder24 or Svf12 computes for its slot; lanes at or
// beyond the voice's slot count keep their state untouched.

#include "Saturate.h"

#include <cmath>

#if defined(__GNUC__)
 #define CORVANE_LANE_INLINE __attribute__((always_inline)) inline
#else
 #define CORVANE_LANE_INLINE inline
#endif

namespace corvane::lanes
{

constexpr int count = 8;

/** The two-sample band-limiting correction, without branches. */
CORVANE_LANE_INLINE float polyBlep(float t, float dt, float invDt) noexcept
{
    const float u1 = t * invDt;
    const float after = 2.0f * u1 - u1 * u1 - 1.0f;
    const float u2 = (t - 1.0f) * invDt;
    const float before = u2 * u2 + 2.0f * u2 + 1.0f;
    const float r = t < dt ? after : (t > 1.0f - dt ? before : 0.0f);
    return dt > 0.0f ? r : 0.0f;
}

/** x - 1 when x >= 1: the fractional part for 0 <= x < 2. */
CORVANE_LANE_INLINE float wrapUnit(float x) noexcept { return x >= 1.0f ? x - 1.0f : x; }

/** One oscillator per lane. */
struct alignas(64) OscillatorBank
{
    double phase[count] {};
    double increment[count] {};
    float triangle[count] {};

    void reset() noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            phase[i] = 0.0;
            triangle[i] = 0.0f;
        }
    }

    /** Frequencies in Hz for the first n lanes, as increments held to 0 .. 0.49. */
    CORVANE_LANE_INLINE void setFrequencies(const float* hz, double invSampleRate, int n) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            double inc = static_cast<double>(hz[i]) * invSampleRate;
            inc = inc > 0.49 ? 0.49 : (inc > 0.0 ? inc : 0.0);
            increment[i] = i < n ? inc : increment[i];
        }
    }

    /** One sample per lane of the given shape (0 Saw, 1 Pulse, 2 Triangle, 3 Sine), then the phases advance. */
    CORVANE_LANE_INLINE void next(int shape, float duty, int n, float* out) noexcept
    {
        switch (shape)
        {
            case 0: run<0>(duty, n, out); break;
            case 1: run<1>(duty, n, out); break;
            case 2: run<2>(duty, n, out); break;
            case 3: run<3>(duty, n, out); break;
            default:
                for (int i = 0; i < count; ++i)
                    out[i] = 0.0f;
                advance(n);
                break;
        }
    }

private:
    CORVANE_LANE_INLINE void advance(int n) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            double p = phase[i] + increment[i];
            p = p >= 1.0 ? p - 1.0 : p;
            phase[i] = i < n ? p : phase[i];
        }
    }

    template <int Shape>
    CORVANE_LANE_INLINE void run(float duty, int n, float* out) noexcept
    {
        if constexpr (Shape == 3)
        {
            for (int i = 0; i < count; ++i)
                out[i] = i < n ? std::sin(6.2831855f * static_cast<float>(phase[i])) : 0.0f;
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const auto t = static_cast<float>(phase[i]);
                const auto dt = static_cast<float>(increment[i]);
                const float invDt = 1.0f / dt;
                if constexpr (Shape == 0)
                {
                    out[i] = 2.0f * t - 1.0f - polyBlep(t, dt, invDt);
                }
                else if constexpr (Shape == 1)
                {
                    out[i] = (t < duty ? 1.0f : -1.0f) + polyBlep(t, dt, invDt) - polyBlep(wrapUnit(t - duty + 1.0f), dt, invDt);
                }
                else
                {
                    const float square = (t < 0.5f ? 1.0f : -1.0f) + polyBlep(t, dt, invDt) - polyBlep(wrapUnit(t + 0.5f), dt, invDt);
                    const float next = 4.0f * dt * square + (1.0f - dt) * triangle[i];
                    triangle[i] = i < n ? next : triangle[i];
                    out[i] = next;
                }
            }
        }
        advance(n);
    }
};

/** One saturating four-stage ladder per lane. saturate() of each stage's
    state is kept from the sample before, where it was the next stage's input. */
struct alignas(64) LadderBank
{
    float stage[4][count] {};
    float saturated[4][count] {};

    void reset() noexcept
    {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < count; ++i)
                stage[k][i] = saturated[k][i] = 0.0f;
    }

    /** Filters x in place for the first n lanes; g from Ladder24::coefficient, resonance 0..1. */
    CORVANE_LANE_INLINE void process(float* x, float g, float resonance, int n) noexcept
    {
        const float r = resonance < 0.0f ? 0.0f : (resonance > 1.0f ? 1.0f : resonance);
        for (int i = 0; i < count; ++i)
        {
            const bool live = i < n;
            float v = saturate(saturate(x[i] - 3.8f * r * stage[3][i]));
            for (int k = 0; k < 4; ++k)
            {
                float s = stage[k][i] + g * (v - saturated[k][i]);
                s = std::abs(s) < 1e-20f ? 0.0f : s;
                const float sat = saturate(s);
                stage[k][i] = live ? s : stage[k][i];
                saturated[k][i] = live ? sat : saturated[k][i];
                v = sat;
            }
            x[i] = stage[3][i];
        }
    }
};

/** One trapezoidal state-variable filter per lane. */
struct alignas(64) SvfBank
{
    float ic1[count] {};
    float ic2[count] {};

    void reset() noexcept
    {
        for (int i = 0; i < count; ++i)
            ic1[i] = ic2[i] = 0.0f;
    }

    /** Filters x in place for the first n lanes; g from Svf12::coefficient, mode 0..2. */
    CORVANE_LANE_INLINE void process(float* x, float g, float resonance, int mode, int n) noexcept
    {
        const float r = resonance < 0.0f ? 0.0f : (resonance > 1.0f ? 1.0f : resonance);
        const float k = 2.0f - 1.95f * r;
        const float denominator = 1.0f + g * (g + k);
        for (int i = 0; i < count; ++i)
        {
            const bool live = i < n;
            const float band = (g * (x[i] - ic2[i]) + ic1[i]) / denominator;
            const float low = ic2[i] + g * band;
            float a = 2.0f * band - ic1[i];
            float b = 2.0f * low - ic2[i];
            a = std::abs(a) < 1e-20f ? 0.0f : a;
            b = std::abs(b) < 1e-20f ? 0.0f : b;
            const float high = x[i] - k * band - low;
            ic1[i] = live ? a : ic1[i];
            ic2[i] = live ? b : ic2[i];
            x[i] = mode == 1 ? high : (mode == 2 ? band : low);
        }
    }
};

/** Everything a voice keeps per unison slot. */
struct SlotState
{
    OscillatorBank osc1, osc2, sub;
    LadderBank ladder;
    SvfBank svf;
};

/** What one voice sample gives every slot. */
struct SlotInputs
{
    const float* positions; // unison coefficient per lane, -1..1
    float base;             // Hz, the voice's pitch this sample
    float detune;           // cents
    float ratio2;           // interval of oscillator 2
    float subDivisor;       // 2 or 4
    const float* noise;     // per lane, 0 when no noise
    double invSampleRate;
    int slots;
    int wave1, wave2, subShape;
    float duty;
    float osc1Level, osc2Level, subLevel, noiseLevel;
    float preGain;
    bool ladder;
    float filterCoefficient;
    float resonance;
    int svMode;
    float gain;
    const float* panLeft; // per lane, used when panMod is 0
    const float* panRight;
    float panMod;
    float spread;
};

/** Oscillators, mix, drive, filter, gain and panning of every slot for one
    sample; adds the panned slots into left and right in slot order. */
void runSlots(SlotState& state, const SlotInputs& in, float& left, float& right) noexcept;

} // namespace corvane::lanes
