#pragma once

#include <algorithm>
#include <cmath>

// One-pole high-pass on a detector signal, one state per channel. While it is off it still tracks
// its input, so switching it on starts from a zero output history.
struct DetectorHighPass
{
    struct Coefficient
    {
        bool enabled = false;
        float k = 0.0f;
    };

    static Coefficient coefficientFor (float hz, double sampleRate) noexcept
    {
        if (! (hz > 0.0f))
            return {};

        constexpr float twoPi = 6.283185307179586f;
        const auto fs = static_cast<float> (sampleRate);
        return { true, std::exp (-twoPi * std::min (hz, 0.45f * fs) / fs) };
    }

    float process (float d, Coefficient coefficient) noexcept
    {
        if (! coefficient.enabled)
        {
            x1 = d;
            y1 = 0.0f;
            return d;
        }

        float y = (d + y1 - x1) * coefficient.k;
        if (std::fabs (y) < 1e-20f)
            y = 0.0f;

        x1 = d;
        y1 = y;
        return y;
    }

    float x1 = 0.0f;
    float y1 = 0.0f;
};
