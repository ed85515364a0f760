#pragma once

// One biquad of the K-weighting curve, transposed direct form II with a0 = 1, in double precision.
// Its state is never flushed: the measurement keeps even the quietest tail.
struct KWeightingStage
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void clearState() noexcept
    {
        z1 = 0.0;
        z2 = 0.0;
    }
};

// The two sections of the K-weighting, designed from their analog prototypes at the given rate, so
// every rate gets the same curve rather than one rate's fixed coefficients.
KWeightingStage designKWeightingShelf (double sampleRate) noexcept;
KWeightingStage designKWeightingHighPass (double sampleRate) noexcept;
