#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane
{

/** The oscilloscope's ring of the latest mono output samples, written only by
    the audio thread and read by the editor, slot by slot. */
using ScopeBuffer = std::array<std::atomic<float>, 1024>;

/** The ring's size in samples (a power of two: positions wrap with a mask). */
constexpr uint32_t scopeSize = static_cast<uint32_t>(std::tuple_size_v<ScopeBuffer>);

} // namespace corvane
