#pragma once

#include <cmath>

namespace corvane
{

constexpr float outputLimit = 1.99f;

/** Hard output limit to +-1.99. A non-finite sample (NaN would pass a plain
    clamp) comes out as silence, whatever went wrong upstream. */
inline float limitOutputSample(float x) noexcept
{
    if (!std::isfinite(x))
        return 0.0f;
    return x < -outputLimit ? -outputLimit : (x > outputLimit ? outputLimit : x);
}

} // namespace corvane
