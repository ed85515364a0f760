/*
 * Drives the limiter through the processor's processed and bypassed paths and checks delay,
 * published reduction, limiting and heap use. The helpers prepare a processor for blocks of 512,
 * by default at 48 kHz, feed it a copy of the input block by block and compare results bit for
 * bit. Both paths delay the audio by the reported latency, so comparisons with the input shift the
 * output by that amount. Channel layouts are set before preparation, and a processor is prepared
 * before it gets a block.
 */
#include "core/LirelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/LimiterLatencyCases.h"
#include "support/ProcessorAcceptingAnyLayout.h"
#include "support/ProcessorParameters.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;
constexpr int preparedBlockSize = 512;

void prepare (LirelProcessor& processor, double rate = testRate)
{
    prepareProcessor (processor, rate, preparedBlockSize);
}

// Runs `input` through in blocks of `blockSize`, each block processed or bypassed as `bypassed`
// says for its index, and returns the output.
template <typename BypassedBlock>
juce::AudioBuffer<float> run (LirelProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize, BypassedBlock&& bypassed)
{
    juce::AudioBuffer<float> output;
    output.makeCopyOf (input);
    juce::MidiBuffer midi;

    for (int start = 0, index = 0; start < input.getNumSamples(); start += blockSize, ++index)
    {
        // The block is a view into output, not a copy, so the processor writes its result straight
        // into the returned buffer. The last view may be shorter: 60000 samples in blocks of 8192
        // end with one of 2656.
        juce::AudioBuffer<float> block { output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                         std::min (blockSize, input.getNumSamples() - start) };
        if (bypassed (index))
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }
    return output;
}

juce::AudioBuffer<float> runProcessed (LirelProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize = preparedBlockSize)
{
    return run (processor, input, blockSize, [] (int) { return false; });
}

// Compares raw bytes, so 0.0 and -0.0 count as different. Only the channels of a are visited: b
// needs at least as many, and both ranges must lie inside their buffers.
bool sameSamples (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b, int bStart, int length)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c, aStart), b.getReadPointer (c, bStart), sizeof (float) * static_cast<std::size_t> (length)) != 0)
            return false;
    return true;
}

float largestMagnitude (const juce::AudioBuffer<float>& audio)
{
    float largest = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        largest = std::max (largest, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return largest;
}

juce::AudioBuffer<float> quietNoise (int samples, juce::int64 seed)
{
    auto audio = whiteNoise (2, samples, seed);
    audio.applyGain (0.5f);
    return audio;
}
} // namespace

TEST (LimiterProcessor, ReportsItsLookaheadAsLatencyAfterEveryPreparationAndNoTail)
{
    LirelProcessor processor;
    for (const auto& c : limiterLatencyCases)
    {
        prepare (processor, c.rate);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
    }
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
}

TEST (LimiterProcessor, BelowTheCeilingProcessedAndBypassedBlocksAreTheInputDelayedByTheLookahead)
{
    const auto input = quietNoise (60000, 3);

    // Blocks of 8192 and 20000 exceed the prepared 512, and blocks of 1 make the delay carry over
    // from call to call.
    for (const bool bypassed : { false, true })
        for (const int blockSize : { 1, 64, 8192, 20000 })
        {
            SCOPED_TRACE (testing::Message() << (bypassed ? "bypassed" : "processed") << " in blocks of " << blockSize);
            LirelProcessor processor;
            prepare (processor);
            const auto latency = processor.getLatencySamples();
            const auto output = run (processor, input, blockSize, [bypassed] (int) { return bypassed; });

            // The delay line starts out silent, so the first samples are zero and output sample n
            // is input sample n - latency after that.
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (output.getMagnitude (c, 0, latency), 0.0f);
            EXPECT_TRUE (sameSamples (output, latency, input, 0, input.getNumSamples() - latency));
        }
}

