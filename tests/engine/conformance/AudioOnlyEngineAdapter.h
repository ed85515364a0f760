#pragma once

#include <array>
#include <cstddef>
#include <utility>

// The frame of an adapter for an engine that is prepared with a rate and a channel count, takes a
// settings snapshot, processes the channels it is handed and shows nothing besides its audio. The
// adapter deriving from it gives name, memorySeconds and busySettings(), which the engine glides to
// from its defaults, and its own process where the engine takes its channels otherwise.
template <typename Engine, typename Adapter>
struct AudioOnlyEngineAdapter
{
    static constexpr bool changesAudio = true;
    static constexpr bool takesFewerChannelsThanPrepared = true;

    using Readout = std::array<float, 0>;
    static constexpr std::size_t recoveringReadouts = 0;

    void prepare (double sampleRate, std::size_t numChannels)
    {
        engine.prepare (sampleRate, numChannels);
        engine.setParameters (Adapter::busySettings());
    }

    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples)
        noexcept (noexcept (std::declval<Engine&>().process (channels, numChannels, numSamples)))
    {
        engine.process (channels, numChannels, numSamples);
    }

    Readout readout() const noexcept { return {}; }

    Engine engine;
};
