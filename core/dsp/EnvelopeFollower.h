#pragma once

#include "core/dsp/OnePole.h"

// Peak envelope of a non-negative signal, one step per sample: it rises with the attack
// coefficient while the input is above it and falls with the release coefficient otherwise.
struct EnvelopeFollower
{
    // exp(-1 / (T fs)) for a time of T milliseconds; the sample count is taken in double.
    static float coefficient (float timeMs, double sampleRate) noexcept
    {
        return onePoleCoefficient (static_cast<float> (static_cast<double> (timeMs) * sampleRate * 0.001));
    }

    static float advance (float envelope, float input, float attackCoef, float releaseCoef) noexcept
    {
        const float coef = input > envelope ? attackCoef : releaseCoef;
        return envelope + (1.0f - coef) * (input - envelope);
    }
};
