#pragma once

#include <array>

// The detector's external key for one block: both pointers null when the detector listens to the
// main input, else key channels 0 and 1 (the same channel twice for a mono key).
struct SidechainKey
{
    std::array<const float*, 2> channels { nullptr, nullptr };

    bool isPresent() const noexcept { return channels[0] != nullptr; }

    // The form the engines take: null when there is no key.
    const float* const* pointers() const noexcept { return isPresent() ? channels.data() : nullptr; }
};

// externalRaw: the raw "external" value (the key is wanted above 0.5). numInputBuses and
// sidechainLayoutChannels describe the host's bus layout (input bus 1 is enabled when its layout
// has a channel); sidechainChannels and sidechainViewChannels are the block's view of input bus 1.
SidechainKey selectSidechainKey (float externalRaw,
                                 int numInputBuses,
                                 int sidechainLayoutChannels,
                                 const float* const* sidechainChannels,
                                 int sidechainViewChannels) noexcept;
