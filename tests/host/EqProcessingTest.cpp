/*
 * Plays sines through the EQ and compares the level fitted to the output with the input level, for
 * a static bell and for a dynamic bell driven by the sidechain. A playback guard sets the layout
 * and rate, the parameters are set under a second guard, and a helper then renders the tone and
 * gives one gain for each output channel. Other modules skip both tests.
 */
#include "host/HostPlayback.h"
#include "support/SineFit.h"
#include "host/HostedPlugin.h"

#include "core/ParameterSkew.h"
#include "core/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double twoPi = 6.283185307179586;
constexpr int blockSize = 512;

// Half a second of a sine at mainDb on the main channels and keyDb on the sidechain's; gives each
// output channel's gain in dB over the last tenth of a second.
std::vector<double> sineGainsDb (juce::AudioPluginInstance& plugin, double hz, double rate, float mainDb, float keyDb = -200.0f)
{
    // At 48 kHz this is 24000 samples, of which the fit uses 19200 to 24000; the first 0.4 s are
    // left for filters and gains to settle.
    const auto length = static_cast<int> (rate / 2);
    const auto mainChannels = plugin.getChannelCountOfBus (true, 0);
    // At or below the -200 dB floor the gain is exactly 0, so the default keyDb means a silent
    // key. mainDb has to lie above the floor, because the gains are divided by mainGain.
    const auto mainGain = juce::Decibels::decibelsToGain (mainDb, -200.0f);
    juce::AudioBuffer<float> input (plugin.getTotalNumInputChannels(), length);

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
    {
        // The main bus's channels come first in the buffer and the sidechain's follow.
        const auto gain = channel < mainChannels ? mainGain : juce::Decibels::decibelsToGain (keyDb, -200.0f);
        for (int i = 0; i < length; ++i)
            input.setSample (channel, i, gain * static_cast<float> (std::sin (twoPi * hz * i / rate)));
    }

    const auto output = processInBlocks (plugin, input, blockSize);

    std::vector<double> gains;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        gains.push_back (20.0 * std::log10 (fittedAmplitude (output.getReadPointer (channel),
                                                             static_cast<std::size_t> (length - static_cast<int> (rate / 10)),
                                                             static_cast<std::size_t> (length), hz, rate) / mainGain));
    return gains;
}
} // namespace

TEST (HostedEQ, TheBellLiftsItsFrequencyBySixDecibelsAndLeavesFarFrequenciesAlone)
{
    if (moduleKind() != PluginKind::eq)
        GTEST_SKIP() << "only the EQ has bells";

    auto& plugin = sharedPlugin();

    // Filter coefficients depend on the sample rate, so the same bell is measured at both.
    for (const auto rate : { 44100.0, 48000.0 })
    {
        const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::disabled() }, rate, blockSize };
        ASSERT_TRUE (playback.layoutApplied());
        const ScopedParameterValues restoreParameters { plugin };
        setPlainValueThroughHost (plugin, "b2f", 1000.0f);
        setPlainValueThroughHost (plugin, "b2g", 6.0f);
        setPlainValueThroughHost (plugin, "b2q", 1.0f);

        struct Tone { double hz, gainDb; };
        // One tone sits on the bell's centre, the others far below and far above it. At -12 dB in,
        // the lifted tone still peaks near -6 dB, below full scale.
        for (const auto tone : { Tone { 1000.0, 6.0 }, Tone { 40.0, 0.0 }, Tone { 16000.0, 0.0 } })
        {
            SCOPED_TRACE (juce::String (tone.hz) + " Hz at " + juce::String (rate) + " Hz");
            for (const auto gainDb : sineGainsDb (plugin, tone.hz, rate, -12.0f))
                EXPECT_NEAR (gainDb, tone.gainDb, 0.1);
        }
    }
}

TEST (HostedEQ, TheSidechainKeyCutsItsDynamicBellOnlyWhileTheKeyIsOn)
{
    if (moduleKind() != PluginKind::eq)
        GTEST_SKIP() << "only the EQ has dynamic bells";

    auto& plugin = sharedPlugin();
    constexpr double rate = 48000.0;

    // The default band at 2:1 over -24 dBFS with 3 dB range: the key, 18 dB over, takes all 3 dB.
    struct Case { const char* name; float keyChoice; double gainDb; };
    for (const auto& c : { Case { "key on", 1.0f, -3.0 }, Case { "key off", 0.0f, 0.0 } })
    {
        SCOPED_TRACE (c.name);
        const ScopedPlayback playback { plugin, { ChannelSet::stereo(), ChannelSet::stereo() }, rate, blockSize };
        // Without an enabled sidechain bus the key tone would have no channels to play on.
        ASSERT_TRUE (playback.layoutApplied() && plugin.getBus (true, 1)->isEnabled());
        const ScopedParameterValues restoreParameters { plugin };
        setPlainValueThroughHost (plugin, "b1f", 1000.0f);
        setPlainValueThroughHost (plugin, "d1on", 1.0f);
        setPlainValueThroughHost (plugin, "key", c.keyChoice);

        // The key at -6 dB is 18 dB over the threshold; 2:1 would ask for 9 dB of cut, and the
        // range holds it to 3 dB. With the key off, the main tone at -40 dB stays 16 dB under the
        // threshold, so nothing is cut.
        for (const auto gainDb : sineGainsDb (plugin, 1000.0, rate, -40.0f, -6.0f))
            EXPECT_NEAR (gainDb, c.gainDb, 0.1);
    }
}
