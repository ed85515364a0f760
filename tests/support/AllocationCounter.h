#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while an instance is alive.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    std::size_t allocations() const noexcept;

private:
    std::size_t startCount;
};
