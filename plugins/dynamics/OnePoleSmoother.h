#pragma once

#include "core/dsp/OnePole.h"

#include <cmath>

// A parameter value that glides toward its target by a one-pole step per sample and lands on it
// once within 1e-6.
struct OnePoleSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    float coefficient = 0.0f;

    // Glides over 10 ms, the sample count taken in single precision.
    void snapTo (float value, double sampleRate) noexcept
    {
        current = value;
        target = value;
        coefficient = onePoleCoefficient (static_cast<float> (sampleRate) * 0.01f);
    }

    float nextValue() const noexcept
    {
        const float next = (current - target) * coefficient + target;
        return std::fabs (next - target) < 1e-6f ? target : next;
    }

    float advance() noexcept
    {
        current = nextValue();
        return current;
    }

    // True when a step leaves the value where it is; it then stays there until the target moves.
    // In single precision that is not always on the target: far from 0 the step can stall a few
    // rounding steps short of it.
    bool isStationary() const noexcept { return nextValue() == current; }
};