TEST (LimiterProcessor, PublishesTheReductionOfEachProcessedBlockAndNothingWhileBypassed)
{
    LirelProcessor processor;
    prepare (processor);
    EXPECT_EQ (processor.readouts[0].load(), -200.0f);

    juce::MidiBuffer midi;
    auto quiet = quietNoise (preparedBlockSize, 1);
    processor.processBlock (quiet, midi);
    EXPECT_EQ (processor.readouts[0].load(), 0.0f);

    juce::AudioBuffer<float> spike { 2, preparedBlockSize };
    spike.clear();
    // A sample of 2.0 is 20 log10(2) = 6.0206 dB over a ceiling of 1.0, and the readout must show
    // that reduction for the block in which the spike arrives, though its audio comes out delayed.
    spike.setSample (0, 400, 2.0f);
    processor.processBlock (spike, midi);
    EXPECT_NEAR (processor.readouts[0].load(), 6.0206f, 1e-4f);

    // Long enough for the gain to recover while bypassed, yet the readout holds.
    for (int block = 0; block < 200; ++block)
    {
        // The bypassed path writes delayed audio back into this buffer. Without clearing, the
        // spike would come out and be fed in again.
        spike.clear();
        processor.processBlockBypassed (spike, midi);
    }
    EXPECT_NEAR (processor.readouts[0].load(), 6.0206f, 1e-4f);
}

TEST (LimiterProcessor, ABypassedStretchContinuesTheDelayAndLeavesLaterProcessedOutputAsIfNeverBypassed)
{
    const std::vector<Setting> limiting { { "input", 12.0f }, { "ceiling", -3.0f }, { "truepeak", 1.0f } };
    const auto input = whiteNoise (2, 40 * preparedBlockSize, 9);
    const auto isBypassed = [] (int block) { return block >= 10 && block < 20; };

    LirelProcessor never, sometimes;
    for (auto* processor : { &never, &sometimes })
    {
        setParameters (*processor, limiting);
        prepare (*processor);
    }
    const auto reference = runProcessed (never, input);
    const auto output = run (sometimes, input, preparedBlockSize, isBypassed);
    const auto latency = sometimes.getLatencySamples();

    // During bypass the output is the plain input, without drive or limiting. Its first samples
    // are input that arrived before sample 5120, while processing was still on, so the delay has
    // to hold the undriven signal.
    EXPECT_TRUE (sameSamples (output, 10 * preparedBlockSize, input, 10 * preparedBlockSize - latency, 10 * preparedBlockSize));
    // From block 20 on, the output equals the run that was never bypassed. That holds only if the
    // limiter's state keeps advancing on bypassed audio, so skipping the gain computation there
    // would break it.
    EXPECT_TRUE (sameSamples (output, 20 * preparedBlockSize, reference, 20 * preparedBlockSize, 20 * preparedBlockSize));
}

TEST (LimiterProcessor, MonoFeedsItsChannelToBothSidesOfTheEngine)
{
    LirelProcessor mono, stereo;
    auto layout = mono.getBusesLayout();
    layout.getChannelSet (true, 0) = juce::AudioChannelSet::mono();
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));

    const auto left = whiteNoise (1, 20000, 4);
    juce::AudioBuffer<float> both { 2, left.getNumSamples() };
    both.copyFrom (0, 0, left, 0, 0, left.getNumSamples());
    both.copyFrom (1, 0, left, 0, 0, left.getNumSamples());

    for (auto* processor : { &mono, &stereo })
    {
        setParameters (*processor, { { "input", 9.0f }, { "truepeak", 1.0f } });
        prepare (*processor);
    }
    // The mono output has one channel, so this compares it with the left side of a stereo run
    // given the same signal on both sides.
    EXPECT_TRUE (sameSamples (runProcessed (mono, left), 0, runProcessed (stereo, both), 0, left.getNumSamples()));
}

