/*
 * Plays generated audio through the shared plug-in and compares what comes out with the
 * expectations for its kind. A run activates the plug-in for a layout, rate and block size, waits
 * for the latency, sets parameters through the host and then processes the input in blocks. Noise
 * checks the output as a whole, bypassed or not, while steady waves check the gain it settles on.
 * As the instance is shared, parameters changed for a run are put back before the next.
 */
#include "host/HostExpectations.h"
#include "host/HostPlayback.h"
#include "host/HostedPlugin.h"
#include "support/SineFit.h"

#include "core/ParameterSkew.h"
#include "core/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double sampleRates[] { 44100.0, 48000.0 };
constexpr int blockSizes[] { 64, 512 };
constexpr int latencyTimeoutMilliseconds = 2000;

// The sidechain is tried with a stereo main bus, and just for kinds that have one, so a module
// without it gets two layouts and the others three.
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

// The fixed seed makes a failing run repeatable. Values lie between -0.5 and 0.5, and the channels
// draw from one sequence in turn, so they differ and a mix-up between them would show.
juce::AudioBuffer<float> whiteNoise (int channels, int samples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> noise (channels, samples);

    for (int channel = 0; channel < channels; ++channel)
        for (int sample = 0; sample < samples; ++sample)
            noise.setSample (channel, sample, random.nextFloat() - 0.5f);

    return noise;
}

// The case's wave at the level on every main channel, and at the key's level on every sidechain channel.
juce::AudioBuffer<float> steadyWaves (const juce::AudioPluginInstance& plugin, const SteadyCase& steady, double sampleRate, int samples)
{
    constexpr double twoPi = 6.283185307179586;
    // In the input buffer the main bus's channels come first and the sidechain's follow: with
    // stereo on both, channels 0 and 1 take the main level, 2 and 3 the key level.
    const auto mainChannels = plugin.getChannelCountOfBus (true, 0);
    juce::AudioBuffer<float> input (plugin.getTotalNumInputChannels(), samples);

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
    {
        const auto amplitude = juce::Decibels::decibelsToGain (channel < mainChannels ? steady.mainLevelDb : steady.keyLevelDb);

        for (int sample = 0; sample < samples; ++sample)
        {
            // Half periods of 24 samples: the magnitude never changes, so a level detector settles on it.
            const auto square = (sample / 24) % 2 == 0 ? 1.0f : -1.0f;
            // A frequency of zero selects the square wave, which is +1 for samples 0 to 23, -1 for
            // 24 to 47 and so on, about 1 kHz at 48000 Hz.
            const auto wave = steady.sineHz > 0.0 ? static_cast<float> (std::sin (twoPi * steady.sineHz * sample / sampleRate)) : square;
            input.setSample (channel, sample, amplitude * wave);
        }
    }

    return input;
}

// A channel's settled gain: the sine's fitted amplitude over the last tenth of a second, or the
// square's magnitude over the last 10 ms.
float settledGainDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int channel,
                     const SteadyCase& steady, double sampleRate)
{
    const auto length = input.getNumSamples();
    if (steady.sineHz > 0.0)
    {
        // At 48000 Hz and one second of input the window is samples 43200 to 47999. Input and
        // output are fitted over the same window, so the input's own level cancels out of the
        // ratio.
        const auto from = static_cast<std::size_t> (length - static_cast<int> (sampleRate / 10));
        const auto to = static_cast<std::size_t> (length);
        const auto ratio = fittedAmplitude (output.getReadPointer (channel), from, to, steady.sineHz, sampleRate)
                         / fittedAmplitude (input.getReadPointer (channel), from, to, steady.sineHz, sampleRate);
        // An output at half the input's amplitude gives about -6.02 dB.
        return static_cast<float> (20.0 * std::log10 (ratio));
    }

    const auto measured = static_cast<int> (sampleRate / 100);
    // At 48000 Hz this spans 480 samples, ten full periods of the square. The floor of -200 dB
    // stands in for minus infinity when the output is silent, which keeps the comparison finite.
    return juce::Decibels::gainToDecibels (output.getMagnitude (channel, length - measured, measured)
                                           / input.getMagnitude (channel, length - measured, measured), -200.0f);
}

} // namespace

