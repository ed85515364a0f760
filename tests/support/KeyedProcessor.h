/*
 * Drives a processor that has a main bus and a sidechain bus with steady signals, one amplitude
 * per channel. The constructor applies the layout and prepares at once, so a test can go straight
 * to set() and run(). Main and key channels travel in one shared buffer, and keyIndex() finds
 * where the key sits in it.
 */
#pragma once

#include "core/LirelProcessor.h"
#include "support/ProcessorParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

// Steady test signals: DC, or a 1 kHz square at 48 kHz (constant magnitude, no DC).
enum class Shape { dc, square };

inline float sampleOf (Shape shape, float amplitude, int index)
{
    // 24 samples up and 24 down make a period of 48: index 23 is positive, 24 negative, 48
    // positive again.
    return shape == Shape::dc || (index / 24) % 2 == 0 ? amplitude : -amplitude;
}

// The processor of a module with a sidechain in a given layout, driven block by block as a host
// drives it.
class KeyedProcessor
{
public:
    static constexpr double defaultRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit KeyedProcessor (juce::AudioChannelSet main = juce::AudioChannelSet::stereo(),
                             juce::AudioChannelSet key = juce::AudioChannelSet::disabled())
    {
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 0) = main;
        layout.getChannelSet (false, 0) = main;
        layout.getChannelSet (true, 1) = key;
        // prepare() follows even when the layout is refused, so check this flag first.
        layoutApplied = processor.setBusesLayout (layout);
        prepare (defaultRate);
    }

    void prepare (double rate, int maximumBlockSize = blockSize) { prepareProcessor (processor, rate, maximumBlockSize); }

    void set (const std::vector<Setting>& settings) { setParameters (processor, settings); }

    int mainChannels() const { return processor.getMainBusNumOutputChannels(); }
    int keyChannels() const { return processor.getChannelCountOfBus (true, 1); }
    // processBlock uses one buffer for input and output, so it needs the larger count: stereo main
    // with a mono key has 3 inputs and 2 outputs, giving 3 channels.
    int bufferChannels() const { return std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()); }
    int keyIndex (int keyChannel) const { return processor.getChannelIndexInProcessBlockBuffer (true, 1, keyChannel); }

    juce::AudioBuffer<float> buffer (int samples) const { return { bufferChannels(), samples }; }

    void process (juce::AudioBuffer<float>& audio) { processor.processBlock (audio, midi); }

    // Feeds steady signals (one amplitude per main and per key channel) for `samples` samples and
    // returns the last block.
    juce::AudioBuffer<float> run (Shape shape, std::array<float, 2> main, std::array<float, 2> key, int samples)
    {
        juce::AudioBuffer<float> audio;
        for (int start = 0; start < samples; start += blockSize)
        {
            audio = buffer (std::min (blockSize, samples - start));
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // start + i keeps the square in phase across blocks, since 512 isn't a multiple of
                // 48. The amplitude arrays limit main and key to two channels each.
                for (int c = 0; c < mainChannels(); ++c)
                    audio.setSample (c, i, sampleOf (shape, main[static_cast<std::size_t> (c)], start + i));
                for (int k = 0; k < keyChannels(); ++k)
                    audio.setSample (keyIndex (k), i, sampleOf (shape, key[static_cast<std::size_t> (k)], start + i));
            }
            process (audio);
        }
        return audio;
    }

    float readout() const { return processor.readouts[0].load(); }

    LirelProcessor processor;
    bool layoutApplied = false;

private:
    juce::MidiBuffer midi;
};

inline float lastMagnitude (const juce::AudioBuffer<float>& audio, int channel)
{
    return std::fabs (audio.getSample (channel, audio.getNumSamples() - 1));
}

inline bool bitEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    // Compares bytes, so 0 and -0 differ and identical NaNs match. Only the first channels are
    // read, which can leave the key out, and b must be at least as long as a.
    for (int c = 0; c < channels; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<std::size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}
