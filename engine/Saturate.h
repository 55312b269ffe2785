#pragma once

namespace corvane
{

/** Rational soft clipper close to tanh near 0; reaches +-1 at +-3 and holds there. */
inline float saturate(float x) noexcept
{
    if (x > 3.0f)
        return 1.0f;
    if (x < -3.0f)
        return -1.0f;
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

} // namespace corvane
