#pragma once

#include <cmath>
#include <cstddef>

// sin x for a float argument, evaluated in double precision and rounded once: within one float
// step of the true value (faithful) and exactly odd, for |x| up to about 3e6, where k (pi)high
// stops being exact. Plain arithmetic without branches or table look-ups, so that several calls
// side by side can share vector registers, which std::sin for float cannot.
inline float faithfulSine (float argument) noexcept
{
    const double x = argument;

    // k, the nearest multiple of pi, rounded to nearest even by the 1.5 * 2^52 shifter.
    constexpr double shifter = 6755399441055744.0;
    constexpr double inversePi = 0.318309886183790671538;
    const double k = (x * inversePi + shifter) - shifter;

    // pi in two parts; the first has 33 bits, so k times it is exact.
    constexpr double piHigh = 3.14159265346825122833e+00;
    constexpr double piLow = 1.21542010130123844986e-10;
    const double r = (x - k * piHigh) - k * piLow;

    // sin r on [-pi / 2, pi / 2] by its series to r^15: the first term left out is at most 6.1e-12.
    const double r2 = r * r;
    // Written as r (1 + ...), which keeps the sign of a zero.
    const double series = r * (1.0 + r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0
                        + r2 * (-1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0))))))));

    // sin x = (-1)^k sin r; k - 2 round(k / 2) is 0 for even k and +-1 for odd k.
    const double half = (k * 0.5 + shifter) - shifter;
    const double sign = 1.0 - 2.0 * std::fabs (k - 2.0 * half);
    return static_cast<float> (sign * series);
}

// Many sines at once, compiled on its own so that the loop is vectorised rather than unrolled
// into a caller's loop.
void faithfulSines (const float* arguments, float* results, std::size_t count) noexcept;
