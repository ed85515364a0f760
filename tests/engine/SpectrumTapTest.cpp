/*
 * Exercises a ring of stereo frames that one side fills with push and the other empties with
 * drain, and the SpectrumTap that feeds two such rings. Two running counters describe the ring:
 * their difference is the number of frames held, and equal counters mean empty. When the ring is
 * full, new frames are dropped and held ones stay, so a reader sees gaps but never reordered data.
 * The tests cover input clean-up, the full ring, counter wrap, a reader and a writer on separate
 * threads, and the switch that turns pushing on.
 */
#include "plugins/eq/SpectrumTap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Frames reach the callback by reference, oldest first, and are copied so they can be checked
// after the drain.
std::vector<SpectrumFrame> drainAll (SpectrumFifo& fifo)
{
    std::vector<SpectrumFrame> frames;
    fifo.drain ([&frames] (const SpectrumFrame& frame) { frames.push_back (frame); });
    return frames;
}

void pushMono (SpectrumFifo& fifo, const std::vector<float>& samples)
{
    const float* channels[] = { samples.data() };
    fifo.push (channels, 1, static_cast<int> (samples.size()));
}
} // namespace

TEST (SpectrumTap, PushStoresFiniteLimitedSamplesAndAMonoBlockOnBothSides)
{
    auto fifo = std::make_unique<SpectrumFifo>();
    const float inf = std::numeric_limits<float>::infinity();
    pushMono (*fifo, { 0.25f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3.5e6f, -2.0e7f, -0.5f });

    // NaN and both infinities become 0 rather than the limit, while finite values are held to plus
    // or minus 1.0e6.
    const float expected[] = { 0.25f, 0.0f, 0.0f, 0.0f, 1.0e6f, -1.0e6f, -0.5f };
    const auto frames = drainAll (*fifo);
    ASSERT_EQ (frames.size(), 7u);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ (frames[i].left, expected[i]) << i;
        EXPECT_EQ (frames[i].right, expected[i]) << i;
    }

    const std::vector<float> left { 1.0f, 2.0f }, right { -1.0f, -2.0f };
    const float* stereo[] = { left.data(), right.data() };
    const float* missingRight[] = { left.data(), nullptr };
    const float* missingLeft[] = { nullptr, right.data() };
    // Only the first two pushes store anything, 2 + 1 = 3 frames. A missing left channel drops the
    // block even though the right one is there, and zero channels, zero frames or a null array
    // store nothing.
    fifo->push (stereo, 2, 2);
    fifo->push (missingRight, 2, 1);
    fifo->push (missingLeft, 2, 2);
    fifo->push (stereo, 0, 2);
    fifo->push (stereo, 2, 0);
    fifo->push (nullptr, 2, 2);

    const auto more = drainAll (*fifo);
    ASSERT_EQ (more.size(), 3u);
    EXPECT_EQ (more[1].right, -2.0f);
    EXPECT_EQ (more[2].left, 1.0f);
    EXPECT_EQ (more[2].right, 1.0f) << "a missing right channel repeats the left";
}

