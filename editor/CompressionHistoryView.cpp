/*
 * Draws a scrolling plot of input peak, output peak and gain reduction from the records an audio
 * thread leaves in a HistoryRing. Each timer tick drains the new records, checks their sequence
 * numbers, decodes them and appends them to a circular buffer of 480 points, which the next paint
 * turns into three lines. A point's place on the time axis comes only from its index, so a gap in
 * the records empties the history. The constructor registers with the ring and the destructor
 * signs off, so the ring must outlive the view.
 */
#include "editor/CompressionHistoryView.h"

#include "editor/ThemeFont.h"
#include "editor/ViewPanel.h"

#include <algorithm>

namespace
{
const juce::Colour timeGridColour { 0xff243743u };
const juce::Colour inputColour { 0xff849baau };
const juce::Colour outputColour { 0xff56e0d1u };
const juce::Colour reductionColour { 0xffffb36du };

// Quieter peaks, down to the -96 dB a record can hold, lie on the lower edge. drawGrid has its
// steps of 18 and 9 dB written out, so they must change with these two ranges.
constexpr float lowestLevelDb = -72.0f;
constexpr float fullScaleReductionDb = 36.0f;
constexpr int refreshRateHz = 30;
constexpr std::uint64_t levelMask = 0x3ff;

// Cuts a strip off the top, never taller than what is left: with 30 px remaining, a 22 px title
// fits and a 17 px legend gets 8.
juce::Rectangle<float> takeTop (juce::Rectangle<float>& area, float wanted) noexcept
{
    return area.removeFromTop (std::min (area.getHeight(), wanted));
}
} // namespace

// Bits 0-9 hold the input peak, 10-19 the output peak and 20-29 the reduction; the upper 32 bits
// are the sequence number, which consumeNewRecords checks first. A peak code of 768 gives 768 *
// 0.125 - 96 = 0 dB, a reduction code of 60 gives 6 dB.
HistoryPoint decodeHistoryRecord (std::uint64_t record) noexcept
{
    const auto code = [record] (int shift) { return static_cast<float> ((record >> shift) & levelMask); };
    return { code (0) * 0.125f - 96.0f, code (10) * 0.125f - 96.0f, code (20) / 10.0f };
}

HistoryViewLayout historyViewLayout (juce::Rectangle<float> bounds) noexcept
{
    HistoryViewLayout layout;
    layout.panel = visual::viewPanelBounds (bounds);

    auto inner = juce::Rectangle<float> { layout.panel.getX() + 16.0f, layout.panel.getY() + 12.0f,
                                          std::max (layout.panel.getWidth() - 32.0f, 0.0f),
                                          std::max (layout.panel.getHeight() - 24.0f, 0.0f) };
    const auto innerLeft = inner.getX();
    const auto innerWidth = inner.getWidth();

    layout.title = takeTop (inner, 22.0f);
    layout.legend = takeTop (inner, 17.0f);

    // The remaining height holds a 4 px gap, the plot and 20 px of time labels.
    const auto below = inner.getHeight();
    // A 600 x 200 panel leaves 568 x 176 inside its margins and 137 px below the legend, so the
    // plot is 506 x 113. The nested maxima stop a tiny window from giving negative sizes.
    layout.plot = { innerLeft + 30.0f, layout.legend.getBottom() + 4.0f,
                    std::max (std::max (innerWidth - 30.0f, 0.0f) - 32.0f, 0.0f),
                    std::max (std::max (below - 20.0f, 0.0f) - 4.0f, 0.0f) };
    layout.drawsPlot = layout.plot.getWidth() >= 40.0f && layout.plot.getHeight() >= 20.0f;
    return layout;
}

// The width spans capacity - 1 intervals, so age 0 is on the right edge and age 479 on the left.
float historyPointX (juce::Rectangle<float> plot, int age) noexcept
{
    return plot.getRight() - static_cast<float> (age) * plot.getWidth() / static_cast<float> (CompressionHistoryView::capacity - 1);
}

// -18 dB lies (-18 + 72) / 72 = 0.75 of the height above the bottom, on the grid line labelled
// -18.
float historyLevelY (juce::Rectangle<float> plot, float peakDb) noexcept
{
    return plot.getBottom() - (std::clamp (peakDb, lowestLevelDb, 0.0f) - lowestLevelDb) / -lowestLevelDb * plot.getHeight();
}

