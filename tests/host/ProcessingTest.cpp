#include "host/HostExpectations.h"
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double sampleRates[] { 44100.0, 48000.0 };
constexpr int blockSizes[] { 64, 512 };
constexpr int latencyTimeoutMilliseconds = 2000;

struct Layout
{
    ChannelSet main;
    ChannelSet sidechain;
};

std::vector<Layout> layoutsToPlay()
{
    std::vector<Layout> layouts { { ChannelSet::mono(), ChannelSet::disabled() },
                                  { ChannelSet::stereo(), ChannelSet::disabled() } };

    if (kindInfo (moduleKind()).hasSidechain)
        layouts.push_back ({ ChannelSet::stereo(), ChannelSet::stereo() });

    return layouts;
}

juce::String describe (const Layout& layout, double sampleRate, int blockSize)
{
    return layout.main.getDescription() + (layout.sidechain.isDisabled() ? "" : " with sidechain") + ", "
         + juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize);
}

juce::AudioBuffer<float> whiteNoise (int channels, int samples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> noise (channels, samples);

    for (int channel = 0; channel < channels; ++channel)
        for (int sample = 0; sample < samples; ++sample)
            noise.setSample (channel, sample, random.nextFloat() - 0.5f);

    return noise;
}

// Activates the shared instance in one layout at one rate, as a host starting playback does, and
// leaves it idle in its previous layout afterwards.
class ScopedPlayback
{
public:
    ScopedPlayback (juce::AudioPluginInstance& pluginToPlay, const Layout& layout, double sampleRate, int blockSize)
        : plugin (pluginToPlay), original (pluginToPlay.getBusesLayout())
    {
        plugin.releaseResources();

        auto requested = original;
        requested.getChannelSet (true, 0) = layout.main;
        requested.getChannelSet (false, 0) = layout.main;

        if (requested.inputBuses.size() > 1)
            requested.getChannelSet (true, 1) = layout.sidechain;

        applied = plugin.setBusesLayout (requested);
        plugin.prepareToPlay (sampleRate, blockSize);
    }

    ~ScopedPlayback()
    {
        plugin.releaseResources();
        plugin.setBusesLayout (original);
    }

    bool layoutApplied() const { return applied; }

    // The latency arrives from the plug-in asynchronously after activation.
    int latencyOnceSettled (int expected) const
    {
        pumpMessagesUntil ([this, expected] { return plugin.getLatencySamples() == expected; }, latencyTimeoutMilliseconds);
        return plugin.getLatencySamples();
    }

private:
    juce::AudioPluginInstance& plugin;
    const juce::AudioProcessor::BusesLayout original;
    bool applied = false;
};
} // namespace

TEST (HostedModule, reportsTheLatencyAndTailOfItsKindAtEachRate)
{
    auto& plugin = sharedPlugin();
    const auto& expected = hostExpectations (moduleKind());

    for (const auto sampleRate : sampleRates)
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz");
        const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, sampleRate, 512 };
        ASSERT_TRUE (playback.layoutApplied());

        const auto expectedLatency = expected.latencySamples (sampleRate);
        EXPECT_EQ (playback.latencyOnceSettled (expectedLatency), expectedLatency);
        EXPECT_DOUBLE_EQ (plugin.getTailLengthSeconds(), expected.tailSeconds (sampleRate));
    }
}

TEST (HostedModule, treatsNoiseAsItsKindShouldInEveryLayoutRateAndBlockSize)
{
    auto& plugin = sharedPlugin();
    const auto& expected = hostExpectations (moduleKind());
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    for (const auto& layout : layoutsToPlay())
    {
        for (const auto sampleRate : sampleRates)
        {
            for (const auto blockSize : blockSizes)
            {
                // Each run starts from a fresh activation, so a bypass delay line starts empty.
                for (const auto bypassed : { false, true })
                {
                    SCOPED_TRACE (describe (layout, sampleRate, blockSize) + (bypassed ? ", bypassed" : ""));
                    const ScopedPlayback playback { plugin, layout, sampleRate, blockSize };
                    ASSERT_TRUE (playback.layoutApplied());

                    const auto latency = playback.latencyOnceSettled (expected.latencySamples (sampleRate));
                    const auto length = static_cast<int> (sampleRate / 4) + blockSize / 2 + 3;
                    const auto input = whiteNoise (plugin.getTotalNumInputChannels(), length, blockSize);

                    setParameterThroughHost (*bypass, bypassed ? 1.0f : 0.0f);
                    const auto output = processInBlocks (plugin, input, blockSize);
                    setParameterThroughHost (*bypass, 0.0f);

                    const ProcessedAudio audio { input, output, sampleRate, latency };
                    EXPECT_TRUE (bypassed ? outputIsInputDelayedByLatency (audio) : expected.checkOutput (audio));
                }
            }
        }
    }
}
