/*
 * Runs noise through a new processor for every pairing of four sample rates and four block sizes,
 * and requires that processBlock makes no counted allocation and leaves finite samples.
 */
#include "core/LirelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (RealtimeSafety, ProcessBlockNeverAllocatesAtAnyRateOrBlockSize)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 64, 512, 4096 };

    for (const auto rate : rates)
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, " + std::to_string (blockSize) + " samples");

            LirelProcessor processor;
            // Calling prepareToPlay directly does not store the rate and block size in the JUCE
            // base class, so they are set first.
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer { processor.getTotalNumInputChannels(), blockSize };
            juce::MidiBuffer midi;
            juce::Random random { 7 };

            // About a tenth of a second of audio, and always several blocks.
            const auto blocks = std::max (4, static_cast<int> (rate * 0.1) / blockSize);
            std::size_t allocations = 0;

            // At 44100 Hz this makes 4410 blocks of one sample, but only the minimum of 4 at 4096
            // samples.
            for (int block = 0; block < blocks; ++block)
            {
                fillWithNoise (buffer, random);
                // Counting starts after the noise is written and is read before any test macro
                // runs, so only processBlock is measured.
                const ScopedAllocationCounter counter;
                processor.processBlock (buffer, midi);
                allocations += counter.allocations();
            }

            EXPECT_EQ (allocations, 0u);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    }
}