float historyReductionY (juce::Rectangle<float> plot, float reductionDb) noexcept
{
    return plot.getY() + std::clamp (reductionDb / fullScaleReductionDb, 0.0f, 1.0f) * plot.getHeight();
}

CompressionHistoryView::CompressionHistoryView (HistoryRing& historyRing)
    : ring (&historyRing)
{
    // The generation first: an audio thread that sees the new count also sees the new generation
    // and restarts its accumulation for this view.
    ring->resetGeneration.fetch_add (1);
    ring->viewerCount.fetch_add (1);

    // Records already published are never shown.
    readSequence = ring->publishedSequence.load (std::memory_order_acquire);

    startTimerHz (refreshRateHz);
    setInterceptsMouseClicks (false, false);
}

CompressionHistoryView::~CompressionHistoryView()
{
    stopTimer();
    ring->viewerCount.fetch_sub (1);
}

void CompressionHistoryView::timerCallback()
{
    if (consumeNewRecords())
        repaint();
}

// True also when the records only emptied the history, since that needs a repaint too.
bool CompressionHistoryView::consumeNewRecords() noexcept
{
    const auto published = ring->publishedSequence.load (std::memory_order_acquire);
    auto behind = published - readSequence;

    if (behind == 0)
        return false;

    // Further behind than the ring holds: the older records are gone.
    if (behind > HistoryRing::numRecords)
    {
        clearHistory();
        readSequence = published - HistoryRing::numRecords;
        behind = HistoryRing::numRecords;
    }

    for (std::uint32_t i = 0; i < behind; ++i)
    {
        // Sequence 1 lives in slot 0. readSequence moves on before the check, so a lost record is
        // passed over and not tried again. After 0xffffffff it wraps to 0, which has no slot.
        const auto expected = readSequence + 1;
        readSequence = expected;

        // The writer never uses 0; a slot holding another sequence was overwritten while we lagged.
        const auto record = expected == 0 ? 0 : ring->records[(expected - 1) % HistoryRing::numRecords].load (std::memory_order_relaxed);

        if (expected == 0 || static_cast<std::uint32_t> (record >> 32) != expected)
        {
            // Points are spaced by index, so keeping the older ones would draw the two sides of
            // the gap as neighbours.
            clearHistory();
            continue;
        }

        append (decodeHistoryRecord (record));
    }

    return true;
}

// k must be from 0 to count - 1. With a full buffer and head = 100, k = 479 reads slot 579 % 480 =
// 99, the newest point.
HistoryPoint CompressionHistoryView::point (int k) const noexcept
{
    return points[(head + static_cast<std::uint64_t> (k)) % capacity];
}

void CompressionHistoryView::clearHistory() noexcept
{
    count = 0;
    head = 0;
}

// head stays 0 while the buffer fills, so new points go to slot count. Once it is full, the newest
// takes the oldest point's slot and head steps to the next oldest.
void CompressionHistoryView::append (const HistoryPoint& newest) noexcept
{
    if (count < capacity)
    {
        points[(count + head) % capacity] = newest;
        ++count;
        return;
    }

    points[head] = newest;
    head = (head + 1) % capacity;
}

void CompressionHistoryView::paint (juce::Graphics& g)
{
    const auto layout = historyViewLayout (getLocalBounds().toFloat());

    visual::drawViewPanel (g, layout.panel);

    g.setColour (viewPalette::title);
    g.setFont (visual::themeFont (11.0f, true));
    g.drawText ("SIGNAL HISTORY - 8 SECONDS OF AUDIO", layout.title, juce::Justification::centredLeft, true);

    g.setFont (visual::themeFont (10.0f, false));
    // A copy, because each entry cuts its own width off the row for the next one to follow.
    auto legend = layout.legend;
    drawLegendEntry (g, legend, inputColour, "INPUT PEAK");
    drawLegendEntry (g, legend, outputColour, "OUTPUT PEAK");
    drawLegendEntry (g, legend, reductionColour, "GAIN REDUCTION (PRE-MIX)");

    if (! layout.drawsPlot)
        return;

    drawGrid (g, layout.plot);

    if (count == 0)
    {
        g.setColour (viewPalette::gridLabel);
        g.setFont (visual::themeFont (12.0f, false));
        g.drawText ("Waiting for audio", layout.plot, juce::Justification::centred, false);
        return;
    }

    drawLines (g, layout.plot);
}

