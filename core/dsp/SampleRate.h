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

// The dynamics engines' rule: a finite rate from 8 kHz to 768 kHz as it is, anything else the
// fallback.
inline double usableRateOr (double rate, double fallback) noexcept
{
    return std::isfinite (rate) && rate >= 8000.0 && rate <= 768000.0 ? rate : fallback;
}
