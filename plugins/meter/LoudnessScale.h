#pragma once

#include <cmath>

// Reported wherever nothing has been measured.
inline constexpr double noLoudness = -200.0;

// Loudness in LUFS of a mean K-weighted energy; energies at or below 1e-20 count as silence.
inline double loudnessOfMeanEnergy (double meanEnergy) noexcept
{
    return meanEnergy > 1.0e-20 ? 10.0 * std::log10 (meanEnergy) - 0.691 : noLoudness;
}
