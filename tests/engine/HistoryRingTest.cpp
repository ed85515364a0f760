/*
 * Drives the compressor's history ring along two paths and decodes the 64-bit records it
 * publishes. The short path fills the ring's input and reduction arrays by hand and calls
 * writeHistory, which needs no registered view. The long path sends audio through a real engine
 * with processCompressorBlock, which publishes nothing until a view is registered. Both end in
 * publishedSequence and records, which the tests read back.
 */
#include "plugins/dynamics/compressor/CompressorBlock.h"
#include "plugins/dynamics/compressor/CompressorEngine.h"
#include "plugins/dynamics/compressor/HistoryRing.h"
#include "plugins/dynamics/compressor/HistoryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
struct DecodedRecord
{
    int inputCode, outputCode, reductionCode, spareBits;
    std::uint32_t sequence;
};

// From the low end a record holds three 10-bit codes, two spare bits and the 32-bit sequence.
// Codes 768, 720 and 60 in record 2 are packed as 768 | 720 << 10 | 60 << 20 | 2 << 32.
DecodedRecord decode (std::uint64_t record)
{
    return { static_cast<int> (record & 0x3ff), static_cast<int> ((record >> 10) & 0x3ff),
             static_cast<int> ((record >> 20) & 0x3ff), static_cast<int> ((record >> 30) & 0x3),
             static_cast<std::uint32_t> (record >> 32) };
}

DecodedRecord latest (const HistoryRing& ring)
{
    // Number n sits in slot (n - 1) % numRecords and numbering starts at 1, so at least one record
    // must have been published. The acquire load keeps the record from being read ahead of its
    // sequence.
    const auto sequence = ring.publishedSequence.load (std::memory_order_acquire);
    return decode (ring.records[(sequence - 1) % HistoryRing::numRecords].load (std::memory_order_relaxed));
}

void registerView (HistoryRing& ring)
{
    // The generation moves first, so a writer that notices the new viewer count also finds the
    // generation changed and restarts its accumulation.
    ring.resetGeneration.fetch_add (1);
    ring.viewerCount.fetch_add (1);
}

// A compressor as the processor holds it, fed with constant stereo blocks.
struct CompressorWithHistory
{
    explicit CompressorWithHistory (double rate, const CompressorSettings& settings = {})
    {
        engine.setParameters (settings);
        engine.prepare (rate);
        prepareHistory (*ring, rate);
    }

    void run (int numSamples, float level, int blockSize = 512)
    {
        for (int done = 0; done < numSamples; done += blockSize)
        {
            const int length = std::min (blockSize, numSamples - done);
            std::vector<float> left (static_cast<std::size_t> (length), level), right = left;
            float* channels[] = { left.data(), right.data() };
            processCompressorBlock (engine, *ring, channels, 2, length, nullptr);
        }
    }

    // Sample counts between successive records, one sample per call.
    std::vector<int> recordIntervals (int numRecords)
    {
        std::vector<int> intervals;
        int sinceLast = 0;
        // Ends only when enough records appear, so a view must be registered first; without one
        // nothing is published and the loop would not finish.
        while (static_cast<int> (intervals.size()) < numRecords)
        {
            const auto before = ring->publishedSequence.load();
            run (1, 0.5f);
            ++sinceLast;
            if (ring->publishedSequence.load() != before)
            {
                intervals.push_back (sinceLast);
                sinceLast = 0;
            }
        }
        return intervals;
    }

    CompressorEngine engine;
    std::unique_ptr<HistoryRing> ring = std::make_unique<HistoryRing>();
};

// Writes one record's worth of samples straight through the writer.
void writeConstant (HistoryRing& ring, float input, float output, float reduction, int numSamples)
{
    // The channel buffer carries the output level, because writeHistory measures the output peak
    // from the block and takes the other two values from the ring's arrays. numSamples must fit
    // those arrays.
    std::vector<float> samples (static_cast<std::size_t> (numSamples), output);
    const float* channels[] = { samples.data() };
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        ring.inputPeaks[i] = input;
        ring.gainReductions[i] = reduction;
    }
    writeHistory (ring, channels, 1, numSamples);
}
} // namespace

