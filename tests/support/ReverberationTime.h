/*
 * Measures how fast a response decays, in one frequency band if wanted: bandOf returns a filtered
 * copy, and reverberationTime turns the energy left at each sample into a decay time.
 */
#pragma once

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FilterStage.h"

#include <cmath>
#include <cstddef>
#include <vector>

// A response through two band-pass sections at Q 1.4 around one frequency.
inline std::vector<float> bandOf (const std::vector<float>& x, float frequency, double rate)
{
    FilterStage band;
    band.setTarget (designBiquad (BiquadType::bandPass, frequency, 1.4f, 0.0f, rate));
    band.snapToTarget();

    std::vector<float> y (x.size());
    // The output for index 0 feeds index 1, which puts the two sections in series.
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = band.processSample (band.processSample (x[i], 0), 1);
    return y;
}

// Seconds to fall by 60 dB: Schroeder's backward integral, with a line fitted from -5 to -35 dB.
inline double reverberationTime (const std::vector<float>& response, double rate)
{
    std::vector<double> remaining (response.size());
    double sum = 0.0;
    for (std::size_t i = response.size(); i-- > 0;)
    {
        sum += static_cast<double> (response[i]) * static_cast<double> (response[i]);
        remaining[i] = sum;
    }

    double n = 0.0, st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    for (std::size_t i = 0; i < remaining.size(); ++i)
    {
        // Relative to the total energy, so the curve starts at 0 dB and never rises; trailing
        // zeros give minus infinity, which the range test skips.
        const double level = 10.0 * std::log10 (remaining[i] / remaining[0]);
        if (level > -5.0 || level < -35.0)
            continue;
        const double t = static_cast<double> (i) / rate;
        n += 1.0;
        st += t;
        sl += level;
        stt += t * t;
        stl += t * level;
    }
    const double slope = (n * stl - st * sl) / (n * stt - st * st);
    // The slope is in dB per second: -30 gives 2 seconds.
    return -60.0 / slope;
}
