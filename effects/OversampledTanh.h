#pragma once

#include <array>
#include <cstddef>

namespace corvane
{

namespace test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

/** The saturation stage: both channels raised to twice the sample rate by
    JUCE's polyphase half-band IIR (the maximum-quality two-times design of
    juce::dsp::Oversampling), replaced by their hyperbolic tangent, and brought
    back down by the matching filter. The filter arithmetic is JUCE's, sample
    for sample. */
class OversampledTanh
{
public:
    OversampledTanh();

    /** Sample rate in Hz (the design is relative to it): clears every filter state. */
    void prepare(double sampleRate) noexcept;

    /** Clears every filter state. */
    void reset() noexcept;

    /** numSamples stereo samples in place. */
    void processBlock(float* left, float* right, int numSamples) noexcept;

    /** Call at the end of each block: like JUCE's stages, flushes filter states below 1e-8 to 0. */
    void endBlock() noexcept;

    /** True when every filter state is exactly 0: silence in (tanh 0 = 0) then gives
        silence out and changes nothing. */
    bool isResting() const noexcept;

    /** Instead of processBlock for numSamples samples of silence while isResting():
        nothing moves, so there is nothing to do. */
    void skip(int numSamples) noexcept { static_cast<void>(numSamples); }

    /** A whole block in place (processBlock), then endBlock. */
    void process(float* left, float* right, int numSamples) noexcept;

private:
    friend struct test::Internals;

    // The two channels and the two polyphase branches run side by side in one
    // vector; a stretch of samples is raised, saturated and lowered per pass.
    using Vec = float __attribute__((vector_size(16)));

    static constexpr int maxSteps = 8;

    struct Filter
    {
        Vec coefficients[maxSteps]{}; // per step: direct branch in lanes 0, 1, delayed in 2, 3
        Vec state[maxSteps]{};
        int directStages = 0, delayedStages = 0;
        template <size_t Direct, size_t Delayed>
        void setCoefficients(const std::array<float, Direct>& direct, const std::array<float, Delayed>& delayed) noexcept;
        template <int Direct, int Delayed> inline Vec runSteps(Vec x) noexcept; // 0, 0: counts as designed
    };

    template <bool Saturate, int UpDirect, int UpDelayed, int DownDirect, int DownDelayed>
    void processStretch(float* left, float* right, int numSamples) noexcept;

    static constexpr int stretchLength = 32; // samples raised, saturated and lowered per pass

    Filter up, down;
    float delayLeft = 0.0f, delayRight = 0.0f;
};

} // namespace corvane
