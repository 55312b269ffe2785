#pragma once

#include "dsp/FastMath.h"

#include <cstddef>
#include <cstdint>

namespace corvane
{

/** How many stereo samples in a row written to a pair of circular lines were 0:
    once the count reaches the lines' length, they hold only zeros. */
struct QuietRun
{
    uint64_t samples = 0;

    /** Counts one written stereo sample. */
    void write(float left, float right) noexcept { samples = isZero(left) && isZero(right) ? samples + 1 : 0; }

    /** Counts numSamples silent samples. */
    void skip(int numSamples) noexcept { samples += static_cast<uint64_t>(numSamples); }

    /** After prepare: lines of this length hold only zeros. */
    void reset(size_t length) noexcept { samples = length; }

    bool covers(size_t length) const noexcept { return samples >= length; }
};

} // namespace corvane