// The code is (20 * log10 (peak) + 96) * 8, rounded and held to 0..960. A peak of 0.5 is about
// -6.02 dB, giving 719.8 and so 720. Zero, negative and NaN peaks read as the floor, infinity as
// the top.
TEST (HistoryRing, EncodesPeaksInEighthDecibelStepsFromMinus96ToPlus24)
{
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 }, { -1.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { 1e-6f, 0 },
        { 1.0f, 768 }, { 0.5f, 720 }, { 2.0f, 816 },
        { 15.8489323f, 960 }, { 1e10f, 960 }, { std::numeric_limits<float>::infinity(), 960 },
    };
    for (const auto& [peak, code] : cases)
        EXPECT_EQ (encodeHistoryLevel (peak), code) << peak;
}

TEST (HistoryRing, PeakCodesRoundHalvesAwayFromZero)
{
    // A peak whose scaled level is exactly 2.5 with this platform's log10.
    const float peak = 0x1.13a434p-16f;
    // The comparison has to be exact: a value slightly off 2.5 is no longer a half and says
    // nothing about ties. Rounding halves to even would give 2.
    if ((20.0f * std::log10 (peak) + 96.0f) * 8.0f != 2.5f)
        GTEST_SKIP() << "log10 rounds differently here; no exact half to test";
    EXPECT_EQ (encodeHistoryLevel (peak), 3);
}

// Reduction is stored in tenths of a decibel within ten bits: 6.02 becomes 60, and 500 dB stops at
// 1023. Unlike an infinite peak, an infinite reduction becomes 0, not the top code.
TEST (HistoryRing, RecordsPackPeaksReductionAndSequence)
{
    struct Case { float input, output, reduction; int inputCode, outputCode, reductionCode; };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 0, 0, 0 },                       // silence
        { 1.0f, 0.5f, 6.02f, 768, 720, 60 },
        { 2.0f, 1.0f, 0.25f, 816, 768, 3 },                  // 2.5 rounds up
        { 1.0f, 1.0f, 102.3f, 768, 768, 1023 },
        { 1.0f, 1.0f, 500.0f, 768, 768, 1023 },
        { 1.0f, 1.0f, -3.0f, 768, 768, 0 },
        { 1.0f, 1.0f, nan, 768, 768, 0 },
        { 1.0f, 1.0f, std::numeric_limits<float>::infinity(), 768, 768, 0 },
    };

    auto ring = std::make_unique<HistoryRing>();
    std::uint32_t expectedSequence = 0;
    for (const auto& c : cases)
    {
        // A ring that has not been prepared runs at 48000 Hz, so 800 samples complete one record
        // and leave no remainder for the next case.
        writeConstant (*ring, c.input, c.output, c.reduction, 800);
        ++expectedSequence;

        ASSERT_EQ (ring->publishedSequence.load(), expectedSequence);
        const auto record = latest (*ring);
        EXPECT_EQ (record.inputCode, c.inputCode) << c.reduction;
        EXPECT_EQ (record.outputCode, c.outputCode) << c.reduction;
        EXPECT_EQ (record.reductionCode, c.reductionCode) << c.reduction;
        EXPECT_EQ (record.spareBits, 0);
        EXPECT_EQ (record.sequence, expectedSequence);
    }
}

TEST (HistoryRing, NonFiniteOutputSamplesDoNotCountTowardTheOutputPeak)
{
    auto ring = std::make_unique<HistoryRing>();
    std::vector<float> left (800, 0.5f), right (800, std::numeric_limits<float>::infinity());
    left[10] = std::numeric_limits<float>::quiet_NaN();
    const float* channels[] = { left.data(), right.data() };

    writeHistory (*ring, channels, 2, 800);
    EXPECT_EQ (latest (*ring).outputCode, encodeHistoryLevel (0.5f));
}

