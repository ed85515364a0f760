/*
 * Picks a transfer curve by mode, evaluates it, and measures how far it changes the level of a
 * sine. autoGainFactor runs through saturationCurve itself, so a change to a curve carries over
 * into its compensation.
 */
#include "plugins/effects/saturation/SaturationCurve.h"

#include <algorithm>
#include <cmath>

SaturationMode saturationModeFrom (std::int32_t mode) noexcept
{
    // Clamped before the cast, so the result is a named mode: 5 becomes clip and -1 becomes tube.
    return static_cast<SaturationMode> (std::min (std::max (mode, std::int32_t { 0 }), std::int32_t { 2 }));
}

const TubeConstants& tubeConstants() noexcept
{
    static const TubeConstants constants = []
    {
        const float offset = faithfulTanh (0.25f);
        return TubeConstants { offset, 1.0f - offset * offset };
    }();
    return constants;
}

float saturationCurve (SaturationMode mode, float a) noexcept
{
    switch (mode)
    {
        case SaturationMode::tube: return tubeCurve (a, tubeConstants());
        case SaturationMode::tape: return tapeCurve (a);
        case SaturationMode::clip: return clipCurve (a);
    }
    return a;
}

float autoGainFactor (SaturationMode mode, float driveGain) noexcept
{
    constexpr int points = 64;
    double inputEnergy = 0.0, outputEnergy = 0.0;

    for (int i = 0; i < points; ++i)
    {
        const float t = 0.2511886f * std::sin (((static_cast<float> (i) + 0.5f) * 6.2831855f) * 0.015625f);
        // A drive of 10 takes the peak to 2.5, which the clip curve flattens to 1 and the division
        // returns as 0.1, so the factor rises above 1.
        const float y = saturationCurve (mode, t * driveGain) / driveGain;
        inputEnergy += static_cast<double> (t * t);
        outputEnergy += static_cast<double> (y * y);
    }

    return outputEnergy > 0.0 ? static_cast<float> (std::sqrt (inputEnergy / outputEnergy)) : 1.0f;
}
