/*
 * Condenses the compressor's signal into packed records for the ring's readers. A chunk passes
 * through in a fixed order: beginHistoryChunk decides whether to capture, captureInputPeaks saves
 * the input before in-place processing overwrites it, and writeHistory folds those peaks, the
 * output and the reductions into running maxima. When the integer clock falls due, the maxima are
 * packed and published.
 */
#include "plugins/dynamics/compressor/HistoryWriter.h"

#include "core/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
bool isUsableChunk (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // The sample limit is the size of the ring's scratch arrays; a longer chunk would run past
    // their end.
    if (channels == nullptr || numChannels < 1 || numChannels > 2 || numSamples < 1 || numSamples > HistoryRing::maxChunkSamples)
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (channels[c] == nullptr)
            return false;
    return true;
}

// Non-finite samples do not count; 0 when none is finite.
float largestFiniteMagnitude (const float* const* channels, int numChannels, int index) noexcept
{
    float peak = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        const float x = channels[c][index];
        if (std::isfinite (x))
            peak = std::max (peak, std::fabs (x));
    }
    return peak;
}

void clearAccumulation (HistoryRing& ring) noexcept
{
    ring.rateAccumulator = 0;
    ring.maxInputPeak = 0.0f;
    ring.maxOutputPeak = 0.0f;
    ring.maxGainReduction = 0.0f;
}

void emitRecord (HistoryRing& ring) noexcept
{
    const auto inputCode = static_cast<std::uint64_t> (encodeHistoryLevel (ring.maxInputPeak));
    const auto outputCode = static_cast<std::uint64_t> (encodeHistoryLevel (ring.maxOutputPeak));
    // The ceiling of 102.3 dB gives 1023, the largest value ten bits hold, so the code stays
    // inside its field. A reduction of 6.2 dB becomes 62.
    const auto reductionCode = static_cast<std::uint64_t> (std::lround (std::clamp (ring.maxGainReduction, 0.0f, 102.3f) * 10.0f));

    // 0 means "nothing published", so the sequence skips it when it wraps.
    ++ring.writeSequence;
    if (ring.writeSequence == 0)
        ring.writeSequence = 1;

    const std::uint64_t sequence = ring.writeSequence;
    // Sequence 1 goes to slot 0 and 512 to slot 511; 513 returns to slot 0 and replaces the oldest
    // record.
    const auto slot = static_cast<std::size_t> ((sequence - 1) % HistoryRing::numRecords);
    ring.records[slot].store (inputCode | outputCode << 10 | reductionCode << 20 | sequence << 32, std::memory_order_relaxed);
    // Stored after the record and with release order, so a reader that acquires this number also
    // sees the record behind it.
    ring.publishedSequence.store (ring.writeSequence, std::memory_order_release);
}
} // namespace

int encodeHistoryLevel (float linearPeak) noexcept
{
    // Zero and NaN both fail the comparison and take the floor without reaching the logarithm. A
    // peak of 1 is 0 dB and gives 96 * 8 = 768.
    const float level = linearPeak > 0.0f ? 20.0f * std::log10 (linearPeak) : -96.0f;
    return static_cast<int> (std::lround ((std::clamp (level, -96.0f, 24.0f) + 96.0f) * 8.0f));
}

void prepareHistory (HistoryRing& ring, double sampleRate) noexcept
{
    ring.sampleRateHz = static_cast<std::uint32_t> (std::lround (usableRateOr (sampleRate, 48000.0)));
    // The clock's remainder is counted in units of the old rate, so it cannot carry over to a new
    // one.
    clearAccumulation (ring);
}

bool beginHistoryChunk (HistoryRing& ring) noexcept
{
    if (ring.viewerCount.load (std::memory_order_acquire) == 0)
    {
        clearAccumulation (ring);
        return false;
    }

    // Views change the generation before the count, so the count is read first here; the reverse
    // order could pair a new count with an old generation and miss the restart.
    const auto generation = ring.resetGeneration.load (std::memory_order_acquire);
    if (generation != ring.seenGeneration)
    {
        ring.seenGeneration = generation;
        clearAccumulation (ring);
    }
    return true;
}

void captureInputPeaks (HistoryRing& ring, const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! isUsableChunk (channels, numChannels, numSamples))
        return;

    for (int i = 0; i < numSamples; ++i)
        ring.inputPeaks[static_cast<std::size_t> (i)] = largestFiniteMagnitude (channels, numChannels, i);
}

void writeHistory (HistoryRing& ring, const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! isUsableChunk (channels, numChannels, numSamples))
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto index = static_cast<std::size_t> (i);
        const float outputPeak = largestFiniteMagnitude (channels, numChannels, i);
        const float reported = ring.gainReductions[index];
        const float reduction = std::max (std::isfinite (reported) ? reported : 0.0f, 0.0f);

        ring.maxInputPeak = std::max (ring.maxInputPeak, ring.inputPeaks[index]);
        ring.maxOutputPeak = std::max (ring.maxOutputPeak, outputPeak);
        ring.maxGainReduction = std::max (ring.maxGainReduction, reduction);

        // Adding 60 per sample and carrying the remainder keeps the average exact without
        // fractions. At 44100 Hz a record falls due every 735 samples; at 22050 Hz the intervals
        // alternate between 368 and 367.
        ring.rateAccumulator += HistoryRing::recordsPerSecond;
        if (ring.rateAccumulator >= ring.sampleRateHz)
        {
            ring.rateAccumulator -= ring.sampleRateHz;
            emitRecord (ring);
            // Only the maxima restart; the clock keeps its remainder.
            ring.maxInputPeak = 0.0f;
            ring.maxOutputPeak = 0.0f;
            ring.maxGainReduction = 0.0f;
        }
    }
}
