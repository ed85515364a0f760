/*
 * Feeds noise, sines and bad samples to a metering processor and checks what it publishes, while
 * the audio itself must come out unchanged. The usual path is prepare, fill a buffer, run
 * processBlock, then read the four atomic readouts. Two members carry state between blocks:
 * readoutCountdown, the samples left until the next publication, and resetRequested, a flag that a
 * later block picks up and clears. Tests reach into both directly, so they depend on the
 * processor's internals.
 */
#include "core/LirelProcessor.h"
#include "support/ProcessorAcceptingAnyLayout.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double pi = 3.141592653589793;

// The phase carries over from one fill to the next, so consecutive blocks join without a jump that
// would add energy of its own. The tone is 1 kHz at the given rate, 48 samples per cycle at 48
// kHz, and starts at zero. Amplitude can be changed between fills.
struct SinePlayer
{
    double rate;
    float amplitude;
    double phase = 0.0;

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = amplitude * static_cast<float> (std::sin (phase));
            phase += 2.0 * pi * 1000.0 / rate;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, value);
        }
    }
};

std::array<float, 4> readoutsOf (const LirelProcessor& processor)
{
    return { processor.readouts[0].load(), processor.readouts[1].load(),
             processor.readouts[2].load(), processor.readouts[3].load() };
}

void prepare (LirelProcessor& processor, double rate, int blockSize)
{
    // JUCE only stores the rate and block size here, for getSampleRate and getBlockSize;
    // prepareToPlay doesn't store them itself, so a host makes both calls in this order.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}
} // namespace

TEST (MeterProcessor, PassesAudioThroughBitForBit)
{
    LirelProcessor processor;
    prepare (processor, 48000.0, 512);

    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::Random random { 3 };
    juce::MidiBuffer midi;

    // 20 blocks of 512 are 10240 samples, over two tenths of a second at 48 kHz, so blocks that
    // publish are covered too.
    for (int block = 0; block < 20; ++block)
    {
        fillWithNoise (buffer, random);

        juce::AudioBuffer<float> original;
        original.makeCopyOf (buffer);
        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 512 * sizeof (float)), 0);
    }
}

