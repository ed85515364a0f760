#pragma once

#include <cmath>

// The one-pole forms every engine smooths with. Callers form the time in samples in the precision
// their formula asks for; the exponential is taken in single precision.

// exp(-1 / t): the share of the distance left after one step.
inline float onePoleCoefficient (float timeInSamples) noexcept
{
    return std::exp (-1.0f / timeInSamples);
}

// 1 - exp(-1 / t): the share of the distance covered per step.
inline float onePoleStep (float timeInSamples) noexcept
{
    return 1.0f - onePoleCoefficient (timeInSamples);
}
