#pragma once

#include <cmath>

// The host's rate as the engines take it: anything unusable or below 1 kHz (NaN and -inf
// included) runs at 1 kHz, and +inf or anything above 768 kHz at 768 kHz. An engine that runs
// oversampled multiplies after bounding.
inline double boundedSampleRate (double rate) noexcept
{
    constexpr double lowest = 1000.0;
    constexpr double highest = 768000.0;

    if (! (rate > lowest))
        return lowest;

    return std::fmin (rate, highest);
}
