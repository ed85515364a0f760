#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct SpectrumFrame
{
    float left = 0.0f;
    float right = 0.0f;
};

// A single-producer single-consumer ring of stereo frames from the audio thread to the display.
// The counters run freely and wrap modulo 2^32; the frame with running number c lives at
// c & (capacity - 1). Each counter has a cache line of its own so the two sides never share one.
struct SpectrumFifo
{
    static constexpr std::uint32_t capacity = 16384;
    static constexpr std::uint32_t indexMask = capacity - 1;

    // Producer: copies as much of the block as fits, each sample made finite and limited to
    // +-1e6; a mono block fills both sides. When the ring is full the newest samples are dropped.
    void push (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Consumer: hands every held frame, oldest first, to onFrame, then frees them.
    template <typename OnFrame>
    void drain (OnFrame&& onFrame) noexcept
    {
        const auto end = writeCount.load (std::memory_order_acquire);
        auto position = readCount.load (std::memory_order_relaxed);

        for (; position != end; ++position)
            onFrame (frames[position & indexMask]);

        readCount.store (position, std::memory_order_release);
    }

    // Consumer: drops everything held.
    void discard() noexcept
    {
        readCount.store (writeCount.load (std::memory_order_acquire), std::memory_order_release);
    }

    std::array<SpectrumFrame, capacity> frames {};
    alignas (64) std::atomic<std::uint32_t> writeCount { 0 };
    alignas (64) std::atomic<std::uint32_t> readCount { 0 };
};

static_assert (alignof (SpectrumFifo) == 64, "each counter needs a cache line of its own");