TEST (MeterProcessor, PublishesAfterTheFirstBlockAndThenEveryTenthOfASecond)
{
    struct Case { double rate; int blockSize; int expectedBlocksBetweenPublications; };
    // A tenth of a second at 48 kHz is 4800 samples, or 9.375 blocks of 512, so a publication
    // falls on every tenth block. At 44.1 kHz it is 4410 samples, less than one block of 8192, so
    // each block publishes.
    const Case cases[] = { { 48000.0, 512, 10 }, { 44100.0, 8192, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, blocks of " + std::to_string (c.blockSize));

        LirelProcessor processor;
        prepare (processor, c.rate, c.blockSize);
        juce::AudioBuffer<float> buffer { 2, c.blockSize };
        juce::MidiBuffer midi;
        SinePlayer sine { c.rate, 0.1f };

        std::vector<int> publishingBlocks;
        auto last = readoutsOf (processor);

        for (int block = 0; block < 40; ++block)
        {
            sine.amplitude *= 1.01f; // every publication then differs from the last
            sine.fill (buffer);
            processor.processBlock (buffer, midi);

            const auto now = readoutsOf (processor);
            if (now != last)
                publishingBlocks.push_back (block);
            last = now;
        }

        // Without any publication front() would be undefined, and three of them give at least two
        // gaps to check. The 512 case is expected to publish in blocks 0, 10, 20 and 30.
        ASSERT_GE (publishingBlocks.size(), 3u);
        EXPECT_EQ (publishingBlocks.front(), 0);
        for (std::size_t i = 1; i < publishingBlocks.size(); ++i)
            EXPECT_EQ (publishingBlocks[i] - publishingBlocks[i - 1], c.expectedBlocksBetweenPublications);
    }
}

TEST (MeterProcessor, FirstBlockAfterPrepareCountsEvenWithNoSamples)
{
    LirelProcessor processor;
    prepare (processor, 48000.0, 512);

    juce::AudioBuffer<float> empty { 2, 0 };
    juce::MidiBuffer midi;
    // A full interval of 4800 left afterwards shows that this block published and reloaded the
    // countdown, and that zero samples took nothing off it.
    processor.processBlock (empty, midi);

    // Nothing measured yet: loudness has no value, and neither has the peak of no samples.
    EXPECT_EQ (processor.readoutCountdown, 4800);
}

TEST (MeterProcessor, ResetRestartsTheMeasurementAndWaitsForAUsableBlock)
{
    LirelProcessor processor;
    prepare (processor, 48000.0, 4800);
    juce::AudioBuffer<float> buffer { 2, 4800 };
    juce::MidiBuffer midi;
    SinePlayer sine { 48000.0, 0.5f };

    for (int block = 0; block < 40; ++block)
    {
        sine.fill (buffer);
        processor.processBlock (buffer, midi);
    }

    const auto measured = readoutsOf (processor);
    for (const auto value : measured)
        EXPECT_GT (value, -100.0f);

    processor.resetRequested = true;
    // The block carrying the reset is silent, so the first three readouts return to -200, the
    // value for no measurement, and the peak must fall below the earlier one.
    buffer.clear();
    processor.processBlock (buffer, midi);

    const auto afterReset = readoutsOf (processor);
    EXPECT_EQ (afterReset[0], -200.0f);
    EXPECT_EQ (afterReset[1], -200.0f);
    EXPECT_EQ (afterReset[2], -200.0f);
    EXPECT_LT (afterReset[3], measured[3]);
    EXPECT_FALSE (processor.resetRequested.load());
}

TEST (MeterProcessor, MonoReadsThreeDecibelsBelowTheSameSignalOnBothChannels)
{
    auto integratedLoudness = [] (int channels)
    {
        LirelProcessor processor;
        auto layout = processor.getBusesLayout();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.getChannelSet (true, 0) = set;
        layout.getChannelSet (false, 0) = set;
        EXPECT_TRUE (processor.setBusesLayout (layout));
        prepare (processor, 48000.0, 4800);

        juce::AudioBuffer<float> buffer { channels, 4800 };
        juce::MidiBuffer midi;
        SinePlayer sine { 48000.0, 0.1f };
        for (int block = 0; block < 50; ++block)
        {
            sine.fill (buffer);
            processor.processBlock (buffer, midi);
        }
        return processor.readouts[2].load();
    };

    // Loudness adds up the power of the channels, so two equal channels measure 10 log10(2) =
    // 3.0103 dB above one.
    EXPECT_NEAR (integratedLoudness (2) - integratedLoudness (1), 3.0103f, 0.01f);
}

TEST (MeterProcessor, UnusableHostRatesNeitherCrashNorPoisonTheReadouts)
{
    const double rates[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -48000.0, 0.0, 1.0e300, 8000.0, 384000.0 };

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        LirelProcessor processor;
        prepare (processor, rate, 256);

        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::MidiBuffer midi;
        // The tone is computed at 48 kHz whatever rate the processor was given, since a phase step
        // from a rate of 0 or NaN would spoil the whole signal. The only bad sample in a block is
        // the one planted below.
        SinePlayer sine { 48000.0, 0.3f };
        for (int block = 0; block < 30; ++block)
        {
            sine.fill (buffer);
            buffer.setSample (0, 7, block % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                   : std::numeric_limits<float>::infinity());
            processor.processBlock (buffer, midi);
        }

        for (const auto value : readoutsOf (processor))
            EXPECT_FALSE (std::isnan (value));
        EXPECT_GE (processor.readoutCountdown, 0);
    }
}

TEST (MeterProcessor, APendingResetWaitsThroughABlockOfMoreThanTwoChannels)
{
    ProcessorAcceptingAnyLayout processor;
    prepare (processor, 48000.0, 4800);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> stereo { 2, 4800 };
    SinePlayer sine { 48000.0, 0.5f };
    for (int block = 0; block < 10; ++block)
    {
        sine.fill (stereo);
        processor.processBlock (stereo, midi);
    }

    processor.resetRequested = true;
    ASSERT_TRUE (processor.useThreeChannels());
    juce::AudioBuffer<float> wide { 3, 4800 };
    processor.processBlock (wide, midi);
    // The flag must survive this block, or the request would be spent before a one- or two-channel
    // block could act on it.
    EXPECT_TRUE (processor.resetRequested.load());
}

TEST (MeterProcessor, ResetTakesEffectBeforeTheSamplesOfTheBlockThatCarriesIt)
{
    LirelProcessor processor;
    prepare (processor, 48000.0, 4800);
    juce::AudioBuffer<float> buffer { 2, 4800 };
    juce::MidiBuffer midi;
    SinePlayer loud { 48000.0, 0.5f };

    for (int block = 0; block < 10; ++block)
    {
        loud.fill (buffer);
        processor.processBlock (buffer, midi);
    }

    // The peak after the reset is this block's own, neither the earlier louder one nor none at all.
    SinePlayer quiet { 48000.0, 0.25f };
    quiet.fill (buffer);
    processor.resetRequested = true;
    processor.processBlock (buffer, midi);
    EXPECT_NEAR (readoutsOf (processor)[3], 20.0f * std::log10 (buffer.getMagnitude (0, 0, 4800)), 1.0e-4f);
    // Amplitude 0.25 peaks at -12.04 dB and 0.5 at -6.02 dB, so -11 separates a fresh peak from
    // one kept through the reset.
    EXPECT_LT (readoutsOf (processor)[3], -11.0f);
}
