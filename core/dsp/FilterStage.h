#pragma once

#include "core/dsp/BiquadCoefficients.h"

#include <array>
#include <cmath>
#include <cstddef>

// A two-channel direct-form-I biquad whose coefficients glide toward a target by a one-pole step,
// so that parameter changes never switch coefficients abruptly. A plain record: the owning engine
// sets glide from its own smoothing time and decides when each stage glides.
struct FilterStage
{
    // Per channel: x1, x2, y1, y2.
    std::array<float, 8> state {};
    // b0, b1, b2, a1, a2.
    std::array<float, 5> coefs { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::array<float, 5> target { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    // Fraction of the remaining distance covered per step, in (0, 1].
    float glide = 1.0f;

    // Not guarded against non-finite input: owners that can receive it sanitise first.
    float processSample (float x, std::size_t channel) noexcept
    {
        float* const s = state.data() + channel * 4;
        float y = ((coefs[1] * s[0] + coefs[0] * x) + coefs[2] * s[1]) - coefs[3] * s[2] - coefs[4] * s[3];

        // Decaying tails must never turn denormal.
        if (std::fabs (y) < 1e-20f)
            y = 0.0f;

        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        return y;
    }

    // No threshold: the coefficients close in exponentially and land only through rounding.
    void advanceGlide() noexcept
    {
        for (std::size_t k = 0; k < coefs.size(); ++k)
            coefs[k] = (target[k] - coefs[k]) * glide + coefs[k];
    }

    // One glide step that always lands; false once the stage sits on its target. Each coefficient's
    // step rounds on its own, so in single precision a plain glide can stall short of the target
    // (by up to 1 / (2 glide) ulps: a high-pass left there passes DC) or, where steps are about an
    // ulp, wander outside the stable region between two stable designs. Either way the stage
    // goes to its target.
    bool glideAndLand() noexcept
    {
        const auto before = coefs;
        advanceGlide();
        if (coefs != before && hasStablePoles())
            return true;

        snapToTarget();
        return false;
    }

    // Inside the triangle |a2| < 1, |a1| < 1 + a2; taken in double, as the margins of low sections
    // at high rates are below a float step.
    bool hasStablePoles() const noexcept
    {
        const double a1 = coefs[3], a2 = coefs[4];
        return a2 < 1.0 && a2 > -1.0 && 1.0 + a1 + a2 > 0.0 && 1.0 - a1 + a2 > 0.0;
    }

    void setTarget (const BiquadCoefficients& c) noexcept
    {
        target = { c.b0, c.b1, c.b2, c.a1, c.a2 };
    }

    void snapToTarget() noexcept { coefs = target; }

    void clearState() noexcept { state = {}; }
};
