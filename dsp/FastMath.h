#pragma once

// Powers of two, sines and hyperbolic tangents within a few units in the last
// place of a float, written without branches or library calls so that a loop
// of them runs in vector registers and a single call costs a few dozen
// instructions. The library's versions are exact to half a unit but cost
// several times more, and they are called per sample in the voices and effects.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace corvane
{

/** x is 0, of either sign (an exact test, spelt so that -Wfloat-equal accepts it). */
inline bool isZero(float x) noexcept { return std::equal_to<float>()(x, 0.0f); }

/** x held to 0..1 (NaN passes, as with juce::jlimit). */
inline float clamp01(float x) noexcept { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

/** Every one of n samples is 0, of either sign (one pass, no early exit, so it vectorises). */
inline bool allZero(const float* x, size_t n) noexcept
{
    uint32_t bits = 0;
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t b;
        std::memcpy(&b, x + i, sizeof b);
        bits |= b;
    }
    return (bits & 0x7fffffffu) == 0;
}

// The polynomial parts, shared by the one-lane and the vector functions so
// that all give the same bits (T is float or a float vector; Horner steps as
// written). Always inlined: a vector wider than the baseline target passed to an
// out-of-line copy built without AVX would be passed differently than the
// AVX-512 caller expects (an unoptimised build would call them).

/** 2^f for -0.5 <= f <= 0.5: e^(f ln 2), its series to the 7th power (below 1e-9 relative). */
template <typename T> [[gnu::always_inline]] inline T exp2Series(T f) noexcept
{
    T p = f * 1.5252734e-5f + 1.5403530e-4f;
    p = p * f + 1.3333558e-3f;
    p = p * f + 9.6181291e-3f;
    p = p * f + 5.5504109e-2f;
    p = p * f + 2.4022651e-1f;
    p = p * f + 6.9314718e-1f;
    return p * f + 1.0f;
}

/** sin(r) for -pi/2 <= r <= pi/2: the series to the 13th power (below 1e-9). */
template <typename T> [[gnu::always_inline]] inline T sinSeries(T r) noexcept
{
    const T y = r * r;
    T p = y * 1.6059044e-10f - 2.5052108e-8f;
    p = p * y + 2.7557319e-6f;
    p = p * y - 1.9841270e-4f;
    p = p * y + 8.3333333e-3f;
    p = p * y - 1.6666667e-1f;
    return r + r * y * p;
}

/** tanh(x) for |x| < 0.5: x (1 + y P(y)), y = x^2, the series to the 17th power (below 1e-9). */
template <typename T> [[gnu::always_inline]] inline T tanhSeries(T x) noexcept
{
    const T y = x * x;
    T p = y * 5.9002744e-4f - 1.4558344e-3f;
    p = p * y + 3.5921280e-3f;
    p = p * y - 8.8632355e-3f;
    p = p * y + 2.1869489e-2f;
    p = p * y - 5.3968254e-2f;
    p = p * y + 1.3333333e-1f;
    p = p * y - 3.3333333e-1f;
    return x + x * y * p;
}

/** 2^x for -126 <= x <= 126 within about two units in the last place of a float. */
inline float exp2Lane(float x) noexcept
{
    x = std::min(std::max(x, -126.0f), 126.0f);
    // Round to the nearest whole number: adding and taking away 1.5 x 2^23 drops the fraction.
    const float whole = (x + 12582912.0f) - 12582912.0f;
    const float p = exp2Series(x - whole); // the fraction, -0.5 .. 0.5
    const auto bits = static_cast<uint32_t>(static_cast<int32_t>(whole) + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

/** sin(x) for |x| <= 64 within about two units in the last place (absolute,
    near the zeros). */
inline float sinLane(float x) noexcept
{
    const float k = (x * 0.31830988f + 12582912.0f) - 12582912.0f; // nearest multiple of pi
    // x - k pi in three parts, the first exact for |k| < 2^16.
    float r = x - k * 3.140625f;
    r = r - k * 9.6750259e-4f;
    r = r - k * 1.5099580e-7f;
    const float s = sinSeries(r);
    const auto odd = static_cast<int32_t>(k) & 1;
    return odd != 0 ? -s : s;
}

/** sin(2 pi phase) for a phase in cycles (any finite double), to a float. */
inline float sinTurns(double phase) noexcept
{
    // Nearest whole number (|phase| < 2^51): adding and taking away 1.5 x 2^52 drops the fraction.
    double r = phase - ((phase + 6755399441055744.0) - 6755399441055744.0); // -0.5 .. 0.5
    // Mirror into -1/4 .. 1/4 (exact subtractions), where the series is used.
    r = r > 0.25 ? 0.5 - r : (r < -0.25 ? -0.5 - r : r);
    return sinSeries(static_cast<float>(r * 6.283185307179586));
}

/** tanh(x) within a few units in the last place; +-1 beyond about +-9, NaN stays NaN. */
inline float tanhLane(float x) noexcept
{
    const float a = std::abs(x);
    const float small = tanhSeries(x);
    // Elsewhere: (1 - e) / (1 + e) with e = exp(-2|x|), which has no cancellation there.
    const float e = exp2Lane(-2.8853901f * a);
    const float large = std::copysign((1.0f - e) / (1.0f + e), x);
    return a < 0.5f ? small : large;
}

/** Four floats side by side (GCC's vector extension), for the functions below. */
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

/** Lanes 0 and 1, a stereo pair side by side, are both 0. */
inline bool isZeroPair(Float4 x) noexcept { return isZero(x[0]) && isZero(x[1]); }

/** Each lane set to 0 where its magnitude is below 1e-30 (some 600 dB below full
    scale). A decaying recursive filter fed silence can otherwise stay at a tiny
    constant for ever, once its updates fall below the smallest normal float and
    are flushed to 0; called at block ends, this lets such a state reach 0. */
inline Float4 flushTiny(Float4 x) noexcept
{
    const Float4 magnitude = __builtin_bit_cast(Float4, __builtin_bit_cast(Int4, x) & 0x7fffffff);
    return magnitude < 1e-30f ? Float4{} : x;
}

/** Eight and sixteen floats side by side, for running a function over a stretch
    of samples: built for AVX2 or AVX-512 such a vector is one register, built for
    plain x86-64 it is two or four, with the same bits either way. */
using Float8 = float __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32)));
using Float16 = float __attribute__((vector_size(64)));
using Int16 = int32_t __attribute__((vector_size(64)));

