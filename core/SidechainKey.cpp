/*
 * Chooses the detector's key for one block: the first two channels of the sidechain bus, or an
 * empty key when it is not wanted or the bus has no first channel.
 */
#include "core/SidechainKey.h"

SidechainKey selectSidechainKey (float externalRaw,
                                 int numInputBuses,
                                 int sidechainLayoutChannels,
                                 const float* const* sidechainChannels,
                                 int sidechainViewChannels) noexcept
{
    const bool wanted = externalRaw > 0.5f;
    // Order matters: the array pointer and channel count are tested before element 0 is read.
    const bool usable = numInputBuses >= 2 && sidechainLayoutChannels >= 1
                        && sidechainChannels != nullptr && sidechainViewChannels >= 1
                        && sidechainChannels[0] != nullptr;
    if (! (wanted && usable))
        return {};

    // A missing or null second channel repeats the first, so a present key has no null half.
    const float* second = sidechainViewChannels >= 2 ? sidechainChannels[1] : nullptr;
    return { { sidechainChannels[0], second != nullptr ? second : sidechainChannels[0] } };
}
