/*
 * Checks the view that turns a ring of packed level records into a scrolling history. The test
 * plays the writer: it stores records, then publishes their sequence number, and consumeNewRecords
 * stands in for the timer tick that drains them. Each input code is derived from its sequence
 * number, so the decibel value of a point tells which record it came from. Further tests cover the
 * decoding, the layout and the drawn pixels.
 */
#include "editor/CompressionHistoryView.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace
{
using Rect = juce::Rectangle<float>;

// Packs one record: input code in bits 0 to 9, output in 10 to 19, reduction in 20 to 29 and the
// sequence number in the upper 32. A code must stay below 1024, or it would spill into the next
// field.
std::uint64_t recordOf (std::uint32_t sequence, std::uint64_t inputCode, std::uint64_t outputCode, std::uint64_t reductionCode)
{
    return inputCode | outputCode << 10 | reductionCode << 20 | static_cast<std::uint64_t> (sequence) << 32;
}

// The ring as the writer leaves it: records carry their sequence, the input code counts them.
struct RingFixture
{
    std::unique_ptr<HistoryRing> ring = std::make_unique<HistoryRing>();

    void publish (std::uint32_t sequence, std::uint64_t inputCode = 0)
    {
        // Sequence 1 goes to slot 0, so the slot is the sequence less one, modulo the ring size.
        // The code wraps at 961 because 960 is the top of the scale, +24 dB.
        ring->records[(sequence - 1) % HistoryRing::numRecords].store (recordOf (sequence, inputCode % 961, 0, 0));
        // Published after the record is stored, with release order, so a reader that acquires this
        // number also sees the record behind it.
        ring->publishedSequence.store (sequence, std::memory_order_release);
    }

    void publishRange (std::uint32_t first, std::uint32_t last)
    {
        for (auto s = first; s != last + 1; ++s)
            publish (s, s);
    }
};

// Gives the level expected for a record whose code was made from its sequence: record 41 reads 41
// / 8 - 96 = -90.875 dB.
float inputCodeDb (std::uint32_t code)
{
    return static_cast<float> (code % 961) * 0.125f - 96.0f;
}
} // namespace

TEST (CompressionHistoryView, RegistersGenerationThenCountAndReadsOnlyRecordsPublishedAfterIt)
{
    RingFixture fixture;
    fixture.publishRange (1, 40);

    {
        CompressionHistoryView view { *fixture.ring };
        EXPECT_EQ (fixture.ring->resetGeneration.load(), 1);
        EXPECT_EQ (fixture.ring->viewerCount.load(), 1);
        EXPECT_TRUE (view.isTimerRunning());
        EXPECT_EQ (view.getTimerInterval(), 33);
        bool clicks = true, childClicks = true;
        view.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
        EXPECT_FALSE (childClicks);

        // The view starts from the number published when it opened, so the 40 earlier records do
        // not count as new.
        EXPECT_FALSE (view.consumeNewRecords()) << "nothing new: nothing consumed, no repaint";
        EXPECT_EQ (view.pointCount(), 0);

        fixture.publish (41, 41);
        EXPECT_TRUE (view.consumeNewRecords());
        ASSERT_EQ (view.pointCount(), 1);
        EXPECT_FLOAT_EQ (view.point (0).inputPeakDb, inputCodeDb (41));
    }

    EXPECT_EQ (fixture.ring->viewerCount.load(), 0);
    // Closing takes the viewer off the count but leaves the generation as it was.
    EXPECT_EQ (fixture.ring->resetGeneration.load(), 1);
}

