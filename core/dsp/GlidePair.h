#pragma once

#include <cmath>

// A smoothed gain or time: the current value moves toward the target by a one-pole step per
// sample. In single precision that step stalls a few rounding steps short of the target, so once
// it no longer moves the value, the value moves one float step toward the target instead; every
// glide therefore lands exactly.
struct GlidePair
{
    float current = 0.0f;
    float target = 0.0f;

    void snapTo (float value) noexcept
    {
        current = value;
        target = value;
    }

    void snapToTarget() noexcept { current = target; }

    // current += (target - current) * step; returns the new current value.
    float advance (float step) noexcept
    {
        const float next = current + (target - current) * step;
        current = next != current ? next : std::nextafter (current, target);
        return current;
    }

    bool hasLanded() const noexcept { return current == target; }
};
