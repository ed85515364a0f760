#pragma once

#include "plugins/meter/LoudnessMeter.h"

#include <array>
#include <cstddef>

// The meter reads its block and leaves it as it is; what it puts out is its readout.
struct LoudnessMeterAdapter
{
    static constexpr const char* name = "LoudnessMeter";
    // The short-term window is refreshed once per window, so two windows wash out any sample.
    static constexpr double memorySeconds = 6.5;
    static constexpr bool changesAudio = false;

    // Momentary and short-term follow the audio; integrated and peak hold what they heard until a reset.
    using Readout = std::array<float, 4>;
    static constexpr std::size_t recoveringReadouts = 2;

    // The meter takes the channel count with each block.
    void prepare (double sampleRate, std::size_t /*numChannels*/) { meter.prepare (sampleRate); }

    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (meter.process (channels[0], nullptr, numSamples)))
    {
        meter.process (channels[0], numChannels > 1 ? channels[1] : nullptr, numSamples);
    }

    Readout readout() const noexcept
    {
        const auto r = meter.getReadout();
        return { r.momentary, r.shortTerm, r.integrated, r.samplePeak };
    }

    LoudnessMeter meter;
};
