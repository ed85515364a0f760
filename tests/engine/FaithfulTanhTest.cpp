#include "core/dsp/FaithfulTanh.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The error in float steps at the exact value: the distance to the double reference over the
// spacing of floats just below the reference's magnitude (the finer side near powers of two).
double errorInSteps (float x)
{
    const double exact = std::tanh (static_cast<double> (x));
    const auto below = std::nextafter (static_cast<float> (std::fabs (exact)), 0.0f);
    const double step = static_cast<double> (std::fabs (static_cast<float> (std::fabs (exact)) - below));
    return std::fabs (static_cast<double> (faithfulTanh (x)) - exact) / step;
}
} // namespace

// The curves feed it driven samples within +-1000 and shifted ones within +-1000.25. Every
// 61st float of that span is checked, with every float near 0, 1 and the point where tanh rounds to 1.
TEST (FaithfulTanh, StaysWithinOneFloatStepOfTheDoublePrecisionValueOverTheCurvesInputs)
{
    double worst = 0.0;
    const auto lastBits = [] { const float top = 1000.25f; std::uint32_t b; std::memcpy (&b, &top, sizeof b); return b; }();

    for (std::uint32_t bits = 1; bits <= lastBits; bits += 61)
        worst = std::max (worst, errorInSteps (fromBits (bits)));

    for (const float centre : { 1.0e-6f, 0.5f, 1.0f, 9.0f, 9.01f, 10.0f })
    {
        float x = centre;
        for (int k = 0; k < 20000; ++k, x = std::nextafter (x, 20.0f))
            worst = std::max (worst, errorInSteps (x));
    }

    EXPECT_LE (worst, 1.0);
}

TEST (FaithfulTanh, IsExactlyOddAndNeverAboveOne)
{
    for (std::uint32_t bits = 0; bits <= 0x7f800000; bits += 4099)
    {
        const float x = fromBits (bits);
        const float y = faithfulTanh (x);
        ASSERT_EQ (std::signbit (y), std::signbit (x)) << x;
        ASSERT_EQ (faithfulTanh (-x), -y) << x;
        ASSERT_LE (y, 1.0f) << x;
    }
    EXPECT_EQ (faithfulTanh (std::numeric_limits<float>::infinity()), 1.0f);
}
