#pragma once

#include "plugins/dynamics/limiter/LimiterEngine.h"

#include <array>
#include <cstddef>

// The limiter driven 9 dB into a -3 dB ceiling in true-peak mode with a short release, ramping
// there from its defaults.
struct LimiterEngineAdapter
{
    static constexpr const char* name = "LimiterEngine";
    // A 20 ms release brings the gain back from any collapse within a few hundred milliseconds.
    static constexpr double memorySeconds = 0.4;
    static constexpr bool changesAudio = true;
    static constexpr bool takesFewerChannelsThanPrepared = true;

    using Readout = std::array<float, 1>;
    static constexpr std::size_t recoveringReadouts = 1;

    // One channel is limited as itself on both sides; the count comes with each block.
    void prepare (double sampleRate, std::size_t /*numChannels*/)
    {
        engine.prepare (sampleRate);
        engine.setInputGain (9.0f);
        engine.setCeiling (-3.0f);
        engine.setRelease (20.0f);
        engine.setTruePeakMode (true);
    }

    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (engine.process (channels, 2, 0)))
    {
        engine.process (channels, static_cast<int> (numChannels), static_cast<int> (numSamples));
    }

    Readout readout() const noexcept { return { engine.getGainReductionDb() }; }

    LimiterEngine engine;
};
