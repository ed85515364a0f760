#include "core/dsp/FaithfulSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// True when y is one of the two floats next to the exact value.
bool isFaithful (float y, double exact)
{
    const auto nearest = static_cast<float> (exact);
    const float other = std::nextafter (nearest, static_cast<double> (nearest) < exact ? 2.0f : -2.0f);
    return y == nearest || y == other;
}
} // namespace

TEST (FaithfulSine, StaysWithinOneFloatStepOfTheTrueSineAndIsExactlyOdd)
{
    // A spread of floats from 2^-20 up to 2^20, about nine million of them, every one checked.
    const std::uint32_t first = 0x35800000, last = 0x49800000;
    for (std::uint32_t bits = first; bits < last; bits += 37)
    {
        const float x = fromBits (bits);
        const float y = faithfulSine (x);
        ASSERT_TRUE (isFaithful (y, std::sin (static_cast<double> (x)))) << x << ": " << y;
        ASSERT_EQ (faithfulSine (-x), -y) << x;
        ASSERT_LE (std::fabs (y), 1.0f) << x;
    }
}

TEST (FaithfulSine, IsExactAtZeroAndTinyArguments)
{
    EXPECT_EQ (faithfulSine (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (faithfulSine (-0.0f)));
    EXPECT_EQ (faithfulSine (1e-30f), 1e-30f);
}
