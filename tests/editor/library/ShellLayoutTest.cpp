/*
 * Pins the integer rectangles layoutShell returns for an editor width, an editor height, a knob
 * count and a flag that splits the visual row. The function is called directly, with no component
 * or window. The expected numbers follow from 20 px side margins, five equal knob columns and
 * fixed header and bottom heights, so a change to one of these moves the expectations in several
 * tests at once.
 */
#include "editor/ShellLayout.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;
} // namespace

TEST (ShellLayout, At760PixelsTheContentIs720WideWithFiveColumnsOf144)
{
    const auto layout = layoutShell (760, 540, 10, false);
    const auto& header = layout.header;

    EXPECT_EQ (header.subtitle, Rect (20, 0, 720, 25));
    // The header fills from the right: the preset box ends at 740 and starts at 535, a 12 px gap
    // leads to copy, and 4 px gaps separate copy, slotB and slotA.
    EXPECT_EQ (header.presetBox.getWidth(), 205);
    EXPECT_EQ (header.presetBox.getRight(), 740);
    EXPECT_EQ (header.copy.getWidth(), 61);
    EXPECT_EQ (header.slotB.getWidth(), 34);
    EXPECT_EQ (header.slotA.getWidth(), 34);
    EXPECT_EQ (header.copy, Rect (462, 30, 61, 30));
    EXPECT_EQ (header.slotB, Rect (424, 30, 34, 30));
    EXPECT_EQ (header.slotA, Rect (386, 30, 34, 30));
    // The title takes what is left, ending 12 px before slotA: 386 - 12 - 20 = 354.
    EXPECT_EQ (header.title, Rect (20, 25, 354, 40));

    EXPECT_EQ (layout.help.getRight(), 740 - 170);
    // Lies in the 170 px strip right of the help area, inset by 2 px on both sides: 570 + 2 to 740
    // - 2.
    EXPECT_EQ (layout.reset, Rect (572, 507, 166, 28));

    // Stops the test here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ (layout.knobs.size(), 10u);
    EXPECT_EQ (layout.knobs[1].caption.getX() - layout.knobs[0].caption.getX(), 144);
    // Cells are inset 4 px from their column, hence 20 + 4. The sixth knob wraps to the first
    // column of a second row.
    EXPECT_EQ (layout.knobs[4].caption.getX(), 24 + 4 * 144);
    EXPECT_EQ (layout.knobs[5].caption.getX(), 24);
    EXPECT_GT (layout.knobs[5].caption.getY(), layout.knobs[4].caption.getY());
}

TEST (ShellLayout, TheCompressorSplitsItsVisualRowIntoHistoryAndCurve)
{
    const auto split = layoutShell (940, 620, 10, true);
    EXPECT_EQ (split.visualRow, Rect (20, 91, 900, 230));
    // The two views and the 8 px gap between them use the full row: 558 + 8 + 334 = 900.
    EXPECT_EQ (split.historyView, Rect (20, 91, 558, 230));
    EXPECT_EQ (split.familyVisual, Rect (586, 91, 334, 230));

    const auto whole = layoutShell (940, 620, 10, false);
    EXPECT_TRUE (whole.historyView.isEmpty());
    EXPECT_EQ (whole.familyVisual, whole.visualRow);
}

// The floor of 180 gives way to the room there is: a middle of 150 yields 150, and an empty middle
// yields an empty row rather than an overflowing one.
TEST (ShellLayout, VisualRowStaysBetween180And300PixelsAndShrinksWithASmallMiddle)
{
    struct Case { int editorHeight; int middleHeight; int visualHeight; };

    // The middle is the editor height less 77 (header), 14 (gap) and 38 (bottom row).
    const Case cases[] {
        { 620, 491, 230 },   // trunc (491 x 0.47)
        { 429, 300, 180 },   // 141 is raised to the floor
        { 279, 150, 150 },   // the floor is more than the middle holds
        { 900, 771, 300 },   // 362 is lowered to the cap
        { 129, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto layout = layoutShell (760, c.editorHeight, 3, false);
        EXPECT_EQ (layout.middle.getHeight(), c.middleHeight) << c.editorHeight;
        EXPECT_EQ (layout.visualRow.getHeight(), c.visualHeight) << c.editorHeight;
        // The top stays at 77 + 14 even when the row has no height.
        EXPECT_EQ (layout.visualRow.getY(), 91) << c.editorHeight;
    }
}

TEST (ShellLayout, FourKnobsFillTheFirstFourOfFiveColumnsInOneRow)
{
    const auto layout = layoutShell (940, 620, 4, false);

    ASSERT_EQ (layout.knobs.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        // The pitch is still a fifth of 900, so four knobs leave the last column empty instead of
        // spreading out.
        EXPECT_EQ (layout.knobs[i].caption, Rect (24 + static_cast<int> (i) * 180, 330, 172, 20)) << i;
        // One row leaves 230 px under the caption, more than the knob's 104, so it is centred
        // there: 350 + (230 - 104) / 2 = 413.
        EXPECT_EQ (layout.knobs[i].knob, Rect (54 + static_cast<int> (i) * 180, 413, 112, 104)) << i;
    }
}

TEST (ShellLayout, KnobsAreCentredInTheirCellsBelowTheirCaptions)
{
    // Two rows of 127 px: cells 172 x 123, captions 20 high, knobs 112 x 103.
    const auto layout = layoutShell (940, 620, 10, false);

    ASSERT_EQ (layout.knobs.size(), 10u);
    EXPECT_EQ (layout.knobs[0].caption, Rect (24, 330, 172, 20));
    EXPECT_EQ (layout.knobs[0].knob, Rect (54, 350, 112, 103));
    // Index 9 is the fifth column of the second row: x is 24 + 4 x 180 and y is 330 + 127.
    EXPECT_EQ (layout.knobs[9].caption, Rect (744, 457, 172, 20));
    EXPECT_EQ (layout.knobs[9].knob, Rect (774, 477, 112, 103));
}

TEST (ShellLayout, NoAreaEverHasANegativeSize)
{
    // juce::Rectangle keeps a negative size as given, so a subtraction that runs below zero shows
    // up here. Twelve knobs need three rows, which squeezes the cells further.
    const std::pair<int, int> sizes[] { { 0, 0 }, { 10, 10 }, { 45, 60 }, { 300, 80 }, { -5, -5 } };

    for (const auto& [width, height] : sizes)
    {
        const auto layout = layoutShell (width, height, 12, true);
        const auto& header = layout.header;
        std::vector<Rect> areas { header.subtitle, header.title, header.slotA, header.slotB, header.copy,
                                  header.presetBox, layout.middle, layout.visualRow, layout.historyView,
                                  layout.familyVisual, layout.help, layout.reset };
        for (const auto& cell : layout.knobs)
        {
            areas.push_back (cell.caption);
            areas.push_back (cell.knob);
        }

        for (const auto& area : areas)
        {
            EXPECT_GE (area.getWidth(), 0) << width << " x " << height;
            EXPECT_GE (area.getHeight(), 0) << width << " x " << height;
        }
    }
}
