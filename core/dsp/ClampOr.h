#pragma once

#include <algorithm>
#include <cmath>

// The value where it is finite, the fallback where it is not.
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// A setting as an engine takes it: held to [low, high], and the fallback where it is not finite.
inline float clampOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::min (std::max (value, low), high) : fallback;
}
