#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The display's five handles: low shelf, bell 1, 2, 3, high shelf.
namespace eqhandles
{
inline constexpr int count = 5;
inline constexpr float pressReach = 20.0f;
inline constexpr float doubleClickReach = 18.0f;

// The bell a handle stands for (0, 1, 2), or -1 for a shelf.
int bellOf (int handle) noexcept;

// The handle whose centre lies nearest the pointer and strictly closer than reach; on a tie the
// lower index. -1 when none is that close.
int nearest (const std::array<juce::Point<float>, count>& centres, juce::Point<float> pointer, float reach) noexcept;
} // namespace eqhandles
