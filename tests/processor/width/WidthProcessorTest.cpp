/*
 * Compares the whole processor with the bare width engine on the same noise and expects equal
 * samples. DrivenProcessor feeds one side through parameters, buses and processBlock; engineOutput
 * feeds the other from a WidthSettings built by hand. The remaining tests cover latency, tail and
 * the state before prepare.
 */
#include "core/LirelProcessor.h"
#include "plugins/effects/width/WidthParameters.h"
#include "support/DrivenProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr int blockSize = drivenBlockSize;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

using Width = DrivenProcessor;
} // namespace

TEST (WidthProcessor, ProcessesItsParametersAsTheEngineDoesInEitherLayout)
{
    // Percentages become factors, 150 to 1.5 and 40 to 0.4. They stay written as products with
    // 0.01f because the comparison is exact and a product may round to a neighbouring float.
    WidthSettings expected;
    expected.width = 150.0f * 0.01f;
    expected.doubler = 40.0f * 0.01f;
    expected.doublerDelayMs = 22.5f;
    expected.detuneCents = 12.3f;
    expected.monoBelowHz = 90.0f;
    expected.outputDb = -4.5f;

    for (const auto& layout : { ChannelSet::mono(), ChannelSet::stereo() })
    {
        Width width { layout };
        ASSERT_TRUE (width.layoutApplied);
        width.set ({ { "width", 150.0f }, { "doubler", 40.0f }, { "dbltime", 22.5f }, { "detune", 12.3f },
                     { "mono", 90.0f }, { "out", -4.5f } });
        width.prepare();

        // 10317 samples: 20 full blocks, then a short one of 77.
        const auto input = whiteNoise (width.channels(), blockSize * 20 + 77, 3);
        EXPECT_TRUE (bitEqual (width.process (input), engineOutput (expected, input))) << layout.getDescription();
    }
}

TEST (WidthProcessor, HandsNonFiniteValuesToTheEngineForItsFallbacks)
{
    Width width;
    width.prepare();
    // Writing the raw values skips the range conversion a host change goes through, so NaN arrives
    // intact.
    for (const auto parameter : { WidthParameter::width, WidthParameter::doubler, WidthParameter::dbltime,
                                  WidthParameter::detune, WidthParameter::mono, WidthParameter::out })
        width.storeRaw (parameter, notANumber);

    const WidthSettings allNotANumbers { notANumber, notANumber, notANumber, notANumber, notANumber, notANumber };
    const auto input = whiteNoise (2, blockSize * 10, 5);
    // bitEqual treats NaN as different from itself, so passing also means that no output sample is
    // NaN.
    EXPECT_TRUE (bitEqual (width.process (input), engineOutput (allNotANumbers, input)));
}

TEST (WidthProcessor, ReportsNoLatencyAndNoTail)
{
    Width width;
    width.set ({ { "doubler", 100.0f }, { "dbltime", 40.0f } });
    width.prepare();
    EXPECT_EQ (width.processor->getLatencySamples(), 0);
    EXPECT_EQ (width.processor->getTailLengthSeconds(), 0.0);
}

TEST (WidthProcessor, LeavesTheAudioUntouchedBeforeItIsPrepared)
{
    Width width;
    width.set ({ { "width", 0.0f } });
    // No prepare() here, and DrivenProcessor's constructor doesn't call it either.
    const auto input = whiteNoise (2, blockSize * 2, 7);
    EXPECT_TRUE (bitEqual (width.process (input), input));
}
