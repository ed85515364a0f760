#pragma once

#include "plugins/dynamics/DetectorHighPass.h"
#include "plugins/dynamics/OnePoleSmoother.h"
#include "plugins/dynamics/gate/GateSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Downward expander with a gate state on one or two channels: a fast peak envelope of the
// detector (optionally high-passed, optionally from an external key), linked stereo levels, and
// per channel an open/closed state with hysteresis and hold. An open channel is not reduced; a
// closed one is expanded below the threshold, down to the range. The reduction falls with the
// attack time (opening) and rises with the release time (closing).
class GateEngine
{
public:
    void prepare (double hostSampleRate) noexcept;
    void setParameters (const GateSettings& newSettings) noexcept;

    // In place. keyChannels: two pointers, or null for detection from the input; a null key
    // pointer makes that channel detect from its own input.
    void process (float* const* channels, int numChannels, int numSamples, const float* const* keyChannels) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    const GateSettings& getSettings() const noexcept { return settings; }
    float getCurrentReductionDb() const noexcept { return currentReductionDb; }
    bool isOpen (std::size_t channel) const noexcept { return gateOpen[channel]; } // channel 0 or 1

private:
    double sampleRate = 44100.0;
    GateSettings settings;
    OnePoleSmoother smoothedThreshold, smoothedRange, smoothedRatio, smoothedLink;
    std::array<DetectorHighPass, 2> detectorStates {};
    std::array<bool, 2> gateOpen {};
    std::array<std::int32_t, 2> holdCounters {};
    std::array<float, 2> reductionDb {};
    std::array<float, 2> envelopes {};
    float currentReductionDb = 0.0f;
};
