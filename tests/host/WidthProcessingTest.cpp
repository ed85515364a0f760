/*
 * Plays generated audio through the hosted plug-in in blocks and compares the output with what
 * mid/side arithmetic predicts. The noise test checks sample by sample against a formula, and the
 * tone test compares fitted amplitudes in decibels. Both apply the layout first, then set a
 * parameter through the host, and measure only the second half of the audio. For modules other
 * than the width they skip themselves.
 */
#include "host/HostPlayback.h"
#include "host/HostedPlugin.h"
#include "support/SineFit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double twoPi = 6.283185307179586;

// Half a second settles every glide; what follows is measured.
constexpr int settled = 24000;
// One second at this rate, which leaves 24000 samples to measure: 25 whole periods of the 50 Hz
// tone.
constexpr int length = 48000;

// The channels are drawn independently, so mid and side are both present, and the fixed seed gives
// the same noise at each call. Samples lie between -0.5 and 0.5.
juce::AudioBuffer<float> stereoNoise()
{
    juce::Random random (41);
    juce::AudioBuffer<float> noise (2, length);
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < length; ++sample)
            noise.setSample (channel, sample, random.nextFloat() - 0.5f);
    return noise;
}

// A tone, the same on both channels or opposite on the right.
juce::AudioBuffer<float> tone (double frequency, bool sideOnly)
{
    // With opposite channels the mid, half their sum, is zero and the side is x; with equal
    // channels the side is zero and the mid is x. Each tone therefore tests one of the two paths
    // alone.
    juce::AudioBuffer<float> audio (2, length);
    for (int sample = 0; sample < length; ++sample)
    {
        const auto x = 0.25f * static_cast<float> (std::sin (twoPi * frequency * sample / rate));
        audio.setSample (0, sample, x);
        audio.setSample (1, sample, sideOnly ? -x : x);
    }
    return audio;
}
} // namespace

TEST (HostedWidth, WidthSetThroughTheHostScalesTheSide)
{
    if (moduleKind() != PluginKind::width)
        GTEST_SKIP() << "only the width scales the side";

    auto& plugin = sharedPlugin();
    for (const float percent : { 0.0f, 35.0f, 200.0f })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        // Both guards live for one pass of the loop and are destroyed in reverse order, the
        // parameter guard before the playback. The guard must exist before the width is set, as
        // the plug-in is shared with other tests.
        const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, rate, blockSize };
        ASSERT_TRUE (playback.layoutApplied());
        const ScopedParameterValues restoreParameters { plugin };
        setPlainValueThroughHost (plugin, "width", percent);

        const auto input = stereoNoise();
        const auto output = processInBlocks (plugin, input, blockSize);
        const float s = percent * 0.01f;
        for (int i = settled; i < length; ++i)
        {
            const float left = input.getSample (0, i), right = input.getSample (1, i);
            // With left 0.4 and right 0.2 the mid is 0.3 and the side 0.1. At 200 % the outputs
            // are 0.5 and 0.1; at 0 % both are 0.3.
            const float mid = (right + left) * 0.5f, side = (left - right) * 0.5f;
            // An assertion rather than an expectation: the first wrong sample ends the test
            // instead of reporting up to 24000 of them.
            ASSERT_NEAR (output.getSample (0, i), mid + side * s, 1e-6f) << i;
            ASSERT_NEAR (output.getSample (1, i), mid - side * s, 1e-6f) << i;
        }
    }
}

// The expected loss agrees with a second-order Butterworth high-pass: (50 / 120) squared is
// 0.1736, divided by the root of 1 + 0.0301 it is 0.171, and that is -15.34 dB.
TEST (HostedWidth, MonoBelowSetThroughTheHostCutsTheLowSideAndLeavesTheMid)
{
    if (moduleKind() != PluginKind::width)
        GTEST_SKIP() << "only the width makes the low end mono";

    auto& plugin = sharedPlugin();
    // The side at 50 Hz through a 120 Hz high-pass; the mid passes as it is.
    for (const auto& [sideOnly, gainDb] : { std::pair { true, -15.34 }, std::pair { false, 0.0 } })
    {
        SCOPED_TRACE (sideOnly ? "side only" : "mid only");
        const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, rate, blockSize };
        ASSERT_TRUE (playback.layoutApplied());
        const ScopedParameterValues restoreParameters { plugin };
        setPlainValueThroughHost (plugin, "mono", 120.0f);

        const auto input = tone (50.0, sideOnly);
        const auto output = processInBlocks (plugin, input, blockSize);
        for (int channel = 0; channel < 2; ++channel)
        {
            // Input and output are fitted over the same range, so their ratio is the gain at 50 Hz
            // alone, whatever the phase shift of the filter.
            const auto in = fittedAmplitude (input.getReadPointer (channel), settled, length, 50.0, rate);
            const auto out = fittedAmplitude (output.getReadPointer (channel), settled, length, 50.0, rate);
            EXPECT_NEAR (20.0 * std::log10 (out / in), gainDb, 0.05) << "channel " << channel;
        }
    }
}
