#include "host/HostExpectations.h"
#include "host/HostPlayback.h"
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
constexpr int blockSize = 512;
constexpr int latencyTimeoutMilliseconds = 2000;
} // namespace

// The processed path delays by the look-ahead and the bypassed one through the ring by as much, so
// a host switching between them keeps the track in time without a gap or a repeat.
TEST (HostedLimiter, BypassToggledEveryFewBlocksStillGivesTheInputDelayedByTheLatency)
{
    if (moduleKind() != PluginKind::limiter)
        GTEST_SKIP() << "only the limiter delays its bypassed signal";

    auto& plugin = sharedPlugin();
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    for (const auto rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        const ScopedPlayback playback { plugin, { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() }, rate, blockSize };
        ASSERT_TRUE (playback.layoutApplied());
        const auto expectedLatency = hostExpectations (PluginKind::limiter).latencySamples (rate);
        const auto latency = playback.latencyOnceSettled (expectedLatency, latencyTimeoutMilliseconds);
        ASSERT_EQ (latency, expectedLatency);

        juce::Random random { 21 };
        juce::AudioBuffer<float> input { 2, 40 * blockSize };
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, random.nextFloat() - 0.5f);

        const auto output = processInBlocks (plugin, input, blockSize, [bypass] (int block)
        {
            setParameterThroughHost (*bypass, (block / 3) % 2 == 1 ? 1.0f : 0.0f);
        });
        setParameterThroughHost (*bypass, 0.0f);

        EXPECT_TRUE (outputIsInputDelayedByLatency ({ input, output, rate, latency }));
    }
}
