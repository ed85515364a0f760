#pragma once

#include "plugins/dynamics/compressor/CompressorEngine.h"

#include <array>
#include <cstddef>

// The compressor working hard on a high-passed, partly linked detector, gliding there from its defaults.
struct CompressorEngineAdapter
{
    static constexpr const char* name = "CompressorEngine";
    // A 20 ms release takes any reduction back within a few hundred milliseconds.
    static constexpr double memorySeconds = 0.4;
    static constexpr bool changesAudio = true;

    using Readout = std::array<float, 1>;
    static constexpr std::size_t recoveringReadouts = 1;

    // The engine takes the channel count with each block.
    void prepare (double sampleRate, std::size_t /*numChannels*/)
    {
        engine.prepare (sampleRate);
        engine.setParameters (busySettings());
    }

    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (engine.process (channels, 2, 0, nullptr, nullptr)))
    {
        engine.process (channels, static_cast<int> (numChannels), static_cast<int> (numSamples), nullptr, nullptr);
    }

    Readout readout() const noexcept { return { engine.getCurrentReductionDb() }; }

    static CompressorSettings busySettings() noexcept
    {
        CompressorSettings s;
        s.thresholdDb = -24.0f;
        s.ratio = 4.0f;
        s.attackMs = 5.0f;
        s.releaseMs = 20.0f;
        s.makeupDb = 6.0f;
        s.mix = 0.8f;
        s.detectorHighPassHz = 80.0f;
        s.link = 0.5f;
        return s;
    }

    CompressorEngine engine;
};
