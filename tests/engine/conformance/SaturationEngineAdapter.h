#pragma once

#include "plugins/effects/saturation/SaturationEngine.h"
#include "tests/engine/conformance/AudioOnlyEngineAdapter.h"

#include <cstddef>

// The saturation driven hard into Tape, its low-pass in use, with the tone shelf and a wet-dry mix
// at work, gliding there from its defaults. The rate it is handed is the one the curve runs at.
struct SaturationEngineAdapter : AudioOnlyEngineAdapter<SaturationEngine, SaturationEngineAdapter>
{
    static constexpr const char* name = "SaturationEngine";
    static constexpr double memorySeconds = 0.4;

    // A null second pointer makes the block mono.
    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (engine.process (channels, numSamples)))
    {
        float* const handed[] = { channels[0], numChannels > 1 ? channels[1] : nullptr };
        engine.process (handed, numSamples);
    }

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
};