/** The whole-number vector that goes with a float vector. */
template <typename F> struct IntLanes;
template <> struct IntLanes<Float4>
{
    using Type = Int4;
};
template <> struct IntLanes<Float8>
{
    using Type = Int8;
};
template <> struct IntLanes<Float16>
{
    using Type = Int16;
};

/** v in every lane of a float vector. */
template <typename F> [[gnu::always_inline]] inline F broadcast(float v) noexcept { return F{} + v; }

/** tanhLane on every lane of a vector (Float4, Float8 or Float16), the same
    arithmetic step for step. */
template <typename F> [[gnu::always_inline]] inline F tanhVector(F x) noexcept
{
    using I = typename IntLanes<F>::Type;
    const I bits = __builtin_bit_cast(I, x);
    const I signBit = bits & static_cast<int32_t>(0x80000000u);
    const I magnitude = bits & 0x7fffffff;
    const F a = __builtin_bit_cast(F, magnitude);

    const F small = tanhSeries(x);

    F z = a * -2.8853901f;
    z = z < -126.0f ? broadcast<F>(-126.0f) : z;
    z = 126.0f < z ? broadcast<F>(126.0f) : z;
    const F whole = (z + 12582912.0f) - 12582912.0f;
    const F q = exp2Series(z - whole);
    const I scaleBits = (__builtin_convertvector(whole, I) + 127) << 23;
    const F e = q * __builtin_bit_cast(F, scaleBits);
    const F ratio = (1.0f - e) / (1.0f + e);
    const I largeBits = __builtin_bit_cast(I, ratio) | signBit;
    const F large = __builtin_bit_cast(F, largeBits);
    return a < 0.5f ? small : large;
}

/** sinLane on every lane of a vector (Float4, Float8 or Float16), the same
    arithmetic step for step. */
template <typename F> [[gnu::always_inline]] inline F sinVector(F x) noexcept
{
    using I = typename IntLanes<F>::Type;
    const F k = (x * 0.31830988f + 12582912.0f) - 12582912.0f;
    F r = x - k * 3.140625f;
    r = r - k * 9.6750259e-4f;
    r = r - k * 1.5099580e-7f;
    const F s = sinSeries(r);
    const I odd = __builtin_convertvector(k, I) & 1;
    return odd != 0 ? -s : s;
}

/** tanhLane on four lanes at once, the same arithmetic step for step. */
inline Float4 tanhLanes(Float4 x) noexcept { return tanhVector(x); }

/** sinLane on four lanes at once, the same arithmetic step for step. */
inline Float4 sinLanes(Float4 x) noexcept { return sinVector(x); }

/** vectorFunction on each of n samples of x, in place: sixteen at a time, then
    the rest four at a time (vectorFunction is tanhVector or sinVector, called as
    [](auto v) { return tanhVector(v); }). */
template <typename Function> [[gnu::always_inline]] inline void applyInPlace(float* x, int n, Function vectorFunction) noexcept
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        Float16 v;
        std::memcpy(&v, x + i, sizeof v);
        v = vectorFunction(v);
        std::memcpy(x + i, &v, sizeof v);
    }
    for (; i < n; i += 4)
    {
        Float4 v{};
        const auto count = static_cast<size_t>(std::min(4, n - i));
        std::memcpy(&v, x + i, count * sizeof(float));
        v = vectorFunction(v);
        std::memcpy(x + i, &v, count * sizeof(float));
    }
}

/** tanhLane on each of n samples of x, in place. */
[[gnu::always_inline]] inline void tanhInPlace(float* x, int n) noexcept
{
    applyInPlace(
        x, n, [](auto v) __attribute__((always_inline)) { return tanhVector(v); });
}

/** sinLane on each of n samples of x, in place. */
[[gnu::always_inline]] inline void sinInPlace(float* x, int n) noexcept
{
    applyInPlace(
        x, n, [](auto v) __attribute__((always_inline)) { return sinVector(v); });
}

} // namespace corvane
