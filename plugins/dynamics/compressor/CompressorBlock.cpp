/*
 * Feeds a host block to the compressor engine in chunks, each with its own offset copies of the
 * channel and key pointers. While history is being captured, the engine call is wrapped in two
 * steps that record the input before it and the result after it; otherwise the engine runs alone.
 */
#include "plugins/dynamics/compressor/CompressorBlock.h"

#include "plugins/dynamics/compressor/HistoryWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace
{
void processChunk (CompressorEngine& engine, HistoryRing& ring,
                   float* const* channels, int numChannels, int numSamples,
                   const float* const* keyChannels) noexcept
{
    if (! beginHistoryChunk (ring))
    {
        engine.process (channels, numChannels, numSamples, keyChannels, nullptr);
        return;
    }

    // The engine overwrites the channels in place, so the input peaks have to be taken first.
    captureInputPeaks (ring, channels, numChannels, numSamples);
    engine.process (channels, numChannels, numSamples, keyChannels, ring.gainReductions.data());
    writeHistory (ring, channels, numChannels, numSamples);
}
} // namespace

void processCompressorBlock (CompressorEngine& engine, HistoryRing& ring,
                             float* const* channels, int numChannels, int numSamples,
                             const float* const* keyChannels) noexcept
{
    if (channels == nullptr || numChannels < 1 || numChannels > 2)
        return;
    for (int c = 0; c < numChannels; ++c)
        if (channels[c] == nullptr)
            return;

    for (int start = 0; start < numSamples; start += HistoryRing::maxChunkSamples)
    {
        const int length = std::min (HistoryRing::maxChunkSamples, numSamples - start);
        const auto offset = static_cast<std::size_t> (start);

        std::array<float*, 2> chunk {};
        for (std::size_t c = 0; c < static_cast<std::size_t> (numChannels); ++c)
            chunk[c] = channels[c] + offset;

        // A null key stays null, because adding the offset would stop the engine from falling back
        // to the channel's own input. Both entries are read even for one channel, so keyChannels
        // must hold two.
        std::array<const float*, 2> key {};
        if (keyChannels != nullptr)
            for (std::size_t c = 0; c < key.size(); ++c)
                key[c] = keyChannels[c] != nullptr ? keyChannels[c] + offset : nullptr;

        processChunk (engine, ring, chunk.data(), numChannels, length,
                      keyChannels != nullptr ? key.data() : nullptr);
    }
}
