/*
 * Checks a five-coefficient filter section from two sides: how its coefficients travel to a target
 * and how it filters samples with a separate history per channel. A target is set first, then
 * either snapped to or approached one step per call, and processSample uses the coefficients as
 * they stand. The glide tests run two copies of one stage side by side, one with the plain step
 * and one with the landing step, to show where they agree and where they part.
 */
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FilterStage.h"
#include "core/dsp/OnePole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (FilterStage, GlideCoversItsFractionOfTheRemainingDistancePerStep)
{
    FilterStage stage;
    stage.coefs = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    stage.setTarget ({ 1.0f, 1.0f, 1.0f, 1.0f, 1.0f });
    stage.glide = 0.5f;

    // Half the remaining distance per step from 0 to 1: 0.5, 0.75, 0.875. These are exact in
    // binary, so EXPECT_EQ is fair.
    for (const float expected : { 0.5f, 0.75f, 0.875f })
    {
        stage.advanceGlide();
        for (const float c : stage.coefs)
            EXPECT_EQ (c, expected);
    }

    // (target - c) + c lands on the target only to within a rounding step.
    stage.setTarget ({ 0.3f, -1.7f, 0.2f, -1.1f, 0.4f });
    stage.glide = 1.0f;
    stage.advanceGlide();
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ (stage.coefs[k], stage.target[k]);
}

TEST (FilterStage, FiltersEachChannelInDirectFormOneWithItsOwnHistory)
{
    // Coefficients that round, and an input that keeps all five terms live: a different order of
    // summation gives different bits.
    FilterStage stage;
    stage.setTarget (designBiquad (BiquadType::bell, 1234.0f, 0.7f, 5.3f, 44100.0));
    stage.snapToTarget();
    const auto c = stage.coefs;

    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    float plain[4] = {};
    float x = 0.37f;
    for (int t = 0; t < 200; ++t)
    {
        // An impulse, then a repeatable sequence without a random generator: 1.0 gives 3.81, whose
        // fraction 0.81 less 0.5 is 0.31.
        x = t == 0 ? 1.0f : std::fmod (x * 3.7f + 0.11f, 1.0f) - 0.5f;
        const float expected = ((c[1] * x1 + c[0] * x) + c[2] * x2) - c[3] * y1 - c[4] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = expected;

        ASSERT_EQ (stage.processSample (x, 1), expected) << "sample " << t;
        ASSERT_EQ (FilterStage::filterPlain (c, x, plain[0], plain[1], plain[2], plain[3]), expected) << "sample " << t;
        // Runs between the samples of channel 1, so any shared history would leak into this
        // output.
        ASSERT_EQ (stage.processSample (0.0f, 0), 0.0f) << "channel 0 sees silence throughout";
    }

    stage.clearState();
    EXPECT_EQ (stage.processSample (2.0f, 1), 2.0f * c[0]);
}

TEST (FilterStage, IdentityPassesInputAndTinyOutputsAreFlushedToZero)
{
    FilterStage stage;
    for (const float x : { 0.7f, -3.0e5f, 1e-19f })
        EXPECT_EQ (stage.processSample (x, 0), x);

    // The flush threshold lies between 1e-19, which passed above, and 1e-21. Input history keeps
    // the tiny value; output history keeps the zero.
    EXPECT_EQ (stage.processSample (1e-21f, 0), 0.0f);
    EXPECT_EQ (stage.state[2], 0.0f) << "the flushed output is what the history keeps";
    EXPECT_EQ (stage.state[0], 1e-21f);
}

TEST (FilterStage, HistoryThatTurnsNonFiniteStartsAgainFromSilenceOnTheNextSample)
{
    FilterStage stage;
    stage.setTarget (designBiquad (BiquadType::bell, 1000.0f, 1.0f, 6.0f, 48000.0));
    stage.snapToTarget();
    // Four values per channel; the NaN sits in the first channel's input history. The sample that
    // meets it is dropped, not stored, so all four read zero afterwards.
    stage.state = { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    EXPECT_EQ (stage.processSample (0.5f, 0), 0.0f);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ (stage.state[k], 0.0f);

    const auto b0 = stage.coefs[0];
    EXPECT_EQ (stage.processSample (0.5f, 0), 0.5f * b0) << "a fresh history filters as from silence";
}

TEST (FilterStage, LandedZeroDecibelSectionPassesItsInputBitForBit)
{
    for (const auto type : { BiquadType::bell, BiquadType::lowShelf, BiquadType::highShelf })
    {
        FilterStage stage;
        // A narrow 30 Hz section at 384 kHz has poles very close to the unit circle, where
        // rounding in the recursion would show most.
        stage.setTarget (designBiquad (type, 30.0f, 10.0f, 0.0f, 384000.0));
        stage.snapToTarget();
        ASSERT_TRUE (stage.isLandedIdentity());

        float x = 0.3f;
        for (int i = 0; i < 20000; ++i)
        {
            x = std::fmod (x * 3.7f + 0.11f, 1.0f) - 0.5f;
            ASSERT_EQ (stage.processSample (x, 1), x) << "sample " << i;
        }
        EXPECT_TRUE (stage.isIdle (1));
    }
}

namespace
{
FilterStage stageGliding (double rate, const BiquadCoefficients& from, const BiquadCoefficients& to)
{
    FilterStage stage;
    stage.glide = onePoleStep (static_cast<float> (0.01 * rate));
    // Snapping to the first target before setting the second leaves the coefficients at from and
    // the target at to, ready to glide.
    stage.setTarget (from);
    stage.snapToTarget();
    stage.setTarget (to);
    return stage;
}
} // namespace

TEST (FilterStage, LandingGlideFollowsThePlainGlideUntilItSitsExactlyOnTheTarget)
{
    auto landing = stageGliding (48000.0, designBiquad (BiquadType::bell, 6500.0f, 1.0f, -6.0f, 48000.0),
                                 designBiquad (BiquadType::bell, 6500.0f, 1.0f, -5.0f, 48000.0));
    auto plain = landing;

    int steps = 0;
    // Returns true while still under way, so the step that lands ends the loop and is not compared
    // with the plain glide.
    while (landing.glideAndLand())
    {
        plain.advanceGlide();
        ASSERT_EQ (landing.coefs, plain.coefs) << "step " << steps;
        ASSERT_LT (++steps, 100000);
    }

    EXPECT_EQ (landing.coefs, landing.target);
    EXPECT_FALSE (landing.glideAndLand()) << "a landed stage stays landed";

    for (int i = 0; i < 100000; ++i)
        plain.advanceGlide();
    EXPECT_NE (plain.coefs, plain.target) << "the plain glide stalls short of its target";
}

TEST (FilterStage, LandingGlideOfALowBellAtAHighRateNeverLeavesTheStableRegion)
{
    constexpr double rate = 384000.0;
    auto landing = stageGliding (rate, designBiquad (BiquadType::bell, 200.0f, 0.25f, 0.0f, rate),
                                 designBiquad (BiquadType::bell, 200.0f, 0.25f, -6.0f, rate));
    auto plain = landing;

    // Records whether the plain glide was unstable at some step. Without that the assertion on the
    // landing glide would prove little.
    bool plainLeft = false;
    for (int step = 0; step < 20000; ++step)
    {
        landing.glideAndLand();
        plain.advanceGlide();
        ASSERT_TRUE (landing.hasStablePoles()) << "step " << step;
        plainLeft = plainLeft || ! plain.hasStablePoles();
    }

    EXPECT_TRUE (plainLeft) << "the case must be one the plain glide gets wrong";
    EXPECT_EQ (landing.coefs, landing.target);
}