// At 22050 Hz a record lasts 367.5 samples. Carrying the half sample over gives 368 then 367 and
// keeps the average exact; restarting from zero would give 368 each time and drift.
TEST (HistoryRing, EmitsSixtyRecordsPerSecondOfAudioAtAnyRate)
{
    struct Case { double rate; std::vector<int> intervals; };
    const Case cases[] = {
        { 48000.0, { 800, 800, 800, 800 } },
        { 44100.0, { 735, 735, 735, 735 } },
        { 22050.0, { 368, 367, 368, 367 } },
    };

    for (const auto& c : cases)
    {
        CompressorWithHistory compressor (c.rate);
        registerView (*compressor.ring);
        EXPECT_EQ (compressor.recordIntervals (4), c.intervals) << c.rate;
    }
}

TEST (HistoryRing, WritesNothingWhileNoViewIsRegistered)
{
    CompressorWithHistory compressor (48000.0, { -30.0f, 4.0f, 10.0f, 100.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f });
    auto& ring = *compressor.ring;
    // Marks the array as untouched; a write by the engine during the unviewed run would replace
    // the -1.
    ring.gainReductions.fill (-1.0f);

    compressor.run (4800, 0.5f);

    EXPECT_EQ (ring.publishedSequence.load(), 0u);
    EXPECT_EQ (ring.rateAccumulator, 0u);
    EXPECT_EQ (ring.maxInputPeak, 0.0f);
    EXPECT_EQ (ring.gainReductions[0], -1.0f) << "the engine got no reduction output";
    EXPECT_GT (compressor.engine.getCurrentReductionDb(), 0.0f);

    registerView (ring);
    compressor.run (800, 0.5f);
    // One record after 800 samples shows that the 4800 earlier ones were not counted.
    EXPECT_EQ (ring.publishedSequence.load(), 1u);
    EXPECT_GT (latest (ring).reductionCode, 0);

    ring.viewerCount.fetch_sub (1);
    compressor.run (4800, 0.5f);
    EXPECT_EQ (ring.publishedSequence.load(), 1u);
}

TEST (HistoryRing, EachRegistrationRestartsTheAccumulation)
{
    CompressorWithHistory compressor (48000.0);
    auto& ring = *compressor.ring;
    registerView (ring);

    // Half a record's worth of loud audio, then a second view opens.
    compressor.run (500, 1.0f);
    registerView (ring);
    EXPECT_EQ (ring.viewerCount.load(), 2);

    // Had the count carried on from the first 500 samples, a record would have come after 300
    // more.
    compressor.run (799, 0.25f);
    EXPECT_EQ (ring.publishedSequence.load(), 0u) << "counted from the chunk after the registration";
    compressor.run (1, 0.25f);
    ASSERT_EQ (ring.publishedSequence.load(), 1u);
    EXPECT_EQ (latest (ring).inputCode, encodeHistoryLevel (0.25f)) << "the loud audio before it is not summarised";
}

TEST (HistoryRing, SequenceWrapSkipsZeroAndRestartsInSlotZero)
{
    auto ring = std::make_unique<HistoryRing>();
    // The next number is 4294967295, the largest 32-bit value, whose slot is 4294967294 % 512 =
    // 510.
    ring->writeSequence = std::numeric_limits<std::uint32_t>::max() - 1;

    writeConstant (*ring, 1.0f, 1.0f, 0.0f, 800);
    EXPECT_EQ (decode (ring->records[510].load()).sequence, std::numeric_limits<std::uint32_t>::max());

    // Plain wrapping would give 0, which a ring reports before its first record, so the number
    // goes on to 1. Slot 511 would have belonged to 0 and stays unwritten.
    writeConstant (*ring, 1.0f, 1.0f, 0.0f, 800);
    EXPECT_EQ (ring->publishedSequence.load(), 1u);
    EXPECT_EQ (decode (ring->records[0].load()).sequence, 1u);
    EXPECT_EQ (ring->records[511].load(), 0u);
}

