#pragma once

// Counts heap allocations and mutex locks made by the calling thread inside a
// CountAllocations scope, in this binary and in every module it loads.
// operator new, the C allocation functions and pthread_mutex_lock are
// replaced for the whole binary, so exactly one source file of a test binary
// includes this header. Under AddressSanitizer or ThreadSanitizer, which own
// the allocator and the locks, nothing is replaced (the tests skip there).

#include <atomic>
#include <cstdlib>
#include <new>

#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
# define CORVANE_SANITIZER_ALLOCATOR 1
#endif

#if defined(CORVANE_SANITIZER_ALLOCATOR)
constexpr bool allocatorReplaced = false;
#else
constexpr bool allocatorReplaced = true;
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
// glibc's own lock, under its exported alias.
extern "C" int corvane_real_mutex_lock(pthread_mutex_t*);
__asm__(".symver corvane_real_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
#endif

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations{ 0 };
std::atomic<int> locks{ 0 };

[[maybe_unused]] void noteAllocation()
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
}

/** Counts what the calling thread allocates and locks while it lives. */
struct CountAllocations
{
    CountAllocations() { counting = true; }
    ~CountAllocations() { counting = false; }
};
} // namespace

#if !defined(CORVANE_SANITIZER_ALLOCATOR)
extern "C" void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}
extern "C" void free(void* pointer) { __libc_free(pointer); }
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (counting)
        locks.fetch_add(1, std::memory_order_relaxed);
    return corvane_real_mutex_lock(mutex);
}

void* operator new(size_t size)
{
    noteAllocation();
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
#endif
