#pragma once

#include "plugins/dynamics/deesser/DeEsserEngine.h"

#include <array>
#include <cstddef>

// The de-esser cutting a wide band in relative detection, so both envelopes and every redesign
// path run, gliding there from its defaults.
struct DeEsserEngineAdapter
{
    static constexpr const char* name = "DeEsserEngine";
    // A 20 ms release brings the envelopes down from the largest guarded sample within about 0.3 s.
    static constexpr double memorySeconds = 0.5;
    static constexpr bool changesAudio = true;
    static constexpr bool takesFewerChannelsThanPrepared = true;

    using Readout = std::array<float, 1>;
    static constexpr std::size_t recoveringReadouts = 1;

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

    Readout readout() const noexcept { return { engine.getReductionDb() }; }

    static DeEsserSettings busySettings() noexcept
    {
        DeEsserSettings s;
        s.frequencyHz = 3000.0f;
        s.q = 0.7f;
        s.thresholdDb = -20.0f;
        s.ratio = 4.0f;
        s.rangeDb = 12.0f;
        s.attackMs = 1.0f;
        s.releaseMs = 20.0f;
        s.relative = true;
        return s;
    }

    DeEsserEngine engine;
};
