#pragma once

#include <algorithm>
#include <cmath>

// What an engine lets into its signal path: non-finite samples count as silence, and finite ones
// are limited so that no gain of a cascade can carry a sample near the float range into infinity.
inline float guardSample (float x) noexcept
{
    return std::isfinite (x) ? std::min (std::max (x, -1.0e6f), 1.0e6f) : 0.0f;
}
