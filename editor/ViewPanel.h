#pragma once

#include <juce_graphics/juce_graphics.h>

// What the editors' views share: the rounded panel they draw on and the colours of their titles
// and grids.
namespace viewPalette
{
inline const juce::Colour panel { 0xff101c27u };
inline const juce::Colour panelOutline { 0xff283b49u };
inline const juce::Colour title { 0xffb8cbd3u };
inline const juce::Colour gridLine { 0xff2b3b48u };
inline const juce::Colour gridLabel { 0xff8296a1u };
} // namespace viewPalette

namespace visual
{
// A view's panel: its bounds less 1 px on every side.
juce::Rectangle<float> viewPanelBounds (juce::Rectangle<float> bounds) noexcept;

// Fills the panel and draws its 1 px outline, both with corners of 10 px.
void drawViewPanel (juce::Graphics& g, juce::Rectangle<float> panel);
} // namespace visual
