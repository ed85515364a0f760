#pragma once

#include <algorithm>
#include <cmath>

// Gain-computer pieces shared by the compressor, the gate and the curve view that draws them.

// exp(-1 / (t * 0.001 * fs)) for a time of t milliseconds, with fs in single precision; 0 (an
// instant move) when t is not positive.
float timeCoefficient (float timeMs, double sampleRate) noexcept;

// One step of a reduction s toward a target t with coefficient a; tiny reductions land on 0.
inline float smoothReduction (float s, float t, float a) noexcept
{
    s = (s - t) * a + t;
    return s < 1e-6f ? 0.0f : s;
}

// Reduction in dB for a level `over` dB above the threshold, with a quadratic knee of width
// kneeDb centred on the threshold; a knee of 1e-4 dB or less is a hard knee.
inline float softKneeReduction (float over, float kneeDb, float ratio) noexcept
{
    const float halfKnee = kneeDb / 2.0f;
    const float slope = 1.0f - 1.0f / ratio;

    if (kneeDb > 1e-4f && -halfKnee < over && over < halfKnee)
    {
        const float intoKnee = over + halfKnee;
        return intoKnee * intoKnee * slope / (2.0f * kneeDb);
    }

    return over >= halfKnee ? slope * over : 0.0f;
}

// Downward expansion below the threshold, limited to rangeDb: (threshold - level) * (ratio - 1)
// dB, never negative, so levels at or above the threshold and a ratio of 1 reduce nothing.
inline float expanderReduction (float thresholdDb, float levelDb, float ratio, float rangeDb) noexcept
{
    return std::min (std::max ((thresholdDb - levelDb) * (ratio - 1.0f), 0.0f), rangeDb);
}

// The conversions the engines take once per sample and channel; callers floor levels first.
inline float decibelsToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

inline float levelInDecibels (float linear) noexcept
{
    return 20.0f * std::log10 (linear);
}

inline float reductionToGain (float reductionDb) noexcept
{
    return decibelsToGain (-reductionDb);
}
