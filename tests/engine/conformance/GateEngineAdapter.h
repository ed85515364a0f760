#pragma once

#include "plugins/dynamics/gate/GateEngine.h"

#include <array>
#include <cstddef>

// The gate opening, holding and closing on a high-passed, partly linked detector, gliding there
// from its defaults: its threshold sits inside the program's swell.
struct GateEngineAdapter
{
    static constexpr const char* name = "GateEngine";
    static constexpr double memorySeconds = 0.4;
    static constexpr bool changesAudio = true;
    static constexpr bool takesFewerChannelsThanPrepared = true;

    using Readout = std::array<float, 1>;
    static constexpr std::size_t recoveringReadouts = 1;

    // The engine takes the channel count with each block.
    void prepare (double sampleRate, std::size_t /*numChannels*/)
    {
        engine.prepare (sampleRate);
        engine.setParameters (busySettings());
    }

    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (engine.process (channels, 2, 0, nullptr)))
    {
        engine.process (channels, static_cast<int> (numChannels), static_cast<int> (numSamples), nullptr);
    }

    Readout readout() const noexcept { return { engine.getCurrentReductionDb() }; }

    static GateSettings busySettings() noexcept
    {
        GateSettings s;
        s.thresholdDb = -12.0f;
        s.rangeDb = 40.0f;
        s.attackMs = 1.0f;
        s.holdMs = 10.0f;
        s.releaseMs = 50.0f;
        s.detectorHighPassHz = 80.0f;
        s.link = 0.5f;
        return s;
    }

    GateEngine engine;
};
