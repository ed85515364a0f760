#pragma once

// One second-order section, already divided by a0: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
// The defaults are the identity section.
struct BiquadCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};
