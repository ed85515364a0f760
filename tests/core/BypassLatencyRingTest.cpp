/*
 * Checks sample-exact delay by pushing short numbered blocks through a BypassLatencyRing and
 * comparing what comes out. The run helper wraps plain vectors as an audio buffer, so a case is
 * just input, bypass flag and expected output. Processed blocks pass unchanged but are still
 * stored, and a later bypassed block reads them back. The order of blocks within a sequence
 * therefore matters, and each sequence gets its own newly prepared ring.
 */
#include "core/BypassLatencyRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Channels = std::vector<std::vector<float>>;

// Runs one block through the ring and returns what leaves it.
Channels run (BypassLatencyRing& ring, Channels channels, bool bypassed)
{
    // Needs at least one channel, and takes the first one's length for the whole view.
    const auto length = static_cast<int> (channels.front().size());
    std::vector<float*> pointers;
    // The view borrows these pointers, so the ring writes into the by-value copy that is returned
    // and the caller's input stays intact.
    for (auto& channel : channels)
        pointers.push_back (channel.data());

    juce::AudioBuffer<float> view (pointers.data(), static_cast<int> (pointers.size()), length);
    ring.processBypassDelay (view, bypassed);
    return channels;
}
} // namespace

TEST (BypassLatencyRing, WithoutLatencyEveryBlockPassesUnchanged)
{
    BypassLatencyRing ring;
    ring.prepare (0);
    EXPECT_EQ (ring.getLatency(), 0);

    const Channels input { { 1.0f, 2.0f }, { 3.0f, 4.0f } };
    EXPECT_EQ (run (ring, input, true), input);
    EXPECT_EQ (run (ring, input, false), input);
    EXPECT_EQ (run (ring, input, true), input);
}

TEST (BypassLatencyRing, BypassedAudioLeavesExactlyTheLatencyLater)
{
    struct Block { Channels input; bool bypassed; Channels output; };
    struct Sequence { const char* name; std::vector<Block> blocks; };

    // Expected outputs assume a latency of 3: five samples into a fresh ring give three zeros,
    // then 1 and 2, and the next block starts with the stored 3, 4, 5.
    const std::vector<Sequence> sequences {
        { "a fresh ring gives silence first, then the input",
          { { { { 1, 2, 3, 4, 5 } }, true, { { 0, 0, 0, 1, 2 } } },
            { { { 6, 7, 8 } }, true, { { 3, 4, 5 } } } } },
        { "processed blocks feed the ring, so a bypass starts without a gap",
          { { { { 1, 2, 3 } }, false, { { 1, 2, 3 } } },
            { { { 4, 5, 6 } }, true, { { 1, 2, 3 } } } } },
        { "each stereo channel has its own line",
          { { { { 1, 2, 3, 4 }, { -1, -2, -3, -4 } }, true, { { 0, 0, 0, 1 }, { 0, 0, 0, -1 } } } } },
        { "a mono view uses the first line and leaves the second as it was",
          { { { { 1, 2, 3 }, { -1, -2, -3 } }, false, { { 1, 2, 3 }, { -1, -2, -3 } } },
            { { { 4, 5, 6 } }, true, { { 1, 2, 3 } } },
            { { { 7, 8, 9 }, { -7, -8, -9 } }, true, { { 4, 5, 6 }, { -1, -2, -3 } } } } },
        { "channels after the second are never touched",
          { { { { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 9, 9, 9 } }, true, { { 0, 0, 0, 1 }, { 0, 0, 0, 5 }, { 9, 9, 9, 9 } } } } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        BypassLatencyRing ring;
        ring.prepare (3);

        for (const auto& block : sequence.blocks)
            EXPECT_EQ (run (ring, block.input, block.bypassed), block.output);
    }
}

TEST (BypassLatencyRing, ThePositionMovesOncePerFrameEvenWithoutChannels)
{
    BypassLatencyRing ring;
    ring.prepare (3);
    run (ring, { { 1, 2, 3 } }, false);

    // The three slots hold 1, 2, 3 with the position back at the first. One frame without channels
    // moves it to the second slot, so the next reads give 2, 3, then 1 after the wrap.
    juce::AudioBuffer<float> empty (0, 1);
    ring.processBypassDelay (empty, true);

    EXPECT_EQ (run (ring, { { 7, 8, 9 } }, true), (Channels { { 2, 3, 1 } }));
}

TEST (BypassLatencyRing, PreparingAgainResizesClearsAndRewinds)
{
    BypassLatencyRing ring;
    ring.prepare (3);
    run (ring, { { 1, 2 } }, false);

    // Two frames left the position at 2, which lies outside a ring of two slots, so resizing must
    // also rewind it.
    ring.prepare (2);
    EXPECT_EQ (ring.getLatency(), 2);
    EXPECT_EQ (run (ring, { { 5, 6, 7 } }, true), (Channels { { 0, 0, 5 } }));

    // The same size again must still clear, or the stored 6 and 7 would come out instead of
    // silence.
    ring.prepare (2);
    EXPECT_EQ (run (ring, { { 8, 9, 10 } }, true), (Channels { { 0, 0, 8 } }));
}
