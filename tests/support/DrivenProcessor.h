/*
 * Runs the same audio through a full LirelProcessor and through a bare engine so that tests can
 * compare the two. Both paths cut the input into blocks of drivenBlockSize and work on a copy,
 * leaving the input unchanged. The constructor only applies the layout, so a test calls prepare()
 * itself, at the default rate if it compares with engineOutput, which has that rate fixed.
 */
#pragma once

#include "core/LirelProcessor.h"
#include "support/ProcessorParameters.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

constexpr double drivenRate = 48000.0;
constexpr int drivenBlockSize = 512;

// A processor in a given main-bus layout, driven block by block as a host drives it.
class DrivenProcessor
{
public:
    explicit DrivenProcessor (juce::AudioChannelSet main = juce::AudioChannelSet::stereo())
        : processor (std::make_unique<LirelProcessor>())
    {
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (true, 0) = main;
        layout.getChannelSet (false, 0) = main;
        // A refused layout only shows in this flag, so check it before relying on the channel
        // count.
        layoutApplied = processor->setBusesLayout (layout);
    }

    void prepare (double rate = drivenRate) { prepareProcessor (*processor, rate, drivenBlockSize); }

    void set (const std::vector<Setting>& values) { setParameters (*processor, values); }

    template <typename LayoutIndex>
    void storeRaw (LayoutIndex parameter, float value)
    {
        // Goes past the parameter's range and normalisation, so it can plant values that set()
        // couldn't deliver.
        processor->rawParameterValues[static_cast<std::size_t> (parameter)]->store (value);
    }

    int channels() const { return processor->getMainBusNumOutputChannels(); }

    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input)
    {
        auto audio = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += drivenBlockSize)
        {
            // The last block may be short: 1100 samples run as 512, 512 and 76.
            const auto n = std::min (drivenBlockSize, audio.getNumSamples() - start);
            // Refers to audio's own memory at this offset, so the processed samples land in audio
            // without copying back.
            juce::AudioBuffer<float> block { audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n };
            processor->processBlock (block, midi);
        }
        return audio;
    }

    std::unique_ptr<LirelProcessor> processor;
    bool layoutApplied = false;
};

// The build's engine on its own, prepared for the input's channels and given the same snapshot
// before every block.
template <typename Settings>
juce::AudioBuffer<float> engineOutput (const Settings& settings, const juce::AudioBuffer<float>& input)
{
    BuildEngine engine;
    engine.prepare (drivenRate, static_cast<std::size_t> (input.getNumChannels()));
    auto audio = input;
    for (int start = 0; start < audio.getNumSamples(); start += drivenBlockSize)
    {
        const auto n = std::min (drivenBlockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block { audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n };
        engine.setParameters (settings);
        engine.process (block.getArrayOfWritePointers(), static_cast<std::size_t> (block.getNumChannels()), static_cast<std::size_t> (n));
    }
    return audio;
}

inline bool bitEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // Compares with !=, so NaN never matches, even against NaN, while 0 and -0 do match.
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