TEST (LimiterProcessor, HostileInputAndNonFiniteParametersGiveFiniteOutputUnderTheCeiling)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    LirelProcessor processor;
    prepare (processor);
    for (auto* raw : processor.rawParameterValues)
        raw->store (nan);

    auto input = whiteNoise (2, 16 * preparedBlockSize, 5);
    const float hostile[] = { nan, inf, -inf, 3e38f, -3e38f };
    // Step k puts value k % 5 at sample 37k. As 37 is odd the channel alternates: NaN goes to
    // channel 0 at sample 0, infinity to channel 1 at sample 37. After ten steps each value has
    // reached both channels.
    for (int i = 0; i < input.getNumSamples(); i += 37)
        input.setSample (i % 2, i, hostile[(i / 37) % 5]);

    const auto output = runProcessed (processor, input);
    // Checked sample by sample because std::max keeps its first argument when the second is NaN,
    // so largestMagnitude could hide one.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << c << ", " << i;
    EXPECT_LE (largestMagnitude (output), 1.0f + 1e-6f);
}

TEST (LimiterProcessor, ViewsOfNoneOrThreeChannelsPassUntouchedAndChangeNothingInEitherPath)
{
    // Returns the output for a fixed-seed block. If an ignored block had touched the delay or gain
    // state, this output could differ from that of a fresh processor.
    const auto firstBlockAfter = [] (LirelProcessor& processor)
    {
        juce::MidiBuffer midi;
        auto audio = whiteNoise (2, preparedBlockSize, 8);
        processor.processBlock (audio, midi);
        return audio;
    };
    LirelProcessor fresh;
    prepare (fresh);
    const auto expected = firstBlockAfter (fresh);

    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "processed");
        juce::MidiBuffer midi;
        const auto process = [&] (LirelProcessor& processor, juce::AudioBuffer<float>& audio)
        {
            if (bypassed)
                processor.processBlockBypassed (audio, midi);
            else
                processor.processBlock (audio, midi);
        };

        ProcessorAcceptingAnyLayout wide;
        ASSERT_TRUE (wide.useThreeChannels());
        prepare (wide);
        auto three = whiteNoise (3, preparedBlockSize, 2);
        const auto original = three;
        process (wide, three);
        EXPECT_TRUE (sameSamples (three, 0, original, 0, preparedBlockSize));
        EXPECT_EQ (wide.readouts[0].load(), -200.0f);

        // A direct caller's block of no channels on the stereo layout, then a layout of none.
        LirelProcessor stereo;
        prepare (stereo);
        juce::AudioBuffer<float> none { 0, preparedBlockSize };
        // With no channels there are no samples to compare, so the unchanged readout and the next
        // stereo block show that the call had no effect.
        process (stereo, none);
        EXPECT_EQ (stereo.readouts[0].load(), -200.0f);
        EXPECT_TRUE (sameSamples (firstBlockAfter (stereo), 0, expected, 0, preparedBlockSize));

        ProcessorAcceptingAnyLayout disabled;
        auto layout = disabled.getBusesLayout();
        layout.getChannelSet (true, 0) = juce::AudioChannelSet::disabled();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::disabled();
        ASSERT_TRUE (disabled.setBusesLayout (layout));
        prepare (disabled);
        process (disabled, none);
        EXPECT_EQ (disabled.readouts[0].load(), -200.0f);
    }
}

TEST (LimiterProcessor, NeitherPathAllocatesAtAnyRateOrBlockSize)
{
    for (const double rate : { 8000.0, 44100.0, 96000.0, 384000.0 })
        for (const int blockSize : { 1, 512, 4096 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            LirelProcessor processor;
            setParameters (processor, { { "input", 12.0f }, { "truepeak", 1.0f } });
            // prepareToPlay does not itself record the rate and block size in the JUCE base class,
            // so they are set first.
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> audio { 2, blockSize };
            juce::MidiBuffer midi;
            juce::Random random { 11 };
            std::size_t allocations = 0;

            for (int block = 0; block < 8; ++block)
            {
                fillWithNoise (audio, random);
                // The counter starts after the noise is written, so it covers just the processing
                // call. Even blocks are processed and odd ones bypassed, which also tests
                // switching between the paths.
                const ScopedAllocationCounter counter;
                if (block % 2 == 0)
                    processor.processBlock (audio, midi);
                else
                    processor.processBlockBypassed (audio, midi);
                allocations += counter.allocations();
            }
            EXPECT_EQ (allocations, 0u);
        }
}
