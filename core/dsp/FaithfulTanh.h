#pragma once

#include <algorithm>
#include <cmath>

// tanh in single precision, within one float step of the exact value, without a library call, so a
// loop of them vectorises. Exactly odd and never above 1 in magnitude.
//
// The value is a convergent of Lambert's continued fraction, x P(x^2) / Q(x^2), evaluated in
// double. Every coefficient is positive, so the evaluation cannot cancel; its relative error stays
// below 2e-9 up to |x| = 10, about a thirtieth of a float step. Beyond 10 the exact value rounds to 1.
inline float faithfulTanh (float x) noexcept
{
    const double ax = std::min (static_cast<double> (std::fabs (x)), 10.0);
    const double z = ax * ax;

    const double p = ((((((1.6154349370997664e-16 * z + 1.1534205450892331e-12) * z + 1.2820269358666827e-09) * z
                        + 4.935803703086729e-07) * z + 8.0277321656632e-05) * z + 0.00561941251596424) * z
                      + 0.14942528735632185) * z + 1.0;
    const double q = ((((((1.9385219245197195e-14 * z + 4.4983401258480094e-11) * z + 2.8204592589067017e-08) * z
                        + 6.9806366657940875e-06) * z + 0.0007492550021285653) * z + 0.033205619412515965) * z
                      + 0.4827586206896552) * z + 1.0;

    const auto magnitude = static_cast<float> (std::min (ax * p / q, 1.0));
    return std::copysign (magnitude, x);
}
