#pragma once

#include "plugins/effects/saturation/SaturationEngine.h"

#include <array>
#include <cstddef>

// The saturation driven hard into Tape, its low-pass in use, with the tone shelf and a wet-dry mix
// at work, gliding there from its defaults. The rate it is handed is the one the curve runs at.
struct SaturationEngineAdapter
{
    static constexpr const char* name = "SaturationEngine";
    static constexpr double memorySeconds = 0.4;
    static constexpr bool changesAudio = true;
    static constexpr bool takesFewerChannelsThanPrepared = true;

    // It shows nothing besides its audio.
    using Readout = std::array<float, 0>;
    static constexpr std::size_t recoveringReadouts = 0;

    void prepare (double sampleRate, std::size_t numChannels)
    {
        engine.prepare (sampleRate, numChannels);
        engine.setParameters (busySettings());
    }

    // A null second pointer makes the block mono.
    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (engine.process (channels, numSamples)))
    {
        float* const handed[] = { channels[0], numChannels > 1 ? channels[1] : nullptr };
        engine.process (handed, numSamples);
    }

    Readout readout() const noexcept { return {}; }

    static SaturationSettings busySettings() noexcept
    {
        SaturationSettings s;
        s.mode = 1;
        s.driveDb = 18.0f;
        s.toneDb = 4.0f;
        s.mix = 0.7f;
        s.outputDb = -3.0f;
        return s;
    }

    SaturationEngine engine;
};
