#include "core/dsp/BiquadDesigner.h"

#include <algorithm>
#include <cmath>

namespace
{
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

struct RawCoefficients
{
    float b0, b1, b2, a0, a1, a2;
};

RawCoefficients shelf (bool isLowShelf, float A, float c, float r) noexcept
{
    const float Ap1 = A + 1.0f;
    const float Am1 = A - 1.0f;

    if (isLowShelf)
        return { A * ((Ap1 - Am1 * c) + r),
                 2.0f * A * (Am1 - Ap1 * c),
                 A * ((Ap1 - Am1 * c) - r),
                 (Ap1 + Am1 * c) + r,
                 -2.0f * (Am1 + Ap1 * c),
                 (Ap1 + Am1 * c) - r };

    return { A * ((Ap1 + Am1 * c) + r),
             -2.0f * A * (Am1 + Ap1 * c),
             A * ((Ap1 + Am1 * c) - r),
             (Ap1 - Am1 * c) + r,
             2.0f * (Am1 - Ap1 * c),
             (Ap1 - Am1 * c) - r };
}
} // namespace

BiquadCoefficients designBiquad (BiquadType type, float frequencyHz, float q, float gainDb, double sampleRate) noexcept
{
    // Written as a comparison so that a NaN rate falls to the floor too.
    const auto fs = static_cast<float> (sampleRate > 1000.0 ? sampleRate : 1000.0);
    const float hi = std::min (0.45f * fs, 30000.0f);

    const float f = std::max (std::min (finiteOr (frequencyHz, 10.0f), hi), 10.0f);
    const float Q = std::max (std::min (finiteOr (q, 0.1f), 12.0f), 0.1f);
    const float g = std::max (std::min (finiteOr (gainDb, -36.0f), 36.0f), -36.0f);

    const float w0 = (f * 6.2831855f) / fs;
    const float c = std::cos (w0);
    const float s = std::sin (w0);
    const float A = std::pow (10.0f, g / 40.0f);
    const float alpha = s / (Q + Q);

    RawCoefficients raw {};

    switch (type)
    {
        case BiquadType::bell:
            raw = { 1.0f + alpha * A, -2.0f * c, 1.0f - alpha * A, 1.0f + alpha / A, -2.0f * c, 1.0f - alpha / A };
            break;

        case BiquadType::lowShelf:
        case BiquadType::highShelf:
        {
            // The shelf term 2 sqrt(A) alpha at a shelf slope of 1.
            const float r = ((std::sqrt (2.0f) * s) * 0.5f) * (2.0f * std::sqrt (A));
            raw = shelf (type == BiquadType::lowShelf, A, c, r);
            break;
        }

        case BiquadType::highPass:
            raw = { (1.0f + c) / 2.0f, -(1.0f + c), (1.0f + c) / 2.0f, 1.0f + alpha, -2.0f * c, 1.0f - alpha };
            break;

        case BiquadType::lowPass:
            raw = { (1.0f - c) / 2.0f, 1.0f - c, (1.0f - c) / 2.0f, 1.0f + alpha, -2.0f * c, 1.0f - alpha };
            break;

        case BiquadType::bandPass:
            raw = { alpha, 0.0f, -alpha, 1.0f + alpha, -2.0f * c, 1.0f - alpha };
            break;

        default:
            return {};
    }

    return { raw.b0 / raw.a0, raw.b1 / raw.a0, raw.b2 / raw.a0, raw.a1 / raw.a0, raw.a2 / raw.a0 };
}
