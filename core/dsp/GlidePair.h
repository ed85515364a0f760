#pragma once

#include <cmath>

// In single precision a one-pole step stalls a few rounding steps short of its target: once the
// step `next` no longer moves the value, the value moves one float step toward the target instead,
// so every glide lands exactly.
inline float glideOnward (float current, float next, float target) noexcept
{
    return next != current ? next : std::nextafter (current, target);
}

// A smoothed gain or time: the current value moves toward the target by a one-pole step per
// sample and lands on it exactly.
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
        current = glideOnward (current, current + (target - current) * step, target);
        return current;
    }

    bool hasLanded() const noexcept { return current == target; }
};

// A landed pair stays where it is without the cost of a step.
inline void glideUnlessLanded (GlidePair& pair, float step) noexcept
{
    if (! pair.hasLanded())
        pair.advance (step);
}
