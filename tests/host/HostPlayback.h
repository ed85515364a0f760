#pragma once

#include "host/HostedPlugin.h"

#include <string_view>
#include <vector>

struct Layout
{
    juce::AudioChannelSet main;
    juce::AudioChannelSet sidechain;
};

// A plain value of the module's table, sent as the normalised value a host would send; a test
// fails when the table has no such parameter.
void setPlainValueThroughHost (juce::AudioPluginInstance& plugin, std::string_view id, float plainValue);

// Activates the shared instance in one layout at one rate, as a host starting playback does, and
// leaves it idle in its previous layout afterwards.
class ScopedPlayback
{
public:
    ScopedPlayback (juce::AudioPluginInstance& pluginToPlay, const Layout& layout, double sampleRate, int blockSize);
    ~ScopedPlayback();

    bool layoutApplied() const { return applied; }

    // The latency arrives from the plug-in asynchronously after activation.
    int latencyOnceSettled (int expected, int timeoutMilliseconds) const;

private:
    juce::AudioPluginInstance& plugin;
    const juce::AudioProcessor::BusesLayout original;
    bool applied = false;
};

// Within an activation: puts every parameter the scope changed back through the host, then runs
// one sample of silence so that the plug-in takes the values in. An engine prepares from the values
// it last processed, so the next activation would otherwise start gliding back from this scope's.
class ScopedParameterValues
{
public:
    explicit ScopedParameterValues (juce::AudioPluginInstance& pluginToRestore);
    ~ScopedParameterValues();

private:
    juce::AudioPluginInstance& plugin;
    const std::vector<float> saved;
};
