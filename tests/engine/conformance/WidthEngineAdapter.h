#pragma once

#include "plugins/effects/width/WidthEngine.h"

#include <array>
#include <cstddef>

// The width with the doubler at work, the side widened and its low end filtered, gliding there from
// the defaults.
struct WidthEngineAdapter
{
    static constexpr const char* name = "WidthEngine";
    // The doubler's lines hold 60 ms; the filters settle well within that again.
    static constexpr double memorySeconds = 0.4;
    static constexpr bool changesAudio = true;

    using Readout = std::array<float, 0>;
    static constexpr std::size_t recoveringReadouts = 0;

    void prepare (double sampleRate, std::size_t numChannels)
    {
        engine.prepare (sampleRate, numChannels);
        engine.setParameters (busySettings());
    }

    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (engine.process (channels, numChannels, numSamples)))
    {
        engine.process (channels, numChannels, numSamples);
    }

    Readout readout() const noexcept { return {}; }

    static WidthSettings busySettings() noexcept
    {
        WidthSettings s;
        s.width = 1.6f;
        s.doubler = 0.8f;
        s.doublerDelayMs = 22.0f;
        s.detuneCents = 20.0f;
        s.monoBelowHz = 150.0f;
        s.outputDb = 3.0f;
        return s;
    }

    WidthEngine engine;
};