TEST (HostedModule, ReportsTheLatencyAndTailOfItsKindAtEachRate)
{
    auto& plugin = sharedPlugin();
    const auto& expected = hostExpectations (moduleKind());

    for (const auto sampleRate : sampleRates)
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz");
        const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, sampleRate, 512 };
        ASSERT_TRUE (playback.layoutApplied());

        // The expectation is worked out anew for each rate, because a latency counted in samples
        // may change with it.
        const auto expectedLatency = expected.latencySamples (sampleRate);
        EXPECT_EQ (playback.latencyOnceSettled (expectedLatency, latencyTimeoutMilliseconds), expectedLatency);
        EXPECT_DOUBLE_EQ (plugin.getTailLengthSeconds(), expected.tailSeconds (sampleRate));
    }
}

TEST (HostedModule, TreatsNoiseAsItsKindShouldInEveryLayoutRateAndBlockSize)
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
                    // Must come before the noise is made, since the number of input channels
                    // follows from the layout applied here.
                    const ScopedPlayback playback { plugin, layout, sampleRate, blockSize };
                    ASSERT_TRUE (playback.layoutApplied());

                    const auto latency = playback.latencyOnceSettled (expected.latencySamples (sampleRate), latencyTimeoutMilliseconds);
                    // The odd length leaves a short last block: at 48000 Hz and blocks of 512 it
                    // is 12000 + 256 + 3 = 12259 samples, which is 23 full blocks and one of 483.
                    const auto length = static_cast<int> (sampleRate / 4) + blockSize / 2 + 3;
                    // Seeding with the block size gives the processed and the bypassed run of a
                    // setting the same noise.
                    const auto input = whiteNoise (plugin.getTotalNumInputChannels(), length, blockSize);

                    setParameterThroughHost (*bypass, bypassed ? 1.0f : 0.0f);
                    const auto output = processInBlocks (plugin, input, blockSize);
                    // Bypass is switched back before the checks, so a failed expectation cannot
                    // leave it on for whatever uses the shared instance next.
                    setParameterThroughHost (*bypass, 0.0f);

                    const ProcessedAudio audio { input, output, sampleRate, latency };
                    // Bypassed, a module of any kind must give its input delayed by the latency;
                    // otherwise the kind's own check decides.
                    EXPECT_TRUE (bypassed ? outputIsInputDelayedByLatency (audio) : expected.checkOutput (audio));
                }
            }
        }
    }
}

TEST (HostedModule, SettlesOnTheGainOfEachSteadyCaseWithParametersSetThroughTheHost)
{
    auto& plugin = sharedPlugin();
    const auto cases = hostExpectations (moduleKind()).steadyCases();

    if (cases.empty())
        GTEST_SKIP() << "no steady cases for this module";

    for (const auto& steady : cases)
    {
        for (const auto sampleRate : sampleRates)
        {
            SCOPED_TRACE (juce::String (steady.name.data(), steady.name.size()) + ", " + juce::String (sampleRate) + " Hz");
            // Catches a case that asks for a sidechain on a module that has none, before such a
            // layout is requested.
            ASSERT_TRUE (! steady.sidechain || kindInfo (moduleKind()).hasSidechain);

            const Layout layout { ChannelSet::stereo(), steady.sidechain ? ChannelSet::stereo() : ChannelSet::disabled() };
            const ScopedPlayback playback { plugin, layout, sampleRate, 512 };
            ASSERT_TRUE (playback.layoutApplied());
            // Created before the settings are applied, so it meets the earlier values, and after
            // the playback, so it is destroyed while the playback still stands.
            const ScopedParameterValues restorer { plugin };

            for (const auto& setting : steady.settings)
                setPlainValueThroughHost (plugin, setting.id, setting.value);

            // One second settles every glide, attack and release.
            const auto input = steadyWaves (plugin, steady, sampleRate, static_cast<int> (sampleRate));
            const auto output = processInBlocks (plugin, input, 512);

            // Each output channel is judged against the input channel of the same index, which
            // works because the main bus comes first in the input.
            for (int channel = 0; channel < plugin.getChannelCountOfBus (false, 0); ++channel)
                EXPECT_NEAR (settledGainDb (input, output, channel, steady, sampleRate), steady.gainDb, steady.toleranceDb)
                    << "channel " << channel;
        }
    }
}
