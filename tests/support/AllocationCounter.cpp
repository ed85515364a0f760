/*
 * Replaces the global operator new and delete so that each allocation through them bumps a counter
 * of the calling thread. ScopedAllocationCounter notes that counter at construction and later
 * reports the difference, so nested instances don't disturb each other.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t allocationCount = 0;

void* countedAllocation (std::size_t size)
{
    ++allocationCount;

    // malloc (0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* countedAlignedAllocation (std::size_t size, std::align_val_t alignment)
{
    ++allocationCount;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128.
    const auto rounded = (size + align - 1) / align * align;

    if (auto* memory = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return memory;

    throw std::bad_alloc();
}
} // namespace

ScopedAllocationCounter::ScopedAllocationCounter() noexcept : startCount (allocationCount) {}
ScopedAllocationCounter::~ScopedAllocationCounter() = default;

// Call it on the thread that built the instance; another thread has its own count.
std::size_t ScopedAllocationCounter::allocations() const noexcept { return allocationCount - startCount; }

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return countedAlignedAllocation (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return countedAlignedAllocation (size, alignment); }

// free() releases both malloc and aligned_alloc memory, so every form of delete can share it.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
