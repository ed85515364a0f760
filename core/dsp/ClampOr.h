#pragma once

#include <algorithm>
#include <cmath>

// A setting as an engine takes it: held to [low, high], and the fallback where it is not finite.
inline float clampOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::min (std::max (value, low), high) : fallback;
}
