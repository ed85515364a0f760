#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// Amplitude of the sinusoid of a known frequency that best fits samples [from, to) of y, by least
// squares: exact for any window length. Sample i has the phase 2 pi f (firstSample + i) / rate.
inline double fittedAmplitude (const float* y, std::size_t from, std::size_t to, double frequency, double rate,
                               std::int64_t firstSample = 0)
{
    constexpr double twoPi = 6.283185307179586;
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;

    for (auto i = from; i < to; ++i)
    {
        const double phase = twoPi * frequency * static_cast<double> (firstSample + static_cast<std::int64_t> (i)) / rate;
        const double c = std::cos (phase), s = std::sin (phase);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += static_cast<double> (y[i]) * c;
        ys += static_cast<double> (y[i]) * s;
    }

    const double det = cc * ss - cs * cs;
    return std::hypot ((yc * ss - ys * cs) / det, (ys * cc - yc * cs) / det);
}
