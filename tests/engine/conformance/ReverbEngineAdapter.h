#pragma once

#include "plugins/effects/reverb/ReverbEngine.h"

#include <array>
#include <cstddef>

// The hall with a short decay and every setting off its default, gliding there from the defaults.
struct ReverbEngineAdapter
{
    static constexpr const char* name = "ReverbEngine";
    // At 0.3 s per 60 dB, even the largest guarded samples are gone from the network within 2 s.
    static constexpr double memorySeconds = 2.0;
    static constexpr bool changesAudio = true;
    static constexpr bool takesFewerChannelsThanPrepared = true;

    // Nothing but the audio.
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

    static ReverbSettings busySettings() noexcept
    {
        ReverbSettings s;
        s.type = 2;
        s.predelayMs = 30.0f;
        s.decaySeconds = 0.3f;
        s.dampingHz = 9000.0f;
        s.lowCutHz = 100.0f;
        s.highCutHz = 10000.0f;
        s.width = 1.2f;
        s.mix = 0.8f;
        return s;
    }

    ReverbEngine engine;
};
