/*
 * Turns a window size into the editor's rectangles: layoutShell calls layoutHeader for the top,
 * pins the help and reset row to the bottom, then divides what lies between into the visual row
 * and, through layoutKnobGrid, the knobs. The bands take their heights with std::min from what the
 * earlier ones left, so the order of the steps decides who keeps space in a short window: header
 * first, knobs last. Nothing is stored between calls, so the same arguments give the same layout.
 */
#include "editor/ShellLayout.h"

#include <algorithm>

namespace
{
constexpr int margin = 20;
constexpr int headerHeight = 77;
constexpr int subtitleHeight = 25;
constexpr int controlRowHeight = 40;
constexpr int controlInset = 5;
constexpr int buttonInset = 2;
constexpr int presetBoxWidth = 205;
constexpr int controlGap = 10;
constexpr int copySlotWidth = 65;
constexpr int slotButtonWidth = 38;
constexpr int bodyGap = 14;
constexpr int bottomRowHeight = 38;
constexpr int resetAreaWidth = 170;
constexpr int minimumVisualHeight = 180;
constexpr int maximumVisualHeight = 300;
constexpr int historySplitGap = 8;
constexpr int knobAreaGap = 7;
constexpr int shellKnobColumns = 5;
constexpr int cellInsetWidth = 8;
constexpr int cellInsetHeight = 4;
constexpr int captionHeight = 20;
constexpr int maximumKnobWidth = 112;
constexpr int maximumKnobHeight = 104;

// Takes a slot of up to `wanted` px from the right end of what is left.
juce::Rectangle<int> takeButtonSlot (int& remaining, int wanted, int y, int height)
{
    // With 645 px left and 65 wanted, the slot spans x 600 to 665 and the button inside it starts
    // at 602, 61 px wide. `remaining` drops to 580 for the next button to the left.
    const auto slot = std::min (remaining, wanted);
    const juce::Rectangle<int> bounds { margin + remaining - slot + buttonInset, y,
                                        std::max (slot - 2 * buttonInset, 0), height };
    remaining -= slot;
    return bounds;
}
} // namespace

std::vector<KnobCell> layoutKnobGrid (int top, int width, int height, int knobCount, int knobColumns)
{
    std::vector<KnobCell> cells;

    if (knobCount <= 0 || knobColumns <= 0)
        return cells;

    // Rounded up, so 7 knobs in 5 columns take 2 rows. The early return above keeps a zero column
    // count out of these divisions.
    const auto rows = (knobCount + knobColumns - 1) / knobColumns;
    const auto columnWidth = width / knobColumns;
    const auto rowHeight = height / std::max (rows, 1);
    const auto cellWidth = std::max (columnWidth - cellInsetWidth, 0);
    const auto cellHeight = std::max (rowHeight - cellInsetHeight, 0);
    // The caption is served first: a cell 15 px high gives it all 15 and leaves the knob a height
    // of 0.
    const auto caption = std::min (cellHeight, captionHeight);
    const auto knobWidth = std::min (cellWidth, maximumKnobWidth);
    const auto knobHeight = std::min (cellHeight - caption, maximumKnobHeight);

    cells.reserve (static_cast<std::size_t> (knobCount));

    for (int i = 0; i < knobCount; ++i)
    {
        // `width` excludes the margin, which is added here. With 860 px and 5 columns, knob 6
        // falls in column 1 of row 1 and its cell starts at 20 + 4 + 172 = 196.
        const auto cellLeft = margin + cellInsetWidth / 2 + (i % knobColumns) * columnWidth;
        const auto cellTop = top + (i / knobColumns) * rowHeight + cellInsetHeight / 2;

        cells.push_back ({ { cellLeft, cellTop, cellWidth, caption },
                           { cellLeft + (cellWidth - knobWidth) / 2,
                             cellTop + caption + (cellHeight - caption - knobHeight) / 2,
                             knobWidth, knobHeight } });
    }

    return cells;
}

