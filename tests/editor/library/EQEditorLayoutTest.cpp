/*
 * Pins the rectangles layoutEQEditor returns for a given editor size and knob count, without
 * creating a component. One test walks the display, panel and knob grid at three sizes; the other
 * covers the bottom row, including a width too small for it.
 */
#include "plugins/eq/EQEditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;
}

TEST (EQEditorLayout, StacksDisplayPanelAndAnEightColumnKnobGridAtTheDefaultMinimumAndMaximumSizes)
{
    struct Row
    {
        int width, height;
        Rect display, panel;
        int gridTop, rowHeight, columnWidth, knobWidth, knobHeight;
    };

    // Column width is the content width over 8, rounded down: 1080 / 8 = 135, but 860 / 8 = 107.5
    // gives 107.
    const Row rows[] {
        { 1120, 760, { 20, 91, 1080, 239 }, { 20, 337, 1080, 145 }, 487, 117, 135, 112, 93 },
        { 900, 680, { 20, 91, 860, 209 }, { 20, 307, 860, 145 }, 457, 92, 107, 99, 68 },
        { 1500, 1100, { 20, 91, 1460, 260 }, { 20, 358, 1460, 145 }, 508, 277, 182, 112, 104 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.width) + " x " + std::to_string (row.height));
        const auto layout = layoutEQEditor (row.width, row.height, 16);

        EXPECT_EQ (layout.display, row.display);
        EXPECT_EQ (layout.dynamicControls, row.panel);
        ASSERT_EQ (layout.knobs.size(), 16u);

        for (std::size_t i = 0; i < 16; ++i)
        {
            const auto column = static_cast<int> (i % 8);
            const auto gridRow = static_cast<int> (i / 8);
            const auto& cell = layout.knobs[i];
            const Rect caption { 24 + column * row.columnWidth, row.gridTop + gridRow * row.rowHeight + 2,
                                 row.columnWidth - 8, 20 };
            EXPECT_EQ (cell.caption, caption) << i;
            EXPECT_EQ (cell.knob.getWidth(), row.knobWidth) << i;
            EXPECT_EQ (cell.knob.getHeight(), row.knobHeight) << i;
            EXPECT_EQ (cell.knob.getCentreX(), caption.getCentreX()) << i;
            // The caption takes 2 + 20 px and a further 2 px stay free, hence 24. The knob is
            // centred in the rest: at 1500 x 1100, (277 - 24 - 104) / 2 = 74 px below the caption.
            EXPECT_EQ (cell.knob.getY(), caption.getBottom() + (row.rowHeight - 24 - row.knobHeight) / 2) << i;
        }
    }

    const auto standard = layoutEQEditor (1120, 760, 16);
    EXPECT_EQ (standard.knobs.front().knob, Rect (31, 509, 112, 93));
    EXPECT_EQ (standard.header.presetBox, Rect (895, 30, 205, 30));
}

TEST (EQEditorLayout, BottomRowHoldsTheHelpLineThenTheBandSoloCaptionAndSixButtons)
{
    const auto layout = layoutEQEditor (1120, 760, 16);

    EXPECT_EQ (layout.help, Rect (20, 722, 745, 38));
    EXPECT_EQ (layout.bandSoloLabel, Rect (765, 722, 65, 38));

    const Rect solo[] { { 832, 727, 36, 28 }, { 872, 727, 48, 28 }, { 924, 727, 36, 28 },
                        { 964, 727, 36, 28 }, { 1004, 727, 36, 28 }, { 1044, 727, 48, 28 } };
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ (layout.soloButtons[i], solo[i]) << i;

    // Squeezed to 150 px, the solo area leaves LOW 45 px of its 52 and nothing to the buttons after it.
    const auto narrow = layoutEQEditor (40 + 150, 760, 16);
    // The solo area claims its space first, so the help line gets nothing here.
    EXPECT_EQ (narrow.help.getWidth(), 0);
    // The label takes 65 px and the first button's slot 40, leaving 150 - 105 = 45. A button is 4
    // px narrower than its slot, hence 41.
    EXPECT_EQ (narrow.soloButtons[1], Rect (127, 727, 41, 28));
    EXPECT_EQ (narrow.soloButtons[2].getWidth(), 0);
}
