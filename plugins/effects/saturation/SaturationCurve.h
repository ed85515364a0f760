#pragma once

#include "core/dsp/FaithfulTanh.h"

#include <cstdint>

// The three transfer curves. Each passes through the origin with slope 1, so a quiet signal leaves
// a curve at the level it entered.
enum class SaturationMode : std::int32_t
{
    tube = 0,
    tape = 1,
    clip = 2
};

// Any mode number, clamped to the three curves.
SaturationMode saturationModeFrom (std::int32_t mode) noexcept;

// The tube curve is tanh shifted off centre, moved back through the origin and divided by its slope
// there: offset = tanh(0.25), slopeAtZero = 1 - offset^2.
struct TubeConstants
{
    float offset;
    float slopeAtZero;
};

// Computed once for the life of the module (thread-safe on first use).
const TubeConstants& tubeConstants() noexcept;

inline float tubeCurve (float a, const TubeConstants& tube) noexcept
{
    return (faithfulTanh (a + 0.25f) - tube.offset) / tube.slopeAtZero;
}

inline float tapeCurve (float a) noexcept
{
    return faithfulTanh (a);
}

// A cubic that meets its limits of +-1 at +-1.5 with slope 0.
inline float clipCurve (float a) noexcept
{
    if (a >= 1.5f)
        return 1.0f;
    if (a <= -1.5f)
        return -1.0f;
    return a - a * a * a / 6.75f;
}

// The shaped value of a driven sample; what the engine applies and a view draws.
float saturationCurve (SaturationMode mode, float a) noexcept;

// The factor that brings a -12 dBFS sine, driven by driveGain into the curve and divided by it
// again, back to its dry level: sqrt(input energy / output energy) over 64 points of one period,
// or 1 when the output has no energy.
float autoGainFactor (SaturationMode mode, float driveGain) noexcept;
