/*
 * Checks the biquad designer against worked coefficients and against itself. A table holds pairs
 * of a designed and an expected set: the first rows compare with rounded numbers, the later ones
 * with a second design whose inputs already lie within the limits, so equality shows where an
 * input was clamped. Unknown types have to give the default coefficients. A last test checks that
 * a gain of 0 dB leaves a flat filter.
 */
#include "core/dsp/BiquadDesigner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace
{
// Fixes the order b0, b1, b2, a1, a2, so that a failure message can name a coefficient by its
// index.
std::array<float, 5> asArray (const BiquadCoefficients& c)
{
    return { c.b0, c.b1, c.b2, c.a1, c.a2 };
}

// Makes type values outside the named ones, to reach the fallback.
BiquadType typeNumber (int value)
{
    return static_cast<BiquadType> (value);
}

constexpr float nanValue = std::numeric_limits<float>::quiet_NaN();
constexpr float infValue = std::numeric_limits<float>::infinity();
constexpr double nanRate = std::numeric_limits<double>::quiet_NaN();

// Both sets are computed when the table is built; the loop below only compares them.
struct DesignCase
{
    std::string name;
    BiquadCoefficients designed;
    BiquadCoefficients expected;
    float tolerance;
};
} // namespace

TEST (BiquadDesigner, DesignsTheWorkedCasesClampsOutOfRangeInputsAndFallsBackToIdentity)
{
    using T = BiquadType;
    // With a tolerance of 0, EXPECT_NEAR passes only for equal values, and a NaN fails too.
    const float exact = 0.0f;

    // The worked values are rounded to five decimals, hence 1e-4. For the band-pass at 1 kHz, w =
    // 2 pi / 48 = 0.1309 and alpha = sin (w) / 2 = 0.06526, so b0 = 0.06526 / 1.06526 = 0.06127.
    // The frequency's ceiling is the lower of 30 kHz and 0.45 times the clamped rate: 21600 at 48
    // kHz, 450 at 1 kHz. A non-finite input takes the lower limit, which is why a gain of
    // +infinity ends at -36 dB and not at +36.
    const DesignCase cases[] = {
        { "bell 1 kHz +6 dB", designBiquad (T::bell, 1000.0f, 1.0f, 6.0f, 48000.0),
          { 1.04395f, -1.89532f, 0.86772f, -1.89532f, 0.91168f }, 1e-4f },
        { "high-pass 100 Hz", designBiquad (T::highPass, 100.0f, 0.707f, 0.0f, 48000.0),
          { 0.99079f, -1.98157f, 0.99079f, -1.98149f, 0.98166f }, 1e-4f },
        { "low shelf 120 Hz +6 dB", designBiquad (T::lowShelf, 120.0f, 0.707f, 6.0f, 48000.0),
          { 1.00386f, -1.98122f, 0.97771f, -1.98131f, 0.98148f }, 1e-4f },
        { "high shelf 10 kHz +6 dB", designBiquad (T::highShelf, 10000.0f, 0.707f, 6.0f, 48000.0),
          { 1.48931f, -0.74554f, 0.32203f, -0.10784f, 0.17363f }, 1e-4f },
        { "band-pass 1 kHz", designBiquad (T::bandPass, 1000.0f, 1.0f, 0.0f, 48000.0),
          { 0.06127f, 0.0f, -0.06127f, -1.86141f, 0.87747f }, 1e-4f },
        { "low-pass 18 kHz", designBiquad (T::lowPass, 18000.0f, 0.707f, 0.0f, 48000.0),
          { 0.56901f, 1.13801f, 0.56901f, 0.94276f, 0.33327f }, 1e-4f },

        { "shelves ignore Q", designBiquad (T::lowShelf, 120.0f, 5.0f, 6.0f, 48000.0),
          designBiquad (T::lowShelf, 120.0f, 0.707f, 6.0f, 48000.0), exact },
        { "above 0.45 fs", designBiquad (T::bell, 40000.0f, 1.0f, 6.0f, 48000.0),
          designBiquad (T::bell, 21600.0f, 1.0f, 6.0f, 48000.0), exact },
        { "above 30 kHz", designBiquad (T::bell, 40000.0f, 1.0f, 6.0f, 96000.0),
          designBiquad (T::bell, 30000.0f, 1.0f, 6.0f, 96000.0), exact },
        { "rate below 1 kHz", designBiquad (T::bell, 5000.0f, 1.0f, 6.0f, 500.0),
          designBiquad (T::bell, 450.0f, 1.0f, 6.0f, 1000.0), exact },
        { "frequency below 10 Hz", designBiquad (T::highPass, 1.0f, 0.707f, 0.0f, 500.0),
          designBiquad (T::highPass, 10.0f, 0.707f, 0.0f, 1000.0), exact },
        { "NaN rate", designBiquad (T::bell, 300.0f, 1.0f, 6.0f, nanRate),
          designBiquad (T::bell, 300.0f, 1.0f, 6.0f, 1000.0), exact },
        { "NaN frequency", designBiquad (T::bell, nanValue, 1.0f, 6.0f, 48000.0),
          designBiquad (T::bell, 10.0f, 1.0f, 6.0f, 48000.0), exact },
        { "Q 0", designBiquad (T::bandPass, 1000.0f, 0.0f, 0.0f, 48000.0),
          designBiquad (T::bandPass, 1000.0f, 0.1f, 0.0f, 48000.0), exact },
        { "NaN Q", designBiquad (T::bandPass, 1000.0f, nanValue, 0.0f, 48000.0),
          designBiquad (T::bandPass, 1000.0f, 0.1f, 0.0f, 48000.0), exact },
        { "Q above 12", designBiquad (T::bell, 1000.0f, 40.0f, 6.0f, 48000.0),
          designBiquad (T::bell, 1000.0f, 12.0f, 6.0f, 48000.0), exact },
        { "gain +infinity", designBiquad (T::bell, 1000.0f, 1.0f, infValue, 48000.0),
          designBiquad (T::bell, 1000.0f, 1.0f, -36.0f, 48000.0), exact },
        { "gain above 36 dB", designBiquad (T::highShelf, 5000.0f, 0.707f, 50.0f, 48000.0),
          designBiquad (T::highShelf, 5000.0f, 0.707f, 36.0f, 48000.0), exact },

        { "type 6", designBiquad (typeNumber (6), 1000.0f, 1.0f, 6.0f, 48000.0), {}, exact },
        { "type 7", designBiquad (typeNumber (7), nanValue, nanValue, nanValue, nanRate), {}, exact },
        { "type -1", designBiquad (typeNumber (-1), 100.0f, 3.0f, -12.0f, 44100.0), {}, exact },
    };

    for (const auto& c : cases)
    {
        const auto designed = asArray (c.designed);
        const auto expected = asArray (c.expected);

        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_NEAR (designed[k], expected[k], c.tolerance) << c.name << ", coefficient " << k;
    }
}

// At 0 dB the amplitude factor is 1, so numerator and denominator are the same polynomial and the
// filter passes its input unchanged. The comparison is exact because a difference in the last bit
// would already colour a band that is set to do nothing.
TEST (BiquadDesigner, BellsAndShelvesAtZeroDecibelsAreFlat)
{
    for (const auto type : { BiquadType::bell, BiquadType::lowShelf, BiquadType::highShelf })
        for (const float frequency : { 30.0f, 1000.0f, 15000.0f })
        {
            const auto c = designBiquad (type, frequency, 2.0f, 0.0f, 44100.0);
            EXPECT_EQ (c.b0, 1.0f);
            EXPECT_EQ (c.b1, c.a1);
            EXPECT_EQ (c.b2, c.a2);
        }
}
