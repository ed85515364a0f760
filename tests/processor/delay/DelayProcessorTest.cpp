/*
 * Checks the delay through the whole processor: where an echo lands, whether its parameters reach
 * DelayEngine in the right units, and what tail it reports. A FakePlayHead supplies the host
 * tempo, or withholds it, for the synced cases. Echo tests set the parameters, prepare, run a
 * second of silence so that the delay time stops gliding, then send an impulse and look for a
 * single echo. The engine test instead compares the processor with a DelayEngine driven directly
 * on the same noise.
 */
#include "core/LirelProcessor.h"
#include "support/ProcessorParameters.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;
constexpr int blockSize = 512;

void prepare (LirelProcessor& processor, double rate = testRate)
{
    prepareProcessor (processor, rate, blockSize);
}

// A host's transport: a position, with a tempo when it has one, or no position at all.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo position;
        position.setTimeInSamples (0);
        // Without this guard a missing tempo could not be told from a real one: the position would
        // still be valid, but its BPM must stay empty for the fallback case.
        if (bpm.has_value())
            position.setBpm (*bpm);
        return position;
    }

    bool hasPosition = true;
    std::optional<double> bpm;
};

// The processor's output for `input`, in blocks as a host sends them.
juce::AudioBuffer<float> run (LirelProcessor& processor, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> output;
    // The input is copied once and each block below is a view into that copy, so the processor
    // writes its result straight into output and the caller's buffer stays as it was.
    output.makeCopyOf (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last view is cut to what remains: 14000 samples make 27 full blocks and one of 176.
        juce::AudioBuffer<float> block { output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                         std::min (blockSize, input.getNumSamples() - start) };
        processor.processBlock (block, midi);
    }
    return output;
}

juce::AudioBuffer<float> impulse (int length)
{
    juce::AudioBuffer<float> audio { 2, length };
    audio.clear();
    audio.setSample (0, 0, 1.0f);
    audio.setSample (1, 0, 1.0f);
    return audio;
}

// Where the wet-only echo of an impulse at 0 is, or -1 unless it is one sample of exactly 1.
int echoSample (const juce::AudioBuffer<float>& output, int channel)
{
    // Exact comparisons make this strict. An echo read between two samples would spread over
    // neighbours with values other than 1 and give -1, so a valid index also proves that the glide
    // has ended on a whole sample.
    int found = -1;
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        const float x = output.getSample (channel, i);
        if (x == 0.0f)
            continue;
        if (x != 1.0f || found >= 0)
            return -1;
        found = i;
    }
    return found;
}

// Full wet removes the impulse at sample 0 and zero feedback removes the repeats, which leaves the
// one echo that echoSample accepts.
const std::vector<Setting> echoOnly { { "feedback", 0.0f }, { "mix", 100.0f } };

// A second of silence: the glides from the prepared defaults to the block's values land within it.
void settle (LirelProcessor& processor)
{
    juce::AudioBuffer<float> silence { 2, static_cast<int> (testRate) };
    silence.clear();
    run (processor, silence);
}
} // namespace

TEST (DelayProcessor, SyncFollowsTheHostTempoAndFallsBackToTheFreeTimeWithoutOne)
{
    // A quarter note lasts 60 / bpm seconds, so 120 bpm gives 0.5 s or 24000 samples. The other
    // rows expect 18000, the free time of 375 ms. At 20 bpm a quarter would last 3 s, and the test
    // expects that tempo to fall back too.
    struct Case { const char* name; bool playHead, position; std::optional<double> bpm; int echo; };
    const Case cases[] = {
        { "120 bpm", true, true, 120.0, 24000 },
        { "60 bpm", true, true, 60.0, 48000 },
        { "a position without a tempo", true, true, std::nullopt, 18000 },
        { "20 bpm", true, true, 20.0, 18000 },
        { "a non-finite tempo", true, true, std::numeric_limits<double>::quiet_NaN(), 18000 },
        { "no position", true, false, 120.0, 18000 },
        { "no play head", false, true, 120.0, 18000 },
    };

    for (const auto& c : cases)
    {
        // Declared before the processor, so it is destroyed after it: the processor holds only a
        // plain pointer to its play head.
        FakePlayHead playHead;
        playHead.hasPosition = c.position;
        playHead.bpm = c.bpm;

        LirelProcessor processor;
        setParameters (processor, echoOnly);
        setParameters (processor, { { "note", 2.0f } }); // "1/4"
        if (c.playHead)
            processor.setPlayHead (&playHead);
        prepare (processor);
        settle (processor);

        // The impulse buffer must outlast the longest expected echo, 48000 samples, or that echo
        // would fall outside the output and read as -1.
        const auto output = run (processor, impulse (50000));
        EXPECT_EQ (echoSample (output, 0), c.echo) << c.name;
        EXPECT_EQ (echoSample (output, 1), c.echo) << c.name;
    }
}

