/*
 * Puts the shared plug-in into a chosen state for a test and back again. One scope handles layout
 * and activation, the other parameter values; both remember the state at construction and restore
 * it in their destructors. The value scope must end before the playback scope around it, because
 * its destructor still processes a block.
 */
#include "host/HostPlayback.h"

#include "core/ParameterSkew.h"
#include "core/ParameterTables.h"

#include <gtest/gtest.h>

void setPlainValueThroughHost (juce::AudioPluginInstance& plugin, std::string_view id, float plainValue)
{
    const auto& table = parameterTable (moduleKind());

    for (std::size_t index = 0; index < table.size(); ++index)
    {
        const auto& definition = table[index];

        if (definition.id == id)
        {
            // Rebuilds the range from the table entry so that the plain value maps with its skew:
            // unskewed, 2.5 in a range of 0 to 10 is sent as 0.25.
            const juce::NormalisableRange<float> range { definition.minimum, definition.maximum, definition.step, skewOf (definition), false };
            // Relies on the instance listing its parameters in table order.
            setParameterThroughHost (*plugin.getParameters()[static_cast<int> (index)], range.convertTo0to1 (plainValue));
            return;
        }
    }

    ADD_FAILURE() << "no parameter \"" << id << "\"";
}

ScopedPlayback::ScopedPlayback (juce::AudioPluginInstance& pluginToPlay, const Layout& layout, double sampleRate, int blockSize)
    : plugin (pluginToPlay), original (pluginToPlay.getBusesLayout())
{
    // JUCE expects a bus layout to change only while the processor is released.
    plugin.releaseResources();

    auto requested = original;
    requested.getChannelSet (true, 0) = layout.main;
    requested.getChannelSet (false, 0) = layout.main;

    if (requested.inputBuses.size() > 1)
        requested.getChannelSet (true, 1) = layout.sidechain;

    // A refused layout does not stop the preparation, so callers have to check layoutApplied()
    // themselves.
    applied = plugin.setBusesLayout (requested);
    plugin.prepareToPlay (sampleRate, blockSize);
}

ScopedPlayback::~ScopedPlayback()
{
    plugin.releaseResources();
    plugin.setBusesLayout (original);
}

int ScopedPlayback::latencyOnceSettled (int expected, int timeoutMilliseconds) const
{
    // The wait's own result is dropped: after a timeout the caller gets the latency actually
    // reported, to compare and print.
    pumpMessagesUntil ([this, expected] { return plugin.getLatencySamples() == expected; }, timeoutMilliseconds);
    return plugin.getLatencySamples();
}

ScopedParameterValues::ScopedParameterValues (juce::AudioPluginInstance& pluginToRestore)
    : plugin (pluginToRestore), saved (normalisedValues (pluginToRestore))
{
}

ScopedParameterValues::~ScopedParameterValues()
{
    const auto& parameters = plugin.getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto value = saved[static_cast<std::size_t> (index)];

        // Untouched parameters are skipped, so they receive no needless gesture.
        if (parameters[index]->getValue() != value)
            setParameterThroughHost (*parameters[index], value);
    }

    juce::AudioBuffer<float> silence (plugin.getTotalNumInputChannels(), 1);
    silence.clear();
    processInBlocks (plugin, silence, 1);
}
