#pragma once

#include "core/dsp/GlidePair.h"
#include "core/dsp/OnePole.h"

#include <cmath>

// A parameter value that glides toward its target by a one-pole step per sample and lands on it
// once within 1e-6. Where the step stalls short of that, the value keeps moving a float step per
// sample, so a ratio glided back to 1 ends on 1 and reduces nothing.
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
        const float next = glideOnward (current, (current - target) * coefficient + target, target);
        return std::fabs (next - target) < 1e-6f ? target : next;
    }

    float advance() noexcept
    {
        current = nextValue();
        return current;
    }

    // True once the value sits on its target: a step then leaves it there until the target moves.
    bool isStationary() const noexcept { return current == target; }
};
