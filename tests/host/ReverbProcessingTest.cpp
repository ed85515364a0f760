/*
 * Measures the reverb through the host: its decay time, the cut of its tail on a type change, and
 * the tail length it reports. The tests skip themselves on other modules. Each activates the
 * shared plug-in, guards its parameters, sets plain values and then processes blocks; within a
 * test the activation is kept across process calls, so later output still carries what earlier
 * input left ringing.
 */
#include "host/HostPlayback.h"
#include "host/HostedPlugin.h"
#include "support/ReverberationTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The wet signal alone, with nothing in the way of the network's own decay.
void setWetOnlyThroughHost (juce::AudioPluginInstance& plugin)
{
    setPlainValueThroughHost (plugin, "predelay", 0.0f);
    setPlainValueThroughHost (plugin, "damping", 20000.0f);
    setPlainValueThroughHost (plugin, "lowcut", 20.0f);
    setPlainValueThroughHost (plugin, "highcut", 20000.0f);
    setPlainValueThroughHost (plugin, "mix", 100.0f);
}

// Copies one channel from the given sample to the end; the start must not lie past the buffer's
// length.
std::vector<float> channelOf (const juce::AudioBuffer<float>& audio, int channel, int from = 0)
{
    const auto* samples = audio.getReadPointer (channel);
    return { samples + from, samples + audio.getNumSamples() };
}

double energyDb (const std::vector<float>& x)
{
    double sum = 0.0;
    for (const auto s : x)
        sum += static_cast<double> (s) * static_cast<double> (s);
    // Mean power in decibels. The tiny addend turns pure silence into -3000 dB instead of minus
    // infinity, so differences stay finite. The vector must not be empty, as the sum is divided by
    // its size.
    return 10.0 * std::log10 (sum / static_cast<double> (x.size()) + 1e-300);
}
} // namespace

TEST (HostedReverb, DecaysInTheTimeSetThroughTheHost)
{
    if (moduleKind() != PluginKind::reverb)
        GTEST_SKIP() << "only the reverb decays";

    auto& plugin = sharedPlugin();
    // Pairs of type and decay in seconds, as plain parameter values: a short decay and a long one
    // on different types.
    for (const auto& [type, decay] : { std::pair { 0.0f, 0.5f }, std::pair { 2.0f, 4.0f } })
    {
        SCOPED_TRACE ("type " + juce::String (type) + ", " + juce::String (decay) + " s");
        const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, rate, blockSize };
        ASSERT_TRUE (playback.layoutApplied());
        const ScopedParameterValues restoreParameters { plugin };
        setWetOnlyThroughHost (plugin);
        setPlainValueThroughHost (plugin, "type", type);
        setPlainValueThroughHost (plugin, "decay", decay);

        // Past the mix glide, in silence, before the impulse.
        const auto settle = static_cast<int> (rate);
        // After one second to settle, the recording lasts 0.7 of the decay plus half a second:
        // about 0.85 s for a decay of 0.5 s and 3.3 s for 4 s.
        juce::AudioBuffer<float> input (2, settle + static_cast<int> ((0.7 * decay + 0.5) * rate));
        input.clear();
        input.setSample (0, settle, 1.0f);
        input.setSample (1, settle, 1.0f);
        const auto output = processInBlocks (plugin, input, blockSize);

        // Measurement starts at the impulse, so the settling second does not count as part of the
        // decay.
        const auto measured = reverberationTime (bandOf (channelOf (output, 0, settle), 250.0f, rate), rate);
        // The tolerance grows with the decay: 0.45 to 0.55 s is accepted for 0.5 s, and 3.6 to 4.4
        // s for 4 s.
        EXPECT_NEAR (measured, decay, 0.1 * decay);
    }
}

TEST (HostedReverb, TypeChangeSetThroughTheHostCutsTheTail)
{
    if (moduleKind() != PluginKind::reverb)
        GTEST_SKIP() << "only the reverb has a tail to cut";

    auto& plugin = sharedPlugin();
    const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, rate, blockSize };
    ASSERT_TRUE (playback.layoutApplied());
    const ScopedParameterValues restoreParameters { plugin };
    setPlainValueThroughHost (plugin, "mix", 100.0f);

    // Noise, then silence in which the plate rings on; the change comes with the next block.
    const auto change = blockSize * 75;
    // 75 blocks are 38400 samples or 0.8 s, the first half noise and the second silence.
    juce::AudioBuffer<float> before (2, change);
    juce::Random random { 3 };
    for (int i = 0; i < change; ++i)
        for (int c = 0; c < 2; ++c)
            before.setSample (c, i, i < change / 2 ? random.nextFloat() - 0.5f : 0.0f);
    const auto ringing = processInBlocks (plugin, before, blockSize);

    // Set between two process calls with no new activation, so the tail is still ringing when the
    // change arrives.
    setPlainValueThroughHost (plugin, "type", 2.0f);
    juce::AudioBuffer<float> silence (2, static_cast<int> (rate / 2));
    silence.clear();
    const auto after = processInBlocks (plugin, silence, blockSize);

    // The last 4800 samples before the change, well inside the silent half, so this is the tail
    // alone.
    const auto lastTenth = channelOf (ringing, 0, change - static_cast<int> (rate / 10));
    // The first 960 samples, 20 ms, are left out to give the cut time to finish.
    const auto from20ms = channelOf (after, 0, static_cast<int> (rate / 50));
    // Being a difference, this also fails if there was no tail to begin with: silence before and
    // after gives 0 dB, not -120.
    EXPECT_LT (energyDb (from20ms) - energyDb (lastTenth), -120.0);
}

TEST (HostedReverb, ReportedTailFollowsDecayAndPreDelaySetThroughTheHost)
{
    if (moduleKind() != PluginKind::reverb)
        GTEST_SKIP() << "only the reverb reports a tail that follows its parameters";

    auto& plugin = sharedPlugin();
    const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, rate, blockSize };
    ASSERT_TRUE (playback.layoutApplied());
    const ScopedParameterValues restoreParameters { plugin };
    setPlainValueThroughHost (plugin, "decay", 10.0f);
    setPlainValueThroughHost (plugin, "predelay", 250.0f);

    // The values reach the processor with the next block; no re-activation.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    processInBlocks (plugin, silence, blockSize);

    // 588000 samples at 48000 Hz are 12.25 s, longer than the 10 s decay and 0.25 s pre-delay
    // together.
    EXPECT_DOUBLE_EQ (plugin.getTailLengthSeconds(), 588000.0 / rate);
}
