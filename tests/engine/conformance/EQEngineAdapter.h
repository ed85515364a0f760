#pragma once

#include "plugins/eq/EQEngine.h"

#include <array>
#include <cstddef>

// The EQ with every section and all three dynamic bands at work, gliding there from flat.
struct EQEngineAdapter
{
    static constexpr const char* name = "EQEngine";
    // A 10 ms release brings an envelope down from the largest guarded sample within about 0.15 s.
    static constexpr double memorySeconds = 0.4;
    static constexpr bool changesAudio = true;

    using Readout = std::array<float, EQEngine::numBells>;
    static constexpr std::size_t recoveringReadouts = EQEngine::numBells;

    void prepare (double sampleRate, std::size_t numChannels)
    {
        engine.prepare (sampleRate, numChannels);
        engine.setParameters (busySettings());
    }

    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (engine.process (channels, numChannels, numSamples, nullptr)))
    {
        engine.process (channels, numChannels, numSamples, nullptr);
    }

    Readout readout() const noexcept { return engine.getReductionsDb(); }

    static EQSettings busySettings() noexcept
    {
        EQSettings s;
        s.highPassOn = true;
        s.highPassHz = 60.0f;
        s.lowShelfGainDb = 6.0f;
        s.bells[0] = { 300.0f, -6.0f, 1.5f };
        s.bells[1] = { 1500.0f, 9.0f, 0.7f };
        s.bells[2] = { 5000.0f, 12.0f, 3.0f };
        s.highShelfGainDb = -4.0f;
        s.lowPassOn = true;
        s.lowPassHz = 16000.0f;
        s.outputDb = 3.0f;
        for (auto& band : s.dynamics)
            band = { true, -30.0f, 3.0f, 6.0f, 1.0f, 10.0f };
        return s;
    }

    EQEngine engine;
};
