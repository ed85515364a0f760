/*
 * Covers what happens between the EQ processor and a display that comes and goes. The spectrum tap
 * must take samples exactly while a display exists, which its write counters show. The second test
 * creates, sizes, ticks, paints and destroys displays on the test thread while another thread
 * keeps processing audio, and requires that the audio side allocates nothing.
 */
#include "editor/eq/EQDisplayFixture.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

TEST (EQDisplayLifetime, TheProcessorFeedsTheSpectrumExactlyWhileADisplayExists)
{
    EQDisplayFixture eq;
    // The fixture makes a display of its own, which has to go before the case without one can be
    // tested.
    eq.display.reset();
    juce::AudioBuffer<float> block { 2, EQDisplayFixture::blockSize };
    block.clear();
    juce::MidiBuffer midi;

    eq.processor->processBlock (block, midi);
    EXPECT_EQ (eq.processor->spectrumTap.pre.writeCount.load(), 0u);

    eq.display = eq.makeDisplay();
    eq.processor->processBlock (block, midi);
    EXPECT_EQ (eq.processor->spectrumTap.pre.writeCount.load(), static_cast<std::uint32_t> (EQDisplayFixture::blockSize));
    EXPECT_EQ (eq.processor->spectrumTap.post.writeCount.load(), static_cast<std::uint32_t> (EQDisplayFixture::blockSize));

    eq.display.reset();
    eq.processor->processBlock (block, midi);
    // Still 512, the count left by the one block processed while the display existed.
    EXPECT_EQ (eq.processor->spectrumTap.pre.writeCount.load(), static_cast<std::uint32_t> (EQDisplayFixture::blockSize));
}

// Under ThreadSanitizer in CI: the display drains the rings and reads the reductions and raw values
// while the audio thread pushes and publishes.
TEST (EQDisplayLifetime, ComesAndGoesSixtyTimesWhileAudioRunsWithoutAllocatingOnTheAudioThread)
{
    constexpr int blockSize = EQDisplayFixture::blockSize;
    EQDisplayFixture eq;
    eq.display.reset();
    // Set before the audio thread starts, so this setup does not overlap with processing.
    setParameters (*eq.processor, { { "d1on", 1.0f }, { "d1th", -40.0f }, { "b1f", 700.0f } });

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> audioAllocations { 0 };

    std::thread audio { [&]
    {
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = 0.5f * static_cast<float> (std::sin (phase));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, -sample);
                // 0.0916 radians a sample is about 700 Hz at 48 kHz, the frequency b1f was set to.
                phase += 0.0916;
            }

            // Created after the buffer is filled, so the count covers processBlock alone.
            const ScopedAllocationCounter counter;
            eq.processor->processBlock (buffer, midi);
            audioAllocations.fetch_add (counter.allocations());
            blocks.fetch_add (1);
        }
    } };

    for (int round = 0; round < 60; ++round)
    {
        auto display = eq.makeDisplay();
        // The size changes from round to round, from 1080 to 1086 px wide and from 239 to 243 px
        // high.
        display->setSize (1080 + round % 7, 239 + round % 5);
        for (int tick = 0; tick < 3; ++tick)
        {
            display->timerCallback();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        [[maybe_unused]] const auto image = paintedOver (*display, juce::Colours::black);
        // An expectation that lets the test continue: a fatal assertion would return with the
        // audio thread still joinable, and destroying it then ends the program.
        EXPECT_TRUE (eq.processor->spectrumTap.active.load());
    }

    running.store (false);
    // The thread uses the fixture and the counters by reference, so it must have finished before
    // they are read for the last time or destroyed.
    audio.join();

    EXPECT_FALSE (eq.processor->spectrumTap.active.load());
    // Without a processed block, the zero allocations below would prove nothing.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (audioAllocations.load(), 0u);
}