TEST (CompressionHistoryView, DrainsLagMismatchAndWrapAsTheRingProtocolSays)
{
    struct Case
    {
        const char* name;
        std::uint32_t startAt;                      // publishedSequence when the view opens
        std::function<void (RingFixture&)> write;   // what the writer does before the tick
        int expectedCount;
        std::uint32_t expectedNewestCode, expectedOldestCode;
    };

    const auto maxSequence = std::numeric_limits<std::uint32_t>::max();

    // In the first case records 89 to 600 are read and 121 to 600 stay, which is 480 points. In
    // the second, slot 4 should hold record 5 but carries 517; the mismatch drops points 1 to 4,
    // and records 6 to 10 make the five that remain.
    const Case cases[] {
        { "600 records behind: the last 512 are read and the newest 480 kept", 0,
          [] (RingFixture& f) { f.publishRange (1, 600); }, 480, 600, 121 },
        { "a record overwritten during the lag clears the history, the later ones rebuild it", 0,
          [] (RingFixture& f)
          {
              f.publishRange (1, 10);
              f.ring->records[4].store (recordOf (517, 1, 0, 0));
          }, 5, 10, 6 },
        { "the wrap from 2^32 - 1 to 1: the expected 0 clears and record 1 is read from slot 0", maxSequence,
          [] (RingFixture& f) { f.publish (1, 77); }, 1, 77, 77 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RingFixture fixture;
        // Must be set before the view is built, as the view takes its starting point from it.
        fixture.ring->publishedSequence.store (c.startAt);
        CompressionHistoryView view { *fixture.ring };

        c.write (fixture);
        {
            // Covers the drain alone, which must not allocate; the writer's work above stays
            // outside the count.
            const ScopedAllocationCounter counter;
            EXPECT_TRUE (view.consumeNewRecords());
            EXPECT_EQ (counter.allocations(), 0u);
        }
        ASSERT_EQ (view.pointCount(), c.expectedCount);
        EXPECT_FLOAT_EQ (view.point (c.expectedCount - 1).inputPeakDb, inputCodeDb (c.expectedNewestCode));
        EXPECT_FLOAT_EQ (view.point (0).inputPeakDb, inputCodeDb (c.expectedOldestCode));
        // The first call has caught up with the writer, so a second finds nothing.
        EXPECT_FALSE (view.consumeNewRecords());
    }
}

TEST (CompressionHistoryView, DecodesPeakCodesInEighthDecibelsAndReductionInTenths)
{
    struct Case { std::uint64_t input, output, reduction; float inputDb, outputDb, reductionDb; };
    // Peak codes are eighths of a decibel above -96, so 768 gives 96 - 96 = 0 dB and 960 gives 24
    // dB. Reduction codes are tenths, so 1023 gives 102.3 dB.
    const Case cases[] {
        { 0, 0, 0, -96.0f, -96.0f, 0.0f },
        { 768, 960, 1023, 0.0f, 24.0f, 102.3f },
        { 960, 768, 1, 24.0f, 0.0f, 0.1f },
    };

    for (const auto& c : cases)
    {
        const auto point = decodeHistoryRecord (recordOf (9, c.input, c.output, c.reduction));
        EXPECT_FLOAT_EQ (point.inputPeakDb, c.inputDb);
        EXPECT_FLOAT_EQ (point.outputPeakDb, c.outputDb);
        EXPECT_FLOAT_EQ (point.gainReductionDb, c.reductionDb);
    }
}

TEST (CompressionHistoryView, The481stPointDropsTheOldestAndTwoViewsKeepTheirOwnHistories)
{
    RingFixture fixture;
    CompressionHistoryView first { *fixture.ring };

    fixture.publishRange (1, 480);
    first.consumeNewRecords();
    ASSERT_EQ (first.pointCount(), 480);
    EXPECT_FLOAT_EQ (first.point (0).inputPeakDb, inputCodeDb (1));

    // Opened after record 480, so it has no points until 481 arrives. Its opening raises the
    // generation, yet the first view keeps what it has collected.
    CompressionHistoryView second { *fixture.ring };
    EXPECT_EQ (fixture.ring->viewerCount.load(), 2);
    EXPECT_EQ (fixture.ring->resetGeneration.load(), 2);

    fixture.publish (481, 481);
    first.consumeNewRecords();
    second.consumeNewRecords();

    ASSERT_EQ (first.pointCount(), 480);
    EXPECT_FLOAT_EQ (first.point (0).inputPeakDb, inputCodeDb (2));
    EXPECT_FLOAT_EQ (first.point (479).inputPeakDb, inputCodeDb (481));
    ASSERT_EQ (second.pointCount(), 1);
    EXPECT_FLOAT_EQ (second.point (0).inputPeakDb, inputCodeDb (481));
}

TEST (CompressionHistoryView, LaysOutItsPlotBesideTheScalesAndDropsItBelow136Pixels)
{
    const auto wide = historyViewLayout ({ 0, 0, 558, 230 });
    EXPECT_EQ (wide.plot, Rect (47, 56, 462, 141));
    EXPECT_TRUE (wide.drawsPlot);

    // The scales take 47 px on the left and 49 on the right, so 200 px leave a plot of 104. The
    // 136 px limit below leaves 40.
    const auto narrow = historyViewLayout ({ 0, 0, 200, 230 });
    EXPECT_EQ (narrow.plot.getWidth(), 104.0f);
    // The index counts back from the newest point at the right edge. 480 points have 479 gaps
    // between them, so index 479 lands exactly on the left edge.
    EXPECT_FLOAT_EQ (historyPointX (narrow.plot, 1), narrow.plot.getRight() - 104.0f / 479.0f);
    EXPECT_FLOAT_EQ (historyPointX (narrow.plot, 479), narrow.plot.getX());

    EXPECT_TRUE (historyViewLayout ({ 0, 0, 136, 230 }).drawsPlot);
    EXPECT_FALSE (historyViewLayout ({ 0, 0, 135, 230 }).drawsPlot);
    EXPECT_FALSE (historyViewLayout ({ 0, 0, 558, 99 }).drawsPlot);

    // Levels clamp to 0 .. -72 dBFS, reductions to 0 .. 36 dB.
    EXPECT_EQ (historyLevelY (wide.plot, 6.0f), wide.plot.getY());
    EXPECT_EQ (historyLevelY (wide.plot, -96.0f), wide.plot.getBottom());
    EXPECT_EQ (historyReductionY (wide.plot, 0.0f), wide.plot.getY());
    EXPECT_EQ (historyReductionY (wide.plot, 40.0f), wide.plot.getBottom());
}

TEST (CompressionHistoryView, PaintsTheNewestPointsAtTheRightEdgeOfThePlot)
{
    RingFixture fixture;
    CompressionHistoryView view { *fixture.ring };
    view.setBounds (0, 0, 558, 230);
    const auto plot = historyViewLayout (view.getLocalBounds().toFloat()).plot;

    // Taken before a record arrives, to compare with the drawn history at the end.
    const auto waiting = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);

    // Output at -36 dBFS (code 480), reduction 9 dB: two flat lines across the right half.
    for (std::uint32_t s = 1; s <= 240; ++s)
    {
        fixture.ring->records[s - 1].store (recordOf (s, 0, 480, 90));
        fixture.ring->publishedSequence.store (s);
    }
    view.consumeNewRecords();
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);

    // The 240 points fill half of the 480 places, so a column at three quarters of the width
    // crosses the lines and one at a quarter does not.
    const auto x = juce::roundToInt (plot.getRight() - plot.getWidth() * 0.25f);
    // Pixel row n is centred at n + 0.5, so half a pixel is taken off before rounding to find the
    // row under the line.
    const auto outputY = juce::roundToInt (historyLevelY (plot, -36.0f) - 0.5f);
    const auto reductionY = juce::roundToInt (historyReductionY (plot, 9.0f) - 0.5f);
    const auto left = juce::roundToInt (plot.getX() + plot.getWidth() * 0.25f);

    EXPECT_EQ (image.getPixelAt (x, outputY).getGreen(), 0xe0) << "output line";
    EXPECT_EQ (image.getPixelAt (x, reductionY).getRed(), 0xff) << "reduction line";
    EXPECT_NE (image.getPixelAt (left, outputY).getGreen(), 0xe0) << "no point is older than the history";
    EXPECT_NE (waiting.getPixelAt (x, outputY), image.getPixelAt (x, outputY));
}
