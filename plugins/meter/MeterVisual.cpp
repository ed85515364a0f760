/*
 * Draws four readouts as columns of caption, number, unit and bar. layoutMeterView turns the
 * bounds into rectangles by arithmetic alone, and paint fills them, passing each loaded value to
 * meterValueText, meterBar and meterBarColour. These helpers keep no state, so the same size and
 * values give the same geometry, text and colours. The four values are loaded separately with
 * relaxed ordering, so one paint can mix values from two publications.
 */
#include "plugins/meter/MeterVisual.h"

#include "core/dsp/ClampOr.h"
#include "editor/Theme.h"
#include "editor/ThemeFont.h"

#include <algorithm>
#include <cmath>

namespace
{
// A shade off the palette's outline, kept as the track has always been drawn.
const juce::Colour trackColour { 0xff263b49u };
const juce::Colour hotPeakColour { 0xffffa35bu };

constexpr float panelInset = 1.0f;
constexpr float panelCorner = 10.0f;
constexpr float contentInset = 22.0f;
constexpr float titleHeight = 26.0f;
constexpr float subtitleHeight = 19.0f;
constexpr float headingGap = 15.0f;
constexpr float captionHeight = 20.0f;
constexpr float valueHeight = 35.0f;
constexpr float unitHeight = 20.0f;
constexpr float barGap = 8.0f;
constexpr float barHeight = 10.0f;
constexpr float columnInset = 8.0f;
constexpr float trackInset = 4.0f;
constexpr float barCorner = 5.0f;

// The same value as LoudnessReadout::noValue. It has to stay below lowestShownValue to print as
// dashes and below barFloor to leave the bar empty.
constexpr float noValue = -200.0f;
constexpr float lowestShownValue = -99.0f;
constexpr float barFloor = -60.0f;
constexpr float hotPeak = -1.0f;
// Position of the sample peak in captions and in the readouts; it selects the dBFS unit and the
// hot colour, so reordering the columns means changing it too.
constexpr std::size_t samplePeakColumn = 3;

// Indexed by column in paint, so it needs one entry per column, in the order of the readouts.
const char* const captions[] { "MOMENTARY", "SHORT-TERM", "INTEGRATED", "SAMPLE PEAK" };

// Takes up to `wanted` px from the top of what is left.
juce::Rectangle<float> takeRow (juce::Rectangle<float>& rest, float wanted) noexcept
{
    return rest.removeFromTop (std::min (rest.getHeight(), wanted));
}

juce::Rectangle<float> columnPart (juce::Rectangle<float> row, float x, float width) noexcept
{
    return { x, row.getY(), width, row.getHeight() };
}

float shownValue (float value) noexcept
{
    // Text, bar and colour all read the value through here, so they agree on how a non-finite one
    // is treated.
    return finiteOr (value, noValue);
}
} // namespace

MeterViewLayout layoutMeterView (juce::Rectangle<float> bounds) noexcept
{
    MeterViewLayout layout;
    // The floors at 0 keep a view smaller than its insets from getting negative sizes.
    layout.panel = { bounds.getX() + panelInset, bounds.getY() + panelInset,
                     std::max (bounds.getWidth() - 2.0f * panelInset, 0.0f),
                     std::max (bounds.getHeight() - 2.0f * panelInset, 0.0f) };
    layout.content = { bounds.getX() + contentInset, bounds.getY() + contentInset,
                       std::max (bounds.getWidth() - 2.0f * contentInset, 0.0f),
                       std::max (bounds.getHeight() - 2.0f * contentInset, 0.0f) };

    // Rows and gaps add up to 153 px. With the 22 px inset above and below, a view less than 197
    // px high starts to squeeze the bars.
    auto rest = layout.content;
    layout.title = takeRow (rest, titleHeight);
    layout.subtitle = takeRow (rest, subtitleHeight);
    takeRow (rest, headingGap);
    const auto captionRow = takeRow (rest, captionHeight);
    const auto valueRow = takeRow (rest, valueHeight);
    const auto unitRow = takeRow (rest, unitHeight);
    takeRow (rest, barGap);
    const auto barRow = takeRow (rest, barHeight);

    // A view 844 px wide has 800 px of content, giving columns of 200, text areas of 184 and
    // tracks of 176.
    const auto columnWidth = layout.content.getWidth() * 0.25f;
    const auto innerWidth = std::max (columnWidth - 2.0f * columnInset, 0.0f);
    const auto trackWidth = std::max (innerWidth - 2.0f * trackInset, 0.0f);

    for (std::size_t i = 0; i < layout.columns.size(); ++i)
    {
        // Continuing that example with bounds starting at 0, the text areas begin at 30, 230, 430
        // and 630, and each track 4 px further in.
        const auto x = layout.content.getX() + static_cast<float> (i) * columnWidth + columnInset;
        auto& column = layout.columns[i];
        column.caption = columnPart (captionRow, x, innerWidth).toNearestInt();
        column.value = columnPart (valueRow, x, innerWidth);
        column.unit = columnPart (unitRow, x, innerWidth);
        column.track = columnPart (barRow, x + trackInset, trackWidth);
    }

    return layout;
}

