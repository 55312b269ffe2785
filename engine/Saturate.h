#pragma once

#include <algorithm>

namespace corvane
{

/** Rational soft clipper close to tanh near 0; reaches +-1 at +-3 and holds there.
    The rational part is exactly +-1 at +-3, so holding the input to -3..3 first
    gives the same values as testing both ends, without branches (NaN stays NaN). */
inline float saturate(float x) noexcept
{
    x = std::min(std::max(x, -3.0f), 3.0f);
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

} // namespace corvane
