#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <cstddef>

// What a host may hand to IAudioProcessor::process: no more samples than the processing was set up
// for, no negative count, and a bus array wherever it counts buses. The framework's wrapper copies
// by these numbers before it checks anything, so a call outside them is refused first.
inline bool busesAreWellFormed (const Steinberg::Vst::AudioBusBuffers* buses, Steinberg::int32 count) noexcept
{
    if (count < 0 || (count > 0 && buses == nullptr))
        return false;

    return std::all_of (buses, buses + count, [] (const auto& bus) { return bus.numChannels >= 0; });
}

inline bool meetsProcessContract (const Steinberg::Vst::ProcessData& data, int preparedSamples) noexcept
{
    return data.numSamples >= 0 && data.numSamples <= preparedSamples
        && busesAreWellFormed (data.inputs, data.numInputs)
        && busesAreWellFormed (data.outputs, data.numOutputs);
}

// The wrapper sizes its buffers by the setup's block size before anything checks it.
inline bool meetsSetupContract (const Steinberg::Vst::ProcessSetup& setup) noexcept
{
    return setup.maxSamplesPerBlock >= 0;
}

// A refused call leaves silence on whatever output channels the host gave.
inline void clearHostOutputs (Steinberg::Vst::ProcessData& data) noexcept
{
    if (data.numSamples <= 0 || ! busesAreWellFormed (data.outputs, data.numOutputs))
        return;

    const auto samples = static_cast<std::size_t> (data.numSamples);

    for (auto* bus = data.outputs; bus != data.outputs + data.numOutputs; ++bus)
    {
        for (Steinberg::int32 channel = 0; channel < bus->numChannels; ++channel)
        {
            if (data.symbolicSampleSize == Steinberg::Vst::kSample64)
            {
                if (bus->channelBuffers64 != nullptr && bus->channelBuffers64[channel] != nullptr)
                    std::fill_n (bus->channelBuffers64[channel], samples, 0.0);
            }
            else if (bus->channelBuffers32 != nullptr && bus->channelBuffers32[channel] != nullptr)
            {
                std::fill_n (bus->channelBuffers32[channel], samples, 0.0f);
            }
        }
    }
}
