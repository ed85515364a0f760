#include "host/HostExpectations.h"
#include "host/HostedPlugin.h"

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

// A square wave at the level on every main channel, and at the key's level on every sidechain channel.
juce::AudioBuffer<float> squareWaves (const juce::AudioPluginInstance& plugin, const SteadyCase& steady, int samples)
{
    const auto mainChannels = plugin.getChannelCountOfBus (true, 0);
    juce::AudioBuffer<float> input (plugin.getTotalNumInputChannels(), samples);

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
    {
        const auto amplitude = juce::Decibels::decibelsToGain (channel < mainChannels ? steady.mainLevelDb : steady.keyLevelDb);

        // Half periods of 24 samples: the magnitude never changes, so a level detector settles on it.
        for (int sample = 0; sample < samples; ++sample)
            input.setSample (channel, sample, (sample / 24) % 2 == 0 ? amplitude : -amplitude);
    }

    return input;
}

// The host sends normalised values; the table gives each plain value's.
void setThroughHost (juce::AudioPluginInstance& plugin, const HostSetting& setting)
{
    const auto& table = parameterTable (moduleKind());

    for (std::size_t index = 0; index < table.size(); ++index)
    {
        const auto& spec = table[index];

        if (spec.id == setting.id)
        {
            const juce::NormalisableRange<float> range { spec.minimum, spec.maximum, spec.step, skewOf (spec), false };
            setParameterThroughHost (*plugin.getParameters()[static_cast<int> (index)], range.convertTo0to1 (setting.value));
            return;
        }
    }

    ADD_FAILURE() << "no parameter \"" << setting.id << "\"";
}

// Within an activation: puts every parameter the scope changed back through the host, then runs
// one sample of silence so that the plug-in takes the values in. An engine prepares from the values
// it last processed, so the next activation would otherwise start gliding back from this scope's.
class ScopedParameterValues
{
public:
    explicit ScopedParameterValues (juce::AudioPluginInstance& pluginToRestore)
        : plugin (pluginToRestore), saved (normalisedValues (pluginToRestore)) {}

    ~ScopedParameterValues()
    {
        const auto& parameters = plugin.getParameters();

        for (int index = 0; index < parameters.size(); ++index)
        {
            const auto value = saved[static_cast<std::size_t> (index)];

            if (parameters[index]->getValue() != value)
                setParameterThroughHost (*parameters[index], value);
        }

        juce::AudioBuffer<float> silence (plugin.getTotalNumInputChannels(), 1);
        silence.clear();
        processInBlocks (plugin, silence, 1);
    }

private:
    juce::AudioPluginInstance& plugin;
    const std::vector<float> saved;
};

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

TEST (HostedModule, settlesOnTheGainOfEachSteadyCaseWithParametersSetThroughTheHost)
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
            ASSERT_TRUE (! steady.sidechain || kindInfo (moduleKind()).hasSidechain);

            const Layout layout { ChannelSet::stereo(), steady.sidechain ? ChannelSet::stereo() : ChannelSet::disabled() };
            const ScopedPlayback playback { plugin, layout, sampleRate, 512 };
            ASSERT_TRUE (playback.layoutApplied());
            const ScopedParameterValues restorer { plugin };

            for (const auto& setting : steady.settings)
                setThroughHost (plugin, setting);

            // One second settles every glide, attack and release; the last 10 ms are measured.
            const auto length = static_cast<int> (sampleRate);
            const auto measured = static_cast<int> (sampleRate / 100);
            const auto input = squareWaves (plugin, steady, length);
            const auto output = processInBlocks (plugin, input, 512);

            for (int channel = 0; channel < plugin.getChannelCountOfBus (false, 0); ++channel)
            {
                const auto gainDb = juce::Decibels::gainToDecibels (output.getMagnitude (channel, length - measured, measured)
                                                                   / input.getMagnitude (channel, length - measured, measured), -200.0f);
                EXPECT_NEAR (gainDb, steady.gainDb, steady.toleranceDb) << "channel " << channel;
            }
        }
    }
}
