/*
 * Feeds a processor with a sine and checks when it publishes history records: none before an
 * editor opens, one per 800 samples while it is open, and none after it closes. The steps build on
 * each other's sample counts, so their order matters. The view's timer callback is called by hand
 * before its points are counted.
 */
#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Half of a point's 800 samples, so an odd number of blocks leaves a point half filled.
constexpr int blockSize = 400;

// Blocks of a half-scale sine; returns the allocations the processor made meanwhile.
std::size_t processSine (LirelProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int block = 0; block < blocks; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.01f * static_cast<float> (block * blockSize + i)));

        // Lives for one processBlock call, so filling the buffer is not counted.
        const ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.allocations();
    }

    return allocations;
}
} // namespace

TEST (CompressorHistoryCapture, AnOpenEditorGetsOnePointPer800SamplesAt48kHzAndClosingStopsTheWriter)
{
    LirelProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    // Nothing is captured while no editor is open.
    processSine (processor, 10);
    EXPECT_EQ (processor.historyRing.publishedSequence.load(), 0u);

    HostedEditor editor { processor };
    auto* view = EditorProbe { *editor }.historyView;
    ASSERT_NE (view, nullptr);

    processSine (processor, 20);
    view->timerCallback();
    ASSERT_EQ (view->pointCount(), 10);
    // 20 blocks are 8000 samples, ten points, so index 9 is the newest. A peak of 0.5 is 20 *
    // log10 (0.5) = -6.02 dB.
    EXPECT_NEAR (view->point (9).inputPeakDb, -6.02f, 0.2f);

    processSine (processor, 3);
    view->timerCallback();
    EXPECT_EQ (view->pointCount(), 11) << "1200 more samples hold one more record";

    // The 400 samples left over and 1600 new ones complete two more points, so writing records is
    // measured too.
    EXPECT_EQ (processSine (processor, 4), 0u) << "no allocation with the editor open";

    editor.close();
    EXPECT_EQ (processor.historyRing.viewerCount.load(), 0);
    const auto published = processor.historyRing.publishedSequence.load();
    processSine (processor, 20);
    EXPECT_EQ (processor.historyRing.publishedSequence.load(), published);
}
