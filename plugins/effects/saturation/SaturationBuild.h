#pragma once

#include "core/BypassLatencyRing.h"
#include "plugins/effects/saturation/SaturationEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

using BuildEngine = SaturationEngine;

// The oversampler the curve runs inside, what it was built for, and the ring that delays the
// bypassed signal by the oversampler's latency.
struct BuildMembers
{
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    int oversampledChannels = 0;
    int oversamplerBlockSize = 0;
    BypassLatencyRing bypassRing;
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = true;
