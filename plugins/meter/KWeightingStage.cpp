/*
 * Derives the coefficients of two second-order filter sections from the sample rate, taking a
 * tangent so that each analog corner lands at the right digital frequency. LoudnessMeter::prepare
 * copies each result for two channels, and processRun feeds the shelf into the high-pass.
 */
#include "plugins/meter/KWeightingStage.h"

#include <cmath>

KWeightingStage designKWeightingShelf (double sampleRate) noexcept
{
    const double k = std::tan (5284.078578647628 / sampleRate);
    const double q = 0.7071752369554196;
    const double vh = std::pow (10.0, 0.1999921926985);
    const double vb = std::pow (vh, 0.49966677415454);
    const double a0 = 1.0 + k / q + k * k;

    KWeightingStage stage;
    // At DC the gain is 1, because both polynomials sum to 4k²/a0; at Nyquist it is vh, about
    // 1.585 or +4 dB.
    stage.b0 = (vh + vb * k / q + k * k) / a0;
    stage.b1 = 2.0 * (k * k - vh) / a0;
    stage.b2 = (vh - vb * k / q + k * k) / a0;
    stage.a1 = 2.0 * (k * k - 1.0) / a0;
    stage.a2 = (1.0 - k / q + k * k) / a0;
    return stage;
}

KWeightingStage designKWeightingHighPass (double sampleRate) noexcept
{
    const double k = std::tan (119.8061151453059 / sampleRate);
    const double q = 0.5003270373253953;
    const double a0 = 1.0 + k / q + k * k;

    // The numerator stays 1, -2, 1: the curve is normalised to unity in the pass band.
    KWeightingStage stage;
    stage.b0 = 1.0;
    stage.b1 = -2.0;
    stage.b2 = 1.0;
    stage.a1 = 2.0 * (k * k - 1.0) / a0;
    stage.a2 = (1.0 - k / q + k * k) / a0;
    return stage;
}
