#include "core/dsp/BiquadDesigner.h"

#include "core/dsp/ClampOr.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
template <typename T>
struct RawCoefficients
{
    T b0, b1, b2, a0, a1, a2;
    T cosine = T (1), sine = T (0); // of the design frequency
};

template <typename T>
constexpr T twoPi = T (6.283185307179586);

// The single-precision form keeps the float nearest 2 pi, as the float design always has.
template <>
constexpr float twoPi<float> = 6.2831855f;

template <typename T>
RawCoefficients<T> shelf (bool isLowShelf, T A, T c, T r) noexcept
{
    const T Ap1 = A + T (1);
    const T Am1 = A - T (1);

    if (isLowShelf)
        return { A * ((Ap1 - Am1 * c) + r),
                 T (2) * A * (Am1 - Ap1 * c),
                 A * ((Ap1 - Am1 * c) - r),
                 (Ap1 + Am1 * c) + r,
                 T (-2) * (Am1 + Ap1 * c),
                 (Ap1 + Am1 * c) - r };

    return { A * ((Ap1 + Am1 * c) + r),
             T (-2) * A * (Am1 + Ap1 * c),
             A * ((Ap1 + Am1 * c) - r),
             (Ap1 - Am1 * c) + r,
             T (2) * (Am1 - Ap1 * c),
             (Ap1 - Am1 * c) - r };
}

template <typename T>
RawCoefficients<T> coefficientsFor (BiquadType type, T c, T s, T A, T alpha) noexcept
{
    const T one = T (1);

    switch (type)
    {
        case BiquadType::bell:
            return { one + alpha * A, T (-2) * c, one - alpha * A, one + alpha / A, T (-2) * c, one - alpha / A };

        case BiquadType::lowShelf:
        case BiquadType::highShelf:
        {
            // The shelf term 2 sqrt(A) alpha at a shelf slope of 1.
            const T r = ((std::sqrt (T (2)) * s) * T (0.5)) * (T (2) * std::sqrt (A));
            return shelf (type == BiquadType::lowShelf, A, c, r);
        }

        case BiquadType::highPass:
            return { (one + c) / T (2), -(one + c), (one + c) / T (2), one + alpha, T (-2) * c, one - alpha };

        case BiquadType::lowPass:
            return { (one - c) / T (2), one - c, (one - c) / T (2), one + alpha, T (-2) * c, one - alpha };

        case BiquadType::bandPass:
            return { alpha, T (0), -alpha, one + alpha, T (-2) * c, one - alpha };

        default:
            return { one, T (0), T (0), one, T (0), T (0) };
    }
}

// The cookbook forms at an already clamped frequency, Q and gain, in the precision T.
template <typename T>
RawCoefficients<T> rawDesign (BiquadType type, T f, T Q, T g, T fs) noexcept
{
    const T w0 = (f * twoPi<T>) / fs;
    const T c = std::cos (w0);
    const T s = std::sin (w0);
    const T A = std::pow (T (10), g / T (40));
    const T alpha = s / (Q + Q);

    RawCoefficients<T> raw = coefficientsFor (type, c, s, A, alpha);
    raw.cosine = c;
    raw.sine = s;
    return raw;
}

struct Section
{
    double b0, b1, b2, a1, a2;
};

template <typename T>
Section normalised (const RawCoefficients<T>& raw) noexcept
{
    return { static_cast<double> (raw.b0 / raw.a0), static_cast<double> (raw.b1 / raw.a0),
             static_cast<double> (raw.b2 / raw.a0), static_cast<double> (raw.a1 / raw.a0),
             static_cast<double> (raw.a2 / raw.a0) };
}

