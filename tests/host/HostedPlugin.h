#pragma once

#include "core/PluginKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// Scans the bundle and instantiates its plug-in once, as a host does; empty on success, else the reason.
// Runs on the message thread, after JUCE is initialised.
juce::String loadModule (PluginKind kind, const juce::File& bundle);
void unloadModule();

PluginKind moduleKind();
const juce::PluginDescription& moduleDescription();

// Where the states saved by earlier builds are kept.
void setFixtureFolder (const juce::File& folder);
const juce::File& fixtureFolder();

// The instance the tests share. A test that changes its layout, parameters or activation restores them.
juce::AudioPluginInstance& sharedPlugin();

// Another instance of the same module, for tests that need one nobody else has touched.
std::unique_ptr<juce::AudioPluginInstance> createPluginInstance();

// Runs the message loop until the condition holds or the time is up; gives the condition's last answer.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

// An edit as a host records it: gesture start, the new normalised value, gesture end.
void setParameterThroughHost (juce::AudioProcessorParameter& parameter, float normalisedValue);

std::vector<float> normalisedValues (juce::AudioPluginInstance& plugin);

// Up to three parameters moved to the end of their range farthest from their default, and the
// host's bypass switched on, so that both the plug-in's tree and the wrapper's own data matter.
void editAwayFromDefaults (juce::AudioPluginInstance& plugin);

// Feeds the input (every enabled input channel: the main bus, then the sidechain) through the prepared
// plug-in in blocks of blockSize samples, the last one shorter, and returns every output channel.
// beforeBlock, when given, runs with each block's index just before the block (to change parameters).
juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                          int blockSize, const std::function<void (int)>& beforeBlock = {});