void CompressionHistoryView::drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setFont (visual::themeFont (9.0f, false));

    for (int i = 0; i <= 4; ++i)
    {
        const auto y = plot.getY() + static_cast<float> (i) * plot.getHeight() / 4.0f;
        g.setColour (viewPalette::gridLine);
        g.drawHorizontalLine (static_cast<int> (y), plot.getX(), plot.getRight());

        // Peak level in dBFS on the left, gain reduction in dB on the right.
        g.setColour (viewPalette::gridLabel);
        g.drawText (juce::String (-18 * i), juce::Rectangle<float> { plot.getX() - 29.0f, y - 7.0f, 26.0f, 14.0f },
                    juce::Justification::centredRight, false);
        g.drawText (juce::String (9 * i), juce::Rectangle<float> { plot.getRight() + 3.0f, y - 7.0f, 25.0f, 14.0f },
                    juce::Justification::centredLeft, false);
    }

    for (int i = 0; i <= 4; ++i)
    {
        const auto x = plot.getX() + static_cast<float> (i) * plot.getWidth() / 4.0f;
        g.setColour (timeGridColour);
        g.drawVerticalLine (static_cast<int> (x), plot.getY(), plot.getBottom());

        g.setColour (viewPalette::gridLabel);
        g.drawText (i == 4 ? juce::String ("now") : juce::String (2 * i - 8) + "s",
                    juce::Rectangle<float> { x - 16.0f, plot.getBottom() + 3.0f, 32.0f, 14.0f },
                    juce::Justification::centred, false);
    }
}

void CompressionHistoryView::drawLines (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    juce::Path input, output, reduction;
    const auto total = static_cast<int> (count);

    for (int k = 0; k < total; ++k)
    {
        const auto& p = point (k);
        // The last point has age 0, so a part-filled history starts at the right edge and reaches
        // further left as it grows.
        const auto x = historyPointX (plot, total - 1 - k);
        const juce::Point<float> in { x, historyLevelY (plot, p.inputPeakDb) };
        const juce::Point<float> out { x, historyLevelY (plot, p.outputPeakDb) };
        const juce::Point<float> gr { x, historyReductionY (plot, p.gainReductionDb) };

        if (k == 0)
        {
            input.startNewSubPath (in);
            output.startNewSubPath (out);
            reduction.startNewSubPath (gr);
        }
        else
        {
            input.lineTo (in);
            output.lineTo (out);
            reduction.lineTo (gr);
        }
    }

    // The clip keeps strokes at the limits of a scale from spilling over the labels, and the saved
    // state lifts it again on return.
    const juce::Graphics::ScopedSaveState saved { g };
    g.reduceClipRegion (plot.toNearestInt());
    g.setColour (inputColour);
    g.strokePath (input, juce::PathStrokeType { 1.3f });
    g.setColour (outputColour);
    g.strokePath (output, juce::PathStrokeType { 1.8f });
    g.setColour (reductionColour);
    g.strokePath (reduction, juce::PathStrokeType { 1.8f });
}

// The row loses the width used, so successive calls sit side by side. INPUT PEAK has 10 characters
// and asks for 10 * 6.5 + 30 = 95 px: 13 for the marker, 5 for the gap and 77 for the text.
void CompressionHistoryView::drawLegendEntry (juce::Graphics& g, juce::Rectangle<float>& row, juce::Colour colour,
                                              const juce::String& text)
{
    const auto width = std::min (row.getWidth(), static_cast<float> (text.length()) * 6.5f + 30.0f);
    auto entry = row.removeFromLeft (width);

    g.setColour (colour);
    g.fillRoundedRectangle ({ entry.getX(), entry.getY() + 6.0f, std::min (width, 13.0f), 3.0f }, 1.5f);

    entry.removeFromLeft (std::min (entry.getWidth(), 13.0f));
    entry.removeFromLeft (std::min (entry.getWidth(), 5.0f));
    g.setColour (viewPalette::title);
    g.drawText (text, entry, juce::Justification::centredLeft, true);
}
