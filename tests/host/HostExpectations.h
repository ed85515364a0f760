#pragma once

#include "core/PluginKind.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

// One run of noise through the hosted module, as the output check sees it. The input holds every
// enabled input channel (the main bus, then the sidechain), the output every output channel.
struct ProcessedAudio
{
    const juce::AudioBuffer<float>& input;
    const juce::AudioBuffer<float>& output;
    double sampleRate;
    int latencySamples;
};

// A parameter as a case sets it: its id in the kind's table and a plain value, which the host
// sends as the matching normalised value.
struct HostSetting
{
    std::string_view id;
    float value;
};

// A steady square wave, or a sine, through the module with some parameters set through the host,
// and the gain every main channel must show once the module has settled.
struct SteadyCase
{
    std::string_view name;
    std::vector<HostSetting> settings;
    bool sidechain; // a stereo sidechain enabled, carrying the key
    float mainLevelDb;
    float keyLevelDb;
    float gainDb;
    float toleranceDb;
    double sineHz = 0.0; // 0: the square wave, measured by magnitude; else a sine, its amplitude fitted
};

// What a host sees of a module beyond its parameter table and kind info.
struct HostExpectations
{
    PluginKind kind;
    std::string_view pluginCode;
    int (*latencySamples) (double sampleRate);
    double (*tailSeconds) (double sampleRate); // as the host sees it: whole samples at the rate
    testing::AssertionResult (*checkOutput) (const ProcessedAudio& audio); // noise at the defaults
    std::vector<SteadyCase> (*steadyCases)();
};

const HostExpectations& hostExpectations (PluginKind kind);

// What the host's bypass must give in every module: the main input, late by the reported latency.
testing::AssertionResult outputIsInputDelayedByLatency (const ProcessedAudio& audio);
