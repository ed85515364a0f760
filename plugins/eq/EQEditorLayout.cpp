/*
 * Divides the window from the outside in: header at the top, help and solo row at the bottom, then
 * display, dynamic panel and knobs in the height between. Each area takes the smaller of its wish
 * and what is left, so a small window squeezes the later ones first.
 */
#include "plugins/eq/EQEditorLayout.h"

#include <algorithm>

namespace
{
constexpr int margin = 20;
constexpr int bodyGap = 14;
constexpr int bottomRowHeight = 38;
constexpr int soloAreaWidth = 335;
constexpr int soloCaptionWidth = 65;
// The slots add up to 264 px, which with the 65 px caption fits the 335 px solo area.
constexpr std::array<int, EQEditorLayout::soloCount> soloSlotWidths { 40, 52, 40, 40, 40, 52 };
constexpr int soloInsetX = 2;
constexpr int soloInsetY = 5;
constexpr int minimumDisplayHeight = 180;
constexpr int maximumDisplayHeight = 260;
constexpr int displayGap = 7;
constexpr int panelHeight = 145;
constexpr int knobGridGap = 5;
constexpr int knobColumns = 8;
} // namespace

EQEditorLayout layoutEQEditor (int width, int height, int knobCount)
{
    const auto contentWidth = std::max (width - 2 * margin, 0);
    const auto totalHeight = std::max (height, 0);

    EQEditorLayout layout;
    layout.header = layoutHeader (width, height);

    const auto headerBottom = layout.header.height;
    const auto bodyTop = headerBottom + std::min (totalHeight - headerBottom, bodyGap);
    const auto bodyHeight = totalHeight - bodyTop;

    const auto bottomRow = std::min (bodyHeight, bottomRowHeight);
    const auto bottomY = bodyTop + bodyHeight - bottomRow;
    const auto soloWidth = std::min (contentWidth, soloAreaWidth);
    const auto soloLeft = margin + contentWidth - soloWidth;
    layout.help = { margin, bottomY, contentWidth - soloWidth, bottomRow };
    layout.bandSoloLabel = { soloLeft, bottomY, std::min (soloWidth, soloCaptionWidth), bottomRow };

    auto slotLeft = soloLeft + soloCaptionWidth;
    auto remaining = std::max (soloWidth - soloCaptionWidth, 0);
    for (std::size_t i = 0; i < EQEditorLayout::soloCount; ++i)
    {
        // Slots are served from the left: with 100 px remaining, the first two take 40 and 52, the
        // third gets 8 and the others none.
        const auto slot = std::min (remaining, soloSlotWidths[i]);
        layout.soloButtons[i] = { slotLeft + soloInsetX, bottomY + soloInsetY, std::max (slot - 2 * soloInsetX, 0),
                                  std::max (bottomRow - 2 * soloInsetY, 0) };
        slotLeft += slot;
        remaining -= slot;
    }

    const auto middle = bodyHeight - bottomRow;
    const auto scaled = static_cast<int> (static_cast<float> (middle) * 0.38f);
    // A middle of 600 px gives a display of 228, and one of 400 gives 152, raised to 180. The
    // outer minimum comes last so that a middle below 180 still holds the display.
    const auto displayHeight = std::min (middle, std::clamp (scaled, minimumDisplayHeight, maximumDisplayHeight));
    layout.display = { margin, bodyTop, contentWidth, displayHeight };

    // Counts the height handed out so far; each gap and panel is cut to what remains before it is
    // added.
    auto used = displayHeight;
    used += std::min (middle - used, displayGap);
    const auto panel = std::min (middle - used, panelHeight);
    layout.dynamicControls = { margin, bodyTop + used, contentWidth, panel };
    used += panel;
    used += std::min (middle - used, knobGridGap);

    layout.knobs = layoutKnobGrid (bodyTop + used, contentWidth, middle - used, knobCount, knobColumns);
    return layout;
}