HeaderLayout layoutHeader (int width, int height)
{
    const auto contentWidth = std::max (width - 2 * margin, 0);
    const auto totalHeight = std::max (height, 0);

    HeaderLayout header;
    header.height = std::min (totalHeight, headerHeight);

    const auto subtitle = std::min (header.height, subtitleHeight);
    header.subtitle = { margin, 0, contentWidth, subtitle };

    const auto rowHeight = std::min (header.height - subtitle, controlRowHeight);
    const auto controlY = subtitle + controlInset;
    const auto controlHeight = std::max (rowHeight - 2 * controlInset, 0);

    const auto presetWidth = std::min (contentWidth, presetBoxWidth);
    header.presetBox = { margin + contentWidth - presetWidth, controlY, presetWidth, controlHeight };

    // From here the controls are placed from right to left, and each call shrinks `remaining`, so
    // swapping two calls swaps the buttons on screen. The title gets the rest less a gap: 494 px
    // in a 900 px window.
    auto remaining = contentWidth - presetWidth;
    remaining -= std::min (remaining, controlGap);
    header.copy = takeButtonSlot (remaining, copySlotWidth, controlY, controlHeight);
    header.slotB = takeButtonSlot (remaining, slotButtonWidth, controlY, controlHeight);
    header.slotA = takeButtonSlot (remaining, slotButtonWidth, controlY, controlHeight);
    header.title = { margin, subtitle, remaining - std::min (remaining, controlGap), rowHeight };

    return header;
}

ShellLayout layoutShell (int width, int height, int knobCount, bool withHistoryView)
{
    const auto contentWidth = std::max (width - 2 * margin, 0);
    const auto totalHeight = std::max (height, 0);

    ShellLayout layout;
    layout.header = layoutHeader (width, height);

    const auto headerBottom = layout.header.height;
    const auto gap = std::min (totalHeight - headerBottom, bodyGap);
    const auto bodyTop = headerBottom + gap;
    const auto bodyHeight = totalHeight - headerBottom - gap;

    const auto bottomRow = std::min (bodyHeight, bottomRowHeight);
    const auto bottomY = bodyTop + bodyHeight - bottomRow;
    // A content width under 170 leaves the help text nothing and gives the reset button the whole
    // row.
    const auto helpWidth = std::min (std::max (contentWidth - resetAreaWidth, 0), contentWidth);
    layout.help = { margin, bottomY, helpWidth, bottomRow };
    layout.reset = { margin + helpWidth + buttonInset, bottomY + controlInset,
                     std::max (contentWidth - helpWidth - 2 * buttonInset, 0),
                     std::max (bottomRow - 2 * controlInset, 0) };

    const auto middleHeight = bodyHeight - bottomRow;
    layout.middle = { margin, bodyTop, contentWidth, middleHeight };

    const auto scaledHeight = static_cast<int> (static_cast<float> (middleHeight) * 0.47f);
    // The outer min must follow the clamp: for a middle of 150 px the clamp yields 180, which
    // would run into the bottom row. A middle of 571 px gives 268.
    const auto visualHeight = std::min (middleHeight, std::clamp (scaledHeight, minimumVisualHeight, maximumVisualHeight));
    layout.visualRow = { margin, bodyTop, contentWidth, visualHeight };

    if (withHistoryView)
    {
        // A content width of 860 px splits into 533 for the history, a gap of 8 and 319 for the
        // family's view.
        const auto historyWidth = std::min (static_cast<int> (static_cast<float> (contentWidth) * 0.62f), contentWidth);
        const auto splitGap = std::min (contentWidth - historyWidth, historySplitGap);
        layout.historyView = { margin, bodyTop, historyWidth, visualHeight };
        layout.familyVisual = { margin + historyWidth + splitGap, bodyTop,
                                contentWidth - historyWidth - splitGap, visualHeight };
    }
    else
    {
        layout.familyVisual = layout.visualRow;
    }

    const auto knobGap = std::min (middleHeight - visualHeight, knobAreaGap);
    layout.knobs = layoutKnobGrid (bodyTop + visualHeight + knobGap, contentWidth,
                                   middleHeight - visualHeight - knobGap, knobCount, shellKnobColumns);
    return layout;
}
