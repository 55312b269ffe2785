#pragma once

#include <cstdint>

namespace corvane
{

/** The 32-bit xorshift step (13, 17, 5) behind every random source: the voices'
    noise and drift, the chorus's dither, the arpeggiator and the Vintage noise. */
inline uint32_t xorshift32(uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace corvane
