/*
 * Turns a snapshot of EQ settings into the decibel response that a display can draw. designCurve
 * makes seven biquad sections plus an output gain, and curveLevelDb then adds up their levels at
 * one frequency. Both must be given the same rate, which curveSampleRate first makes finite and
 * large enough.
 */
#include "plugins/eq/EQCurve.h"

#include "core/dsp/BiquadDesigner.h"

#include <algorithm>
#include <cmath>

namespace
{
// The shelves, the high-pass and the low-pass run at this single-precision Q in the engine too.
constexpr float fixedQ = 0.707f;

// Evaluates the section on the unit circle from the cosine and sine of w and 2w, which the caller
// works out once for all seven. The imaginary parts have their sign reversed, which squaring
// cancels.
double sectionLevelDb (const BiquadCoefficients& k, double c1, double s1, double c2, double s2) noexcept
{
    const auto b0 = static_cast<double> (k.b0), b1 = static_cast<double> (k.b1), b2 = static_cast<double> (k.b2);
    const auto a1 = static_cast<double> (k.a1), a2 = static_cast<double> (k.a2);

    const double nr = b0 + b1 * c1 + b2 * c2;
    const double ni = b1 * s1 + b2 * s2;
    const double dr = 1.0 + a1 * c1 + a2 * c2;
    const double di = a1 * s1 + a2 * s2;
    // The floors keep the logarithm finite at a perfect null, such as a high-pass at 0 Hz.
    return 10.0 * std::log10 (std::max (nr * nr + ni * ni, 1.0e-30) / std::max (dr * dr + di * di, 1.0e-30));
}
} // namespace

double curveSampleRate (double processorRate) noexcept
{
    return std::isfinite (processorRate) && processorRate >= 1000.0 ? processorRate : 48000.0;
}

EQCurve designCurve (const EQCurveSettings& s, double sampleRate) noexcept
{
    EQCurve curve;
    curve.outputDb = s.outputDb;

    if (s.highPassHz > 0.0f)
        curve.sections[0] = designBiquad (BiquadType::highPass, s.highPassHz, fixedQ, 0.0f, sampleRate);

    curve.sections[1] = designBiquad (BiquadType::lowShelf, s.lowShelfHz, fixedQ, s.lowShelfGainDb, sampleRate);

    // The reduction comes off before the design, so a +6 dB bell reduced by 4 dB is drawn as a +2
    // dB bell.
    for (std::size_t bell = 0; bell < s.bellHz.size(); ++bell)
        curve.sections[2 + bell] = designBiquad (BiquadType::bell, s.bellHz[bell], s.bellQ[bell],
                                                 s.bellGainDb[bell] - s.reductionsDb[bell], sampleRate);

    curve.sections[5] = designBiquad (BiquadType::highShelf, s.highShelfHz, fixedQ, s.highShelfGainDb, sampleRate);

    if (s.lowPassHz > 0.0f)
        curve.sections[6] = designBiquad (BiquadType::lowPass, s.lowPassHz, fixedQ, 0.0f, sampleRate);

    return curve;
}

float curveLevelDb (const EQCurve& curve, float frequencyHz, double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    const double w = twoPi * static_cast<double> (frequencyHz) / sampleRate;
    const double c1 = std::cos (w), s1 = std::sin (w);
    const double c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);

    float level = curve.outputDb;
    for (const auto& section : curve.sections)
        level += static_cast<float> (sectionLevelDb (section, c1, s1, c2, s2));
    return level;
}
