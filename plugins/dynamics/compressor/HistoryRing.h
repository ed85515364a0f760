#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The compressor's signal history for the editor: 60 packed records per second of audio in a ring
// of 512. One writer (the audio thread), lock-free readers that register through the two counters.
//
// Record bits: 0-9 input peak code, 10-19 output peak code, 20-29 reduction code (0.1 dB steps),
// 32-63 sequence number (never 0). Sequence s lives in slot (s - 1) % 512.
struct HistoryRing
{
    static constexpr int maxChunkSamples = 8192;
    static constexpr std::uint32_t numRecords = 512;
    static constexpr std::uint32_t recordsPerSecond = 60;

    // Audio-thread scratch for the chunk being processed.
    std::array<float, maxChunkSamples> inputPeaks {};
    std::array<float, maxChunkSamples> gainReductions {};

    // Written by the audio thread: each record, then publishedSequence with release order.
    std::array<std::atomic<std::uint64_t>, numRecords> records {};
    std::atomic<std::uint32_t> publishedSequence { 0 };

    // Changed by views only: the generation first, then the count.
    std::atomic<std::int32_t> viewerCount { 0 };
    std::atomic<std::int32_t> resetGeneration { 0 };

    // The audio thread's own.
    std::int32_t seenGeneration = 0;
    std::uint32_t writeSequence = 0;
    std::uint32_t sampleRateHz = 48000;
    std::uint32_t rateAccumulator = 0;
    float maxInputPeak = 0.0f;
    float maxOutputPeak = 0.0f;
    float maxGainReduction = 0.0f;

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "records must be published without a lock");
};
