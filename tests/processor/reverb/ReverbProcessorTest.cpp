/*
 * Checks that the processor adds nothing of its own to the reverb engine: the same noise goes
 * through the driven processor and through engineOutput with equivalent settings, and the results
 * must match bit for bit. Further tests cover the reported tail, audio before preparation and
 * allocation while playing. Where a test needs a value such as NaN, storeRaw puts it straight into
 * the parameter's raw storage.
 */
#include "core/LirelProcessor.h"
#include "plugins/effects/reverb/ReverbParameters.h"
#include "support/AllocationCounter.h"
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

using Reverb = DrivenProcessor;
} // namespace

TEST (ReverbProcessor, ProcessesItsParametersAsTheEngineDoesInEitherLayout)
{
    ReverbSettings expected;
    expected.type = 2;
    expected.predelayMs = 35.0f;
    expected.decaySeconds = 2.5f;
    expected.dampingHz = 6000.0f;
    expected.lowCutHz = 100.0f;
    expected.highCutHz = 9000.0f;
    expected.width = 50.0f * 0.01f;
    // Written as the percentage times 0.01f because the comparison is exact: in float, 60 * 0.01f
    // rounds one step below 0.6f, so the plain literal would give different bits.
    expected.mix = 60.0f * 0.01f;

    for (const auto& layout : { ChannelSet::mono(), ChannelSet::stereo() })
    {
        Reverb reverb { layout };
        ASSERT_TRUE (reverb.layoutApplied);
        reverb.set ({ { "type", 2.0f }, { "predelay", 35.0f }, { "decay", 2.5f }, { "damping", 6000.0f },
                      { "lowcut", 100.0f }, { "highcut", 9000.0f }, { "width", 50.0f }, { "mix", 60.0f } });
        reverb.prepare();

        const auto input = whiteNoise (reverb.channels(), blockSize * 20 + 77, 3);
        EXPECT_TRUE (bitEqual (reverb.process (input), engineOutput (expected, input))) << layout.getDescription();
    }
}

TEST (ReverbProcessor, NonFiniteTypeRunsTheRoom)
{
    Reverb reverb;
    reverb.prepare();
    reverb.storeRaw (ReverbParameter::type, notANumber);

    // The fields other than type keep their defaults, so this also needs the processor's default
    // parameters to match those of ReverbSettings.
    ReverbSettings room;
    room.type = 0;
    const auto input = whiteNoise (2, blockSize * 10, 5);
    EXPECT_TRUE (bitEqual (reverb.process (input), engineOutput (room, input)));
}

TEST (ReverbProcessor, LeavesTheAudioUntouchedBeforeItIsPrepared)
{
    Reverb reverb;
    const auto input = whiteNoise (2, blockSize * 2, 7);
    EXPECT_TRUE (bitEqual (reverb.process (input), input));
}

TEST (ReverbProcessor, ReportsTheTailOfTheCurrentDecayAndPreDelay)
{
    Reverb reverb;
    EXPECT_NEAR (reverb.processor->getTailLengthSeconds(), 1.94, 1e-6);

    // No preparation in between: the host may ask at any time.
    reverb.set ({ { "decay", 10.0f }, { "predelay", 250.0f } });
    // 12.25 s is the 0.25 s pre-delay plus 12 s, which is 1.2 times the decay.
    EXPECT_NEAR (reverb.processor->getTailLengthSeconds(), 12.25, 1e-5);

    reverb.storeRaw (ReverbParameter::decay, notANumber);
    reverb.storeRaw (ReverbParameter::predelay, notANumber);
    EXPECT_NEAR (reverb.processor->getTailLengthSeconds(), 0.12, 1e-9);
}

TEST (ReverbProcessor, ChangingTypeWhilePlayingNeverAllocates)
{
    Reverb reverb;
    reverb.prepare();
    auto audio = whiteNoise (2, blockSize, 11);
    juce::MidiBuffer midi;

    std::size_t allocations = 0;
    for (int block = 0; block < 8; ++block)
    {
        reverb.storeRaw (ReverbParameter::type, static_cast<float> (block % 4));
        // The counter lives only around processBlock, so storing the parameter isn't counted.
        // Eight blocks go through types 0 to 3 twice.
        const ScopedAllocationCounter counter;
        reverb.processor->processBlock (audio, midi);
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
}
