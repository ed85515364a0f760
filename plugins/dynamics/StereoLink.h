#pragma once

#include <algorithm>
#include <array>

// Pulls each channel's level toward the loudest by `link` (0: independent, 1: fully linked).
inline std::array<float, 2> linkStereoLevels (std::array<float, 2> levels, int numChannels, float link) noexcept
{
    const float loudest = numChannels == 2 ? std::max (levels[0], levels[1]) : levels[0];
    for (auto& level : levels)
        level = level + (loudest - level) * link;
    return levels;
}
