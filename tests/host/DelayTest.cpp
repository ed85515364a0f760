/*
 * Measures the delay's echo time and its reported tail through the host's interface; other modules
 * skip both tests. An echo time is found by sending an impulse through the plug-in and searching
 * the output for it, while a tail is read after one block has carried the new parameter values in.
 * The guards are destroyed in reverse order, so the parameter guard ends before the playback it
 * was created under.
 */
#include "host/HostExpectations.h"
#include "host/HostPlayHead.h"
#include "host/HostPlayback.h"
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// A second of silence to land every glide, then an impulse; where its wet-only echo is, or -1
// unless it is one sample of exactly 1 on every channel.
int echoSample (juce::AudioPluginInstance& plugin)
{
    const auto settle = static_cast<int> (rate);
    // The 30000 samples from the impulse on leave room for the longest echo expected here, 24000
    // samples later.
    juce::AudioBuffer<float> input (2, settle + 30000);
    input.clear();
    input.setSample (0, settle, 1.0f);
    input.setSample (1, settle, 1.0f);
    const auto output = processInBlocks (plugin, input, blockSize);

    const auto echoOn = [&] (int channel)
    {
        int found = -1;
        for (int i = settle; i < output.getNumSamples(); ++i)
            if (const float x = output.getSample (channel, i); x != 0.0f)
            {
                // A scaled sample or a second non-zero one means that the echo is attenuated,
                // repeated or spread between samples, so no single position would describe it.
                if (x != 1.0f || found >= 0)
                    return -1;
                found = i - settle;
            }
        return found;
    };

    const auto left = echoOn (0);
    return output.getNumChannels() == 2 && echoOn (1) == left ? left : -1;
}
} // namespace

TEST (HostedDelay, FollowsTheTempoOfTheHostsPlayHeadAndFallsBackToTheFreeTime)
{
    if (moduleKind() != PluginKind::delay)
        GTEST_SKIP() << "only the delay follows the host's tempo";

    auto& plugin = sharedPlugin();
    HostPlayHead playHead;
    const ScopedPlayHead attached { plugin, playHead };
    const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, rate, blockSize };
    ASSERT_TRUE (playback.layoutApplied());
    const ScopedParameterValues restoreParameters { plugin };
    setPlainValueThroughHost (plugin, "feedback", 0.0f);
    setPlainValueThroughHost (plugin, "mix", 100.0f);
    setPlainValueThroughHost (plugin, "note", 2.0f); // "1/4"

    // A quarter note at 120 BPM lasts 60 / 120 = 0.5 s, which is 24000 samples at 48 kHz.
    playHead.bpm = 120.0;
    EXPECT_EQ (echoSample (plugin), 24000);

    // A tempo changed between blocks: the echo glides to its new time and lands there.
    playHead.bpm = 150.0;
    // 60 / 150 = 0.4 s, or 19200 samples.
    EXPECT_EQ (echoSample (plugin), 19200);

    // Without a tempo the free time applies: 18000 samples, or 375 ms.
    playHead.bpm = std::nullopt;
    EXPECT_EQ (echoSample (plugin), 18000);

    // A quarter note at 20 BPM would last 3 s, or 144000 samples; the free time is expected
    // instead.
    playHead.bpm = 20.0;
    EXPECT_EQ (echoSample (plugin), 18000);
}

TEST (HostedDelay, ReportsTheTailOfParametersSetThroughTheHostWithoutReactivation)
{
    if (moduleKind() != PluginKind::delay)
        GTEST_SKIP() << "only the delay's tail follows its echo time and feedback";

    // With feedback 0 the tail is the echo time: 375 ms is 18000 samples at 48 kHz and 16537.5 at
    // 44.1 kHz, rounded up to 16538. The 95 % case comes to 30 s at both rates. In the last case
    // 200 % of 1500 ms would be 3 s, but 2.5 s is expected.
    struct Case { const char* name; std::vector<HostSetting> settings; double samplesAt48k, samplesAt44k; };
    const Case cases[] = {
        { "feedback 0", { { "feedback", 0.0f } }, 18000.0, 16538.0 },
        { "feedback 95 % at 2000 ms", { { "feedback", 95.0f }, { "time", 2000.0f } }, 1440000.0, 1323000.0 },
        { "a sync choice", { { "note", 5.0f } }, 808496.0, 742806.0 },
        { "1500 ms, right time 200 %, feedback 0", { { "time", 1500.0f }, { "rtime", 200.0f }, { "feedback", 0.0f } },
          120000.0, 110250.0 },
    };

    auto& plugin = sharedPlugin();
    for (const auto sampleRate : { 48000.0, 44100.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (sampleRate) + " Hz");
            const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, sampleRate, blockSize };
            ASSERT_TRUE (playback.layoutApplied());
            const ScopedParameterValues restoreParameters { plugin };
            for (const auto& setting : c.settings)
                setPlainValueThroughHost (plugin, setting.id, setting.value);

            // The values reach the processor with the next block.
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            processInBlocks (plugin, silence, blockSize);

            const auto samples = sampleRate == 48000.0 ? c.samplesAt48k : c.samplesAt44k;
            EXPECT_DOUBLE_EQ (plugin.getTailLengthSeconds(), samples / sampleRate);
        }
}