juce::String meterValueText (float value)
{
    const auto shown = shownValue (value);
    // The limit itself is still shown, as -99.0; only values below it become dashes.
    return shown < lowestShownValue ? juce::String ("--") : juce::String (shown, 1);
}

juce::Rectangle<float> meterBar (juce::Rectangle<float> track, float value) noexcept
{
    // Linear in decibels: -23 gives 37 / 60, about 0.62 of the track. The clamp maps -200 to an
    // empty bar and holds positive peaks at full width.
    const auto fraction = std::clamp ((shownValue (value) - barFloor) / -barFloor, 0.0f, 1.0f);
    return track.withWidth (std::max (track.getWidth() * fraction, 0.0f));
}

juce::Colour meterBarColour (std::size_t column, float value) noexcept
{
    // The comparison is strict, so a peak of exactly -1 dBFS keeps the accent colour.
    return column == samplePeakColumn && shownValue (value) > hotPeak ? hotPeakColour : themePalette::themeAccent;
}

MeterVisual::MeterVisual (const Readouts& readouts)
    : readoutValues (readouts)
{
}

void MeterVisual::paint (juce::Graphics& g)
{
    const auto layout = layoutMeterView (getLocalBounds().toFloat());

    g.setColour (themePalette::themePanel);
    g.fillRoundedRectangle (layout.panel, panelCorner);
    g.setColour (themePalette::themeOutline);
    g.drawRoundedRectangle (layout.panel, panelCorner, 1.0f);

    g.setColour (themePalette::themeText);
    g.setFont (visual::themeFont (17.0f, true));
    g.drawText ("LOUDNESS OVERVIEW", layout.title, juce::Justification::left, true);

    g.setColour (themePalette::themeMuted);
    g.setFont (visual::themeFont (12.0f, false));
    g.drawText ("Loudness estimates  |  sample peak", layout.subtitle, juce::Justification::left, true);

    for (std::size_t i = 0; i < layout.columns.size(); ++i)
    {
        const auto& column = layout.columns[i];
        // Loaded once per column, so the number, bar length and bar colour describe the same value
        // even if a new one is published during the paint.
        const auto value = readoutValues[i]->load (std::memory_order_relaxed);

        g.setColour (themePalette::themeMuted);
        g.setFont (visual::themeFont (11.0f, true));
        g.drawFittedText (captions[i], column.caption, juce::Justification::centred, 1);

        g.setColour (themePalette::themeText);
        g.setFont (visual::themeFont (26.0f, true));
        g.drawText (meterValueText (value), column.value, juce::Justification::centred, true);

        g.setColour (themePalette::themeMuted);
        g.setFont (visual::themeFont (11.0f, false));
        g.drawText (i == samplePeakColumn ? "dBFS" : "LUFS est.", column.unit, juce::Justification::centred, false);

        g.setColour (trackColour);
        // The whole track goes down first and the bar is painted over its left part, leaving the
        // rest visible as the unfilled range.
        g.fillRoundedRectangle (column.track, barCorner);
        g.setColour (meterBarColour (i, value));
        g.fillRoundedRectangle (meterBar (column.track, value), barCorner);
    }
}
