#pragma once

// Counts heap allocations and mutex locks made by the calling thread inside a
// CountAllocations scope, in this binary and in every module it loads.
// operator new (the over-aligned forms too), the C allocation functions
// (aligned_alloc and posix_memalign too) and pthread_mutex_lock are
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
extern "C" void* __libc_memalign(size_t, size_t);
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
extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** pointer, size_t alignment, size_t size)
{
    noteAllocation();
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    *pointer = __libc_memalign(alignment, size);
    return *pointer != nullptr ? 0 : 12; // ENOMEM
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
void* operator new(size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (void* p = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
#endif
