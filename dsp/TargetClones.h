#pragma once

// Instruction-set variants of a hot function, of which the loader picks the
// one the CPU runs (GCC's target_clones on x86-64). Not under ThreadSanitizer:
// it instruments the variants' resolver, which the loader then runs before the
// sanitizer is ready, and the module crashes as it loads. Not where the build
// names one instruction set for the whole target (CORVANE_SINGLE_TARGET): the
// lane tests build the engine once per variant that way, so that each is
// checked whatever the machine's loader would pick.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) &&                          \
    !defined(CORVANE_SINGLE_TARGET)
# define CORVANE_CLONES_AVX2 __attribute__((target_clones("avx2", "default")))
# define CORVANE_CLONES_AVX512_AVX2 __attribute__((target_clones("avx512f", "avx2", "default")))
#else
# define CORVANE_CLONES_AVX2
# define CORVANE_CLONES_AVX512_AVX2
#endif
