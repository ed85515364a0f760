#include "core/LirelProcessor.h"
#include "plugins/dynamics/limiter/LimiterParameters.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace
{
// The settings go in before any sample of the block, in this order, in both paths.
void applySettings (LimiterEngine& engine, float inputDb, float ceilingDb, float releaseMs, float truePeakRaw) noexcept
{
    engine.setInputGain (inputDb);
    engine.setCeiling (ceilingDb);
    engine.setRelease (releaseMs);
    engine.setTruePeakMode (truePeakRaw > 0.5f);
}

// Runs the engine over copies of the block a stretch at a time and drops the result, so its delay
// lines, window and gain keep following the input. The stretch lives on the stack: any block
// length works without storage sized in advance.
void followOnCopies (LimiterEngine& engine, const juce::AudioBuffer<float>& mainBus) noexcept
{
    constexpr int stretch = 256;
    std::array<std::array<float, stretch>, 2> copies;
    const auto channels = mainBus.getNumChannels();
    const auto samples = mainBus.getNumSamples();

    for (int start = 0; start < samples; start += stretch)
    {
        const auto length = std::min (stretch, samples - start);
        float* pointers[2] {};
        for (int c = 0; c < channels; ++c)
        {
            auto& copy = copies[static_cast<std::size_t> (c)];
            std::copy_n (mainBus.getReadPointer (c, start), length, copy.begin());
            pointers[c] = copy.data();
        }
        engine.process (pointers, channels, length);
    }
}
} // namespace

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate);
    setLatencySamples (engine.getLatencySamples());
    bypassRing.prepare (engine.getLatencySamples());
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>&)
{
    applySettings (engine, rawValue (LimiterParameter::input), rawValue (LimiterParameter::ceiling),
                   rawValue (LimiterParameter::release), rawValue (LimiterParameter::truepeak));

    // The dry block enters the ring before the engine changes it, so a later bypass has no gap.
    bypassRing.processBypassDelay (mainBus, false);
    engine.process (mainBus.getArrayOfWritePointers(), mainBus.getNumChannels(), mainBus.getNumSamples());

    readouts[0].store (engine.getGainReductionDb(), std::memory_order_relaxed);
}

void LirelProcessor::processBypassedMainBus (juce::AudioBuffer<float>& mainBus)
{
    applySettings (engine, rawValue (LimiterParameter::input), rawValue (LimiterParameter::ceiling),
                   rawValue (LimiterParameter::release), rawValue (LimiterParameter::truepeak));

    followOnCopies (engine, mainBus);
    bypassRing.processBypassDelay (mainBus, true);
}