TEST (HistoryRing, ALongBlockGivesTheSameRecordsAndAudioAsSmallBlocks)
{
    const CompressorSettings settings { -24.0f, 4.0f, 5.0f, 80.0f, 6.0f, 2.0f, 0.7f, 0.0f, 1.0f };
    CompressorWithHistory whole (48000.0, settings), pieces (48000.0, settings);
    registerView (*whole.ring);
    registerView (*pieces.ring);

    std::vector<float> a (20000), b (20000);
    // The level drops to a twentieth for half of each 3000 samples, so the gain keeps moving and
    // state lost between blocks would show.
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = 0.9f * std::sin (0.0173f * static_cast<float> (i)) * (i % 3000 < 1500 ? 1.0f : 0.05f);
    std::vector<float> c = a, d = b;

    float* wholeChannels[] = { a.data(), b.data() };
    processCompressorBlock (whole.engine, *whole.ring, wholeChannels, 2, 20000, nullptr);
    for (std::size_t start = 0; start < c.size(); start += 256)
    {
        float* chunk[] = { c.data() + start, d.data() + start };
        processCompressorBlock (pieces.engine, *pieces.ring, chunk, 2, static_cast<int> (std::min<std::size_t> (256, c.size() - start)), nullptr);
    }

    // 20000 samples at 800 per record make 25, and most record edges fall inside a 256-sample
    // block.
    EXPECT_EQ (whole.ring->publishedSequence.load(), 25u);
    EXPECT_EQ (pieces.ring->publishedSequence.load(), 25u);
    for (std::size_t slot = 0; slot < 25; ++slot)
        EXPECT_EQ (whole.ring->records[slot].load(), pieces.ring->records[slot].load()) << slot;
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
}

// Rates from 8000 to 768000 Hz are rounded to whole hertz, as 22050.5 to 22051; those outside the
// range or not finite become 48000.
TEST (HistoryRing, PreparationSetsTheClockAndKeepsTheSequence)
{
    const std::pair<double, std::uint32_t> cases[] = {
        { 44100.0, 44100u }, { 88200.4, 88200u }, { 22050.5, 22051u }, { 8000.0, 8000u }, { 768000.0, 768000u },
        { 7999.0, 48000u }, { 1.0e6, 48000u }, { std::numeric_limits<double>::quiet_NaN(), 48000u },
        { -std::numeric_limits<double>::infinity(), 48000u },
    };

    auto ring = std::make_unique<HistoryRing>();
    registerView (*ring);
    // 1000 samples publish one record and leave 200 counted, so the first prepareHistory call has
    // a partial record to clear.
    writeConstant (*ring, 1.0f, 1.0f, 3.0f, 1000);
    const auto published = ring->publishedSequence.load();
    const auto record = ring->records[0].load();

    for (const auto& [rate, clock] : cases)
    {
        prepareHistory (*ring, rate);
        EXPECT_EQ (ring->sampleRateHz, clock) << rate;
        EXPECT_EQ (ring->rateAccumulator, 0u);
        EXPECT_EQ (ring->maxInputPeak, 0.0f);
        EXPECT_EQ (ring->maxGainReduction, 0.0f);
    }
    // Sequence, records and viewers outlive preparation, so an open view can go on reading across
    // a rate change.
    EXPECT_EQ (ring->publishedSequence.load(), published);
    EXPECT_EQ (ring->records[0].load(), record);
    EXPECT_EQ (ring->viewerCount.load(), 1);
}

// Both receive the same 1 MHz and each falls back on its own default, so records are then paced by
// 48000 and not by the engine's rate.
TEST (HistoryRing, AnUnusableRateRunsTheEngineAt44100AndTheRecordClockAt48000)
{
    CompressorWithHistory compressor (1.0e6);
    EXPECT_EQ (compressor.engine.getSampleRate(), 44100.0);
    EXPECT_EQ (compressor.ring->sampleRateHz, 48000u);
}
