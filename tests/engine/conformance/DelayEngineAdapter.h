#pragma once

#include "plugins/effects/delay/DelayEngine.h"
#include "tests/engine/conformance/AudioOnlyEngineAdapter.h"

// The delay repeating through driven, filtered ping-pong feedback with the wobble on.
struct DelayEngineAdapter : AudioOnlyEngineAdapter<DelayEngine, DelayEngineAdapter>
{
    static constexpr const char* name = "DelayEngine";
    // The drive holds every repeat below a third of full scale, and 40 % feedback every 40 ms takes
    // that below a hundredth of the signal within half a second.
    static constexpr double memorySeconds = 1.0;

    static DelaySettings busySettings() noexcept
    {
        DelaySettings s;
        s.timeMs = 40.0f;
        s.feedback = 0.4f;
        s.lowCutHz = 300.0f;
        s.highCutHz = 5000.0f;
        s.drive = 0.5f;
        s.wobble = 0.5f;
        s.mix = 0.5f;
        s.rightRatio = 1.5f;
        s.pingPong = true;
        return s;
    }
};
