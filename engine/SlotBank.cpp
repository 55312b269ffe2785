#include "SlotBank.h"

#include <functional>

namespace corvane::lanes
{

// Built for plain x86-64 and for AVX2 (eight lanes in one register); the
// loader picks the variant the CPU runs. Both compute the same values.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void runSlots(SlotState& state, const SlotInputs& in, float& left, float& right) noexcept
{
    const int n = in.slots;
    // Slot frequencies: the detune in cents through the first-order approximation of 2^(cents/1200).
    alignas(64) float f1[count], f2[count], f3[count], out[count];
    for (int i = 0; i < count; ++i)
    {
        f1[i] = (in.positions[i] * in.detune * 0.0005776227f + 1.0f) * in.base;
        f2[i] = f1[i] * in.ratio2;
        f3[i] = f1[i] / in.subDivisor;
    }
    state.osc1.setFrequencies(f1, in.invSampleRate, n);
    state.osc2.setFrequencies(f2, in.invSampleRate, n);
    state.sub.setFrequencies(f3, in.invSampleRate, n);

    alignas(64) float s1[count], s2[count], s3[count];
    state.osc1.next(in.wave1, in.duty, n, s1);
    state.osc2.next(in.wave2, in.duty, n, s2);
    state.sub.next(in.subShape, 0.5f, n, s3);
    for (int i = 0; i < count; ++i)
    {
        const float mix = s2[i] * in.osc2Level + s1[i] * in.osc1Level + s3[i] * in.subLevel + in.noise[i] * in.noiseLevel;
        out[i] = saturate(in.preGain * mix);
    }

    if (in.ladder)
        state.ladder.process(out, in.filterCoefficient, in.resonance, n);
    else
        state.svf.process(out, in.filterCoefficient, in.resonance, in.svMode, n);

    if (std::equal_to<float>()(in.panMod, 0.0f)) // exactly no pan modulation: the cached gains
    {
        for (int i = 0; i < n; ++i)
        {
            const float y = out[i] * in.gain;
            left += in.panLeft[i] * y;
            right += in.panRight[i] * y;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float y = out[i] * in.gain;
            float position = in.positions[i] * in.spread + in.panMod;
            position = position < -1.0f ? -1.0f : (position > 1.0f ? 1.0f : position);
            left += std::sqrt((1.0f - position) * 0.5f) * y;
            right += std::sqrt((1.0f + position) * 0.5f) * y;
        }
    }
}

} // namespace corvane::lanes