TEST (DelayProcessor, ATempoChangedBetweenBlocksGlidesTheEchoToItsNewTimeAndLandsThere)
{
    FakePlayHead playHead;
    // An eighth at 120 bpm is 0.25 s, or 12000 samples, which fits in the 14000-sample run below.
    playHead.bpm = 120.0;

    LirelProcessor processor;
    setParameters (processor, echoOnly);
    setParameters (processor, { { "note", 4.0f } }); // "1/8"
    processor.setPlayHead (&playHead);
    prepare (processor);

    settle (processor);
    EXPECT_EQ (echoSample (run (processor, impulse (14000)), 0), 12000);

    // 150 bpm: an eighth lasts 200 ms.
    playHead.bpm = 150.0;
    // The new tempo is first seen in these silent blocks, so the glide from 12000 to 9600 samples
    // happens here and not under the impulse.
    settle (processor);
    EXPECT_EQ (echoSample (run (processor, impulse (12000)), 0), 9600);
}

TEST (DelayProcessor, EveryParameterReachesTheEngineInItsUnits)
{
    // A whole number of blocks, 40 * 512 = 20480 samples, so the direct engine loop below can pass
    // blockSize each time without a shorter last block.
    const auto input = whiteNoise (2, 40 * blockSize, 11);

    LirelProcessor processor;
    // The values differ from one another even after scaling, so two parameters wired to each
    // other's fields would change the output.
    setParameters (processor, { { "time", 120.0f }, { "feedback", 60.0f }, { "mode", 1.0f }, { "lowcut", 400.0f },
                      { "highcut", 3000.0f }, { "drive", 40.0f }, { "wobble", 70.0f }, { "mix", 45.0f },
                      { "rtime", 150.0f } });
    prepare (processor);
    const auto output = run (processor, input);

    // Percentages become fractions by the float product with 0.01f, 60 to about 0.6, while times
    // and frequencies stay as they are. The samples are compared exactly, so even a different
    // rounding of this scaling could fail the test.
    const DelaySettings settings { 120.0f, 60.0f * 0.01f, 400.0f, 3000.0f, 40.0f * 0.01f, 70.0f * 0.01f, 45.0f * 0.01f, 150.0f * 0.01f, true };
    DelayEngine engine;
    engine.prepare (testRate, 2);
    juce::AudioBuffer<float> expected;
    expected.makeCopyOf (input);
    for (int start = 0; start < expected.getNumSamples(); start += blockSize)
    {
        float* channels[] = { expected.getWritePointer (0, start), expected.getWritePointer (1, start) };
        // The settings are given before each block, with the same block boundaries as run uses, to
        // keep the engine's smoothing in step with the processor's.
        engine.setParameters (settings);
        engine.process (channels, 2, blockSize);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST (DelayProcessor, ReportsTheTailOfItsCurrentParametersWithoutReactivation)
{
    // With no feedback the tail is one delay time, 0.375 s. A time of 1.5 s at 200 % would be 3 s,
    // but the expected 2.5 s shows the upper limit. The synced row equals the default tail scaled
    // to that limit: 2.5265503 * 2.5 / 0.375 = 16.843669.
    struct Case { std::vector<Setting> settings; double seconds; };
    const Case cases[] = {
        { {}, 2.5265503 },
        { { { "feedback", 0.0f } }, 0.375 },
        { { { "feedback", 95.0f }, { "time", 2000.0f } }, 30.0 },
        { { { "note", 3.0f } }, 16.843669 },
        { { { "time", 1500.0f }, { "rtime", 200.0f }, { "feedback", 0.0f } }, 2.5 },
    };

    LirelProcessor processor;
    prepare (processor);
    const auto defaults = processor.getTailLengthSeconds();
    for (const auto& c : cases)
    {
        LirelProcessor fresh;
        // Preparing comes before the settings, so the right tail can only come from reading the
        // current parameters, not values stored at preparation.
        prepare (fresh);
        setParameters (fresh, c.settings);
        EXPECT_NEAR (fresh.getTailLengthSeconds(), c.seconds, 5e-7);
    }

    setParameters (processor, { { "feedback", 0.0f } });
    EXPECT_NEAR (defaults, 2.5265503, 5e-7);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.375);
}