// |H|^2 at the frequency whose cosine and sine are c and s (z^-1 = c - js, z^-2 = c2 - j s2).
double squaredGainAt (const Section& x, double c, double s) noexcept
{
    const double c2 = 2.0 * c * c - 1.0;
    const double s2 = 2.0 * s * c;
    const double nr = x.b0 + x.b1 * c + x.b2 * c2;
    const double ni = x.b1 * s + x.b2 * s2;
    const double dr = 1.0 + x.a1 * c + x.a2 * c2;
    const double di = x.a1 * s + x.a2 * s2;
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

// Poles strictly inside the unit circle, and the gains at DC, at the design frequency (cosine c,
// sine s) and at Nyquist within 0.05 dB of the exact design's. Ordinary designs pass; low sections
// at high rates, whose margins fall below a float step, do not.
bool isFaithful (const Section& rounded, const Section& exact, double c, double s) noexcept
{
    const bool stable = std::abs (rounded.a2) < 1.0 && std::abs (rounded.a1) < 1.0 + rounded.a2;
    if (! stable)
        return false;

    constexpr double squaredBound = 1.16e-2; // (1 + 5.8e-3)^2 - 1: 0.05 dB
    constexpr double squaredFloor = 1.0e-6;

    for (const auto& [cosine, sine] : { std::pair { 1.0, 0.0 }, std::pair { c, s }, std::pair { -1.0, 0.0 } })
    {
        const double wanted = squaredGainAt (exact, cosine, sine);
        if (std::abs (squaredGainAt (rounded, cosine, sine) - wanted) > squaredBound * std::max (wanted, squaredFloor))
            return false;
    }

    return true;
}

// Rounds an exact design to float where its poles sit so close to z = 1 that a float step of a1 or
// a2 is a large share of 1 + a1 + a2, the sum that places them: a2 is rounded, then a1 so that the
// sum comes out nearest the exact one (positive, so the poles stay inside), then the numerator so
// that its own sum at z = 1, and with it the gain at DC, follows the exact design's.
BiquadCoefficients toFloat (const Section& s) noexcept
{
    const auto a2 = static_cast<float> (s.a2);
    const double exactSum = (1.0 + s.a1) + s.a2;
    auto a1 = static_cast<float> (exactSum - 1.0 - static_cast<double> (a2));

    const auto sumOf = [a2] (float candidate) { return (1.0 + static_cast<double> (candidate)) + static_cast<double> (a2); };
    for (const float neighbour : { std::nextafter (a1, -4.0f), std::nextafter (a1, 4.0f) })
        if (sumOf (neighbour) > 0.0 && (sumOf (a1) <= 0.0 || std::abs (sumOf (neighbour) - exactSum) < std::abs (sumOf (a1) - exactSum)))
            a1 = neighbour;

    const double dcGain = (s.b0 + s.b1 + s.b2) / exactSum;
    const auto b0 = static_cast<float> (s.b0);
    const auto b1 = static_cast<float> (s.b1);
    const auto b2 = static_cast<float> (dcGain * sumOf (a1) - static_cast<double> (b0) - static_cast<double> (b1));
    return { b0, b1, b2, a1, a2 };
}

struct Design
{
    BiquadCoefficients coefficients;
    bool inDoublePrecision = false;
};

Design design (BiquadType type, float frequencyHz, float q, float gainDb, double sampleRate) noexcept
{
    if (type < BiquadType::bell || type > BiquadType::bandPass)
        return {};

    // Written as a comparison so that a NaN rate falls to the floor too.
    const auto fs = static_cast<float> (sampleRate > 1000.0 ? sampleRate : 1000.0);
    const float hi = std::min (0.45f * fs, 30000.0f);

    const float f = std::max (std::min (finiteOr (frequencyHz, 10.0f), hi), 10.0f);
    const float Q = std::max (std::min (finiteOr (q, 0.1f), 12.0f), 0.1f);
    const float g = std::max (std::min (finiteOr (gainDb, -36.0f), 36.0f), -36.0f);

    const auto raw = rawDesign<float> (type, f, Q, g, fs);

    // Sections from 0.005 of the rate up are well conditioned in single precision: swept over every
    // type, Q and gain, none fails the check above 0.003 of the rate.
    if (f >= 0.005f * fs)
        return { { raw.b0 / raw.a0, raw.b1 / raw.a0, raw.b2 / raw.a0, raw.a1 / raw.a0, raw.a2 / raw.a0 }, false };

    const auto exactRaw = rawDesign<double> (type, f, Q, g, static_cast<double> (fs));
    const auto exact = normalised (exactRaw);

    if (isFaithful (normalised (raw), exact, exactRaw.cosine, exactRaw.sine))
        return { { raw.b0 / raw.a0, raw.b1 / raw.a0, raw.b2 / raw.a0, raw.a1 / raw.a0, raw.a2 / raw.a0 }, false };

    return { toFloat (exact), true };
}
} // namespace

BiquadCoefficients designBiquad (BiquadType type, float frequencyHz, float q, float gainDb, double sampleRate) noexcept
{
    return design (type, frequencyHz, q, gainDb, sampleRate).coefficients;
}

bool designsInDoublePrecision (BiquadType type, float frequencyHz, float q, float gainDb, double sampleRate) noexcept
{
    return design (type, frequencyHz, q, gainDb, sampleRate).inDoublePrecision;
}

