/*
 * Derives a view's panel rectangle from its bounds and paints a panel in two passes, fill first so
 * the outline stays visible.
 */
#include "editor/ViewPanel.h"

#include <algorithm>

namespace visual
{
juce::Rectangle<float> viewPanelBounds (juce::Rectangle<float> bounds) noexcept
{
    // The size stops at zero: a width of 1.5 gives 0, not -0.5.
    return { bounds.getX() + 1.0f, bounds.getY() + 1.0f,
             std::max (bounds.getWidth() - 2.0f, 0.0f), std::max (bounds.getHeight() - 2.0f, 0.0f) };
}

void drawViewPanel (juce::Graphics& g, juce::Rectangle<float> panel)
{
    constexpr float cornerSize = 10.0f;

    g.setColour (viewPalette::panel);
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (viewPalette::panelOutline);
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}
} // namespace visual
