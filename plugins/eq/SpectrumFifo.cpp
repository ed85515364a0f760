/*
 * Copies a block into the ring as guarded stereo frames, with mono filling both sides. Frames
 * beyond the free room are dropped, and the release store publishes the count only after the
 * frames are written.
 */
#include "plugins/eq/SpectrumFifo.h"

#include "core/dsp/SampleGuard.h"

#include <algorithm>

void SpectrumFifo::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (channels == nullptr || numChannels < 1 || channels[0] == nullptr || numSamples <= 0)
        return;

    const float* const left = channels[0];
    const float* const right = numChannels >= 2 && channels[1] != nullptr ? channels[1] : left;

    const auto start = writeCount.load (std::memory_order_relaxed);
    // Unsigned subtraction keeps the fill level right even after the counters wrap.
    const auto room = capacity - (start - readCount.load (std::memory_order_acquire));
    const auto count = std::min (static_cast<std::uint32_t> (numSamples), room);

    for (std::uint32_t i = 0; i < count; ++i)
        frames[(start + i) & indexMask] = { guardSample (left[i]), guardSample (right[i]) };

    writeCount.store (start + count, std::memory_order_release);
}
