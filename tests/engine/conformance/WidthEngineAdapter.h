#pragma once

#include "plugins/effects/width/WidthEngine.h"
#include "tests/engine/conformance/AudioOnlyEngineAdapter.h"

// The width with the doubler at work, the side widened and its low end filtered.
struct WidthEngineAdapter : AudioOnlyEngineAdapter<WidthEngine, WidthEngineAdapter>
{
    static constexpr const char* name = "WidthEngine";
    // The doubler's lines hold 60 ms; the filters settle well within that again.
    static constexpr double memorySeconds = 0.4;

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
};