TEST (SpectrumTap, FullRingKeepsTheOldestFramesAndDropsTheNewestAcrossCounterWrap)
{
    // The second start lies 4096 below 2^32. Moving on by 4097 leaves a counter at 1, and the
    // unsigned difference 1 - 0xFFFFF000 is still 4097, so the fill level survives the wrap.
    for (const std::uint32_t start : { 0u, 0xFFFFF000u })
    {
        auto fifo = std::make_unique<SpectrumFifo>();
        // Both counters must start equal, otherwise the ring would seem to hold frames nobody
        // wrote.
        fifo->writeCount = start;
        fifo->readCount = start;

        std::vector<float> block (20000);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<float> (i);
        pushMono (*fifo, block);
        EXPECT_EQ (fifo->writeCount - fifo->readCount, SpectrumFifo::capacity);

        // The value -1 does not occur in the block, so it would stand out below if it had replaced
        // a held frame.
        pushMono (*fifo, { -1.0f });
        EXPECT_EQ (fifo->writeCount - fifo->readCount, SpectrumFifo::capacity) << "nothing fits until the reader drains";

        const auto frames = drainAll (*fifo);
        ASSERT_EQ (frames.size(), SpectrumFifo::capacity);
        for (std::size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ (frames[i].left, static_cast<float> (i)) << "start " << start << ", frame " << i;

        // Frames fit again after the drain, and discard throws them away without handing them out.
        pushMono (*fifo, { 7.0f, 8.0f });
        fifo->discard();
        EXPECT_TRUE (drainAll (*fifo).empty());
    }
}

// Each frame carries its block number on the left and its place in the block on the right, so the
// reader can recognise lost, repeated or mixed-up frames from the data alone.
TEST (SpectrumTap, ConcurrentReaderSeesEachBlockAsAnOrderedPrefixOfItsFrames)
{
    auto fifo = std::make_unique<SpectrumFifo>();
    // Close to the wrap, so the counters pass 2^32 during the run.
    fifo->writeCount = 0xFFFF0000u;
    fifo->readCount = 0xFFFF0000u;

    constexpr int numBlocks = 3000;
    constexpr int blockSize = 256;
    constexpr int blocksBeforeReading = 80; // more than the ring holds
    std::atomic<bool> reading { false }, producerDone { false };
    // Not atomic: only the producer writes it, and the main thread reads it after join.
    std::uint64_t storedFrames = 0;

    std::thread producer ([&]
    {
        std::vector<float> blockIndex (blockSize), offset (blockSize);
        const auto pushBlock = [&] (int b)
        {
            std::fill (blockIndex.begin(), blockIndex.end(), static_cast<float> (b));
            for (int i = 0; i < blockSize; ++i)
                offset[static_cast<std::size_t> (i)] = static_cast<float> (i);
            const float* channels[] = { blockIndex.data(), offset.data() };
            // The frames stored are taken from how far the write counter moved. Relaxed loads are
            // enough, as this thread is the only one that moves it, and the unsigned difference
            // stays right across the wrap.
            const auto before = fifo->writeCount.load (std::memory_order_relaxed);
            fifo->push (channels, 2, blockSize);
            storedFrames += fifo->writeCount.load (std::memory_order_relaxed) - before;
        };

        for (int b = 0; b < numBlocks; ++b)
        {
            pushBlock (b);
            // By now 81 blocks, 20736 frames, have been pushed with nobody reading, so the ring is
            // sure to have overflowed.
            if (b == blocksBeforeReading)
                reading = true;
            if (b % 32 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        // Once the reader has caught up, a last block fits whole.
        while (fifo->readCount.load (std::memory_order_acquire) != fifo->writeCount.load (std::memory_order_relaxed))
            std::this_thread::yield();
        // This wait ends only because the main thread keeps draining until producerDone is set,
        // which happens after this last push.
        pushBlock (numBlocks);
        producerDone = true;
    });

    while (! reading)
        std::this_thread::yield();

    std::uint64_t readFrames = 0;
    // Starting at -1 makes the very first frame pass only as the start of a block, at offset 0.
    // Later a block number may jump ahead, since whole blocks can be dropped.
    float lastBlock = -1.0f, lastOffset = -1.0f;
    bool inOrder = true;
    for (int drains = 0;; ++drains)
    {
        // Read before draining. If it is already true, the last push came earlier and this drain
        // collects it; read afterwards, the loop could end with the last block still in the ring.
        const bool finished = producerDone.load();
        fifo->drain ([&] (const SpectrumFrame& frame)
        {
            ++readFrames;
            // A full ring drops the tail of a block, so every block arrives as frames 0..k in order.
            const bool next = frame.left == lastBlock ? frame.right == lastOffset + 1.0f
                                                      : frame.left > lastBlock && frame.right == 0.0f;
            inOrder = inOrder && next;
            lastBlock = frame.left;
            lastOffset = frame.right;
        });
        if (finished)
            break;
        // Pausing now and then lets frames pile up, so drains meet both nearly empty and
        // well-filled rings.
        if (drains % 8 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    producer.join();

    EXPECT_TRUE (inOrder);
    // Equal totals mean no stored frame was lost or delivered twice, and the next check proves
    // that some really were dropped.
    EXPECT_EQ (readFrames, storedFrames);
    EXPECT_LT (storedFrames, static_cast<std::uint64_t> (numBlocks + 1) * blockSize);
    EXPECT_EQ (lastBlock, static_cast<float> (numBlocks));
    EXPECT_EQ (lastOffset, static_cast<float> (blockSize - 1));
}

TEST (SpectrumTap, PushesOnlyWhileAReaderIsActiveAndPublishesAUsableRate)
{
    auto tap = std::make_unique<SpectrumTap>();
    const std::vector<float> samples { 0.1f, 0.2f, 0.3f };
    const float* channels[] = { samples.data() };

    tap->pushPre (channels, 1, 3);
    tap->pushPost (channels, 1, 3);
    EXPECT_TRUE (drainAll (tap->pre).empty());
    EXPECT_TRUE (drainAll (tap->post).empty());

    tap->active = true;
    tap->pushPre (channels, 1, 3);
    // A different length from the pre push, so a mix-up of the two rings would show in the counts.
    tap->pushPost (channels, 1, 2);
    tap->active = false;
    tap->pushPre (channels, 1, 3);
    EXPECT_EQ (drainAll (tap->pre).size(), 3u) << "frames already held stay after the reader leaves";
    EXPECT_EQ (drainAll (tap->post).size(), 2u);

    EXPECT_EQ (tap->sampleRate.load(), 48000.0);
    for (const double unusable : { 1000.0, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        // A valid rate goes first, to show that an unusable one falls back to 48000 rather than
        // leaving the previous value.
        tap->setSampleRate (96000.0);
        tap->setSampleRate (unusable);
        EXPECT_EQ (tap->sampleRate.load(), 48000.0) << unusable;
    }
    // Exactly 1000 is refused above and 1000.5 is accepted, so the lower limit is exclusive.
    tap->setSampleRate (1000.5);
    EXPECT_EQ (tap->sampleRate.load(), 1000.5);
}
