#pragma once

#include "core/dsp/BiquadCoefficients.h"

#include <cstdint>

// Any other value, negative ones included, designs the identity section.
enum class BiquadType : std::int32_t
{
    bell = 0,
    lowShelf = 1,
    highShelf = 2,
    highPass = 3,
    lowPass = 4,
    bandPass = 5 // constant 0 dB peak
};

// Clamps every input to a usable range (non-finite ones to the lower bound), so it never fails.
// The design is computed in single precision; where that puts a pole on or outside the unit circle
// or misses the exact design's gain at DC, at the frequency or at Nyquist (low sections at high
// rates), it is computed in double precision and rounded.
BiquadCoefficients designBiquad (BiquadType type, float frequencyHz, float q, float gainDb, double sampleRate) noexcept;

// Whether designBiquad takes the double-precision path for these arguments.
bool designsInDoublePrecision (BiquadType type, float frequencyHz, float q, float gainDb, double sampleRate) noexcept;
