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
        return filter (coefs, isLandedIdentity(), x, s[0], s[1], s[2], s[3]);
    }

    // One sample through coefficients c with the history x1, x2, y1, y2, which it updates. The one
    // rule every stage follows, whoever holds the history.
    // - A landed identity (see isLandedIdentity) passes its input bit for bit once what remains of
    //   an earlier response, y - x in the history, has decayed through the poles; the plain form
    //   would add rounding noise that low sections at high rates amplify.
    // - Decaying tails never turn denormal (flushed, for the identity too).
    // - A history that turns non-finite starts again from silence instead of staying NaN.
    static float filter (const std::array<float, 5>& c, bool identity, float x,
                         float& x1, float& x2, float& y1, float& y2) noexcept
    {
        float y = x;
        bool settled = false;

        if (identity)
        {
            // Once the remainder is under 1e-5 of the signal (-100 dB), rounding y = x + remainder
            // would only keep it alive as noise, so it is dropped, and the history with it.
            const float remainder = -c[3] * (y1 - x1) - c[4] * (y2 - x2);
            settled = std::fabs (remainder) < 1e-20f || std::fabs (remainder) <= 1e-5f * std::fabs (x);
            if (! settled)
                y = x + remainder;
        }
        else
        {
            y = ((c[1] * x1 + c[0] * x) + c[2] * x2) - c[3] * y1 - c[4] * y2;
        }

        y = flushed (y);

        if (! std::isfinite (y))
        {
            x1 = x2 = y1 = y2 = 0.0f;
            return 0.0f;
        }

        x2 = x1;
        x1 = x;
        y2 = settled ? x2 : y1;
        y1 = y;
        return y;
    }

    // The plain form alone, for owners that check their histories once a block with
    // restartIfNonFinite instead of once a sample.
    static float filterPlain (const std::array<float, 5>& c, float x, float& x1, float& x2, float& y1, float& y2) noexcept
    {
        const float y = flushed (((c[1] * x1 + c[0] * x) + c[2] * x2) - c[3] * y1 - c[4] * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    static void restartIfNonFinite (float& x1, float& x2, float& y1, float& y2) noexcept
    {
        if (! (std::isfinite (x1) && std::isfinite (x2) && std::isfinite (y1) && std::isfinite (y2)))
            x1 = x2 = y1 = y2 = 0.0f;
    }

    // Decaying tails never turn denormal: anything below 1e-20 in magnitude is silence.
    static float flushed (float y) noexcept { return std::fabs (y) < 1e-20f ? 0.0f : y; }

    // True once the coefficients sit on their target and that target's zeros cancel its poles
    // (b0 = 1, b1 = a1, b2 = a2): the identity, a 0 dB bell or shelf, a filter switched off.
    bool isLandedIdentity() const noexcept
    {
        return coefs == target && coefs[0] == 1.0f && coefs[1] == coefs[3] && coefs[2] == coefs[4];
    }

    // A landed identity whose channel history holds no earlier response: it passes its input as it is.
    bool isIdle (std::size_t channel) const noexcept
    {
        const float* const s = state.data() + channel * 4;
        return isLandedIdentity() && s[0] == s[2] && s[1] == s[3];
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

// One glide step for a stage its owner marks as gliding; the mark clears once the stage has
// landed, after which further steps would not change it.
inline void glideUnlessLanded (FilterStage& filter, bool& gliding) noexcept
{
    if (gliding)
        gliding = filter.glideAndLand();
}
