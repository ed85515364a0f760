#pragma once

#include "plugins/effects/reverb/ReverbEngine.h"
#include "tests/engine/conformance/AudioOnlyEngineAdapter.h"

// The hall with a short decay and every setting off its default.
struct ReverbEngineAdapter : AudioOnlyEngineAdapter<ReverbEngine, ReverbEngineAdapter>
{
    static constexpr const char* name = "ReverbEngine";
    // At 0.3 s per 60 dB, even the largest guarded samples are gone from the network within 2 s.
    static constexpr double memorySeconds = 2.0;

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
};
