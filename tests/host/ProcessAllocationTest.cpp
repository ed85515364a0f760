#include "host/HostedPlugin.h"
#include "host/RawVst3.h"

#include "support/AllocationCounter.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <vector>

// The bundle's whole process call, wrapper included, counted by this executable's operator new,
// which the bundle resolves to (the executable exports it).

namespace
{
constexpr double sampleRates[] { 44100.0, 48000.0, 96000.0 };
constexpr int blockSizes[] { 1, 64, 512, 4096 };
constexpr double secondsPerSetting = 0.2; // past the meter's tenth-of-a-second readout
constexpr int minimumBlocksPerSetting = 4;

std::vector<bool> sidechainSettings()
{
    if (kindInfo (moduleKind()).hasSidechain)
        return { false, true };
    return { false };
}

// Saving a state allocates inside the bundle; the stream's memory is fixed, so none of it is ours.
std::size_t allocationsWhileSaving (Steinberg::Vst::IComponent& component)
{
    std::vector<char> memory (1 << 20);
    Steinberg::MemoryStream stream (memory.data(), static_cast<Steinberg::TSize> (memory.size()));
    const ScopedAllocationCounter counter;
    component.getState (&stream);
    return counter.allocations();
}
} // namespace

TEST (HostedModuleProcess, AllocatesNothingAtAnyRateBlockSizeOrSidechainSetting)
{
    const FreshVst3Instance instance;
    ASSERT_TRUE (instance.valid());
    const auto& vst3 = instance.vst3;
    ASSERT_GT (allocationsWhileSaving (*vst3.component), 0u) << "the counter does not see the bundle's allocations";

    for (const auto sampleRate : sampleRates)
    {
        for (const auto blockSize : blockSizes)
        {
            for (const auto sidechain : sidechainSettings())
            {
                SCOPED_TRACE (juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize)
                              + (sidechain ? ", sidechain" : ""));
                const ActiveProcessing active (vst3, sampleRate, blockSize, sidechain);
                ProcessCall process (vst3, sidechain, blockSize);
                process.fill (0.5f, 0.0f);

                const auto blocks = juce::jmax (minimumBlocksPerSetting,
                                                static_cast<int> (sampleRate * secondsPerSetting) / blockSize);
                const ScopedAllocationCounter counter;

                for (int block = 0; block < blocks; ++block)
                    vst3.processor->process (process.data);

                EXPECT_EQ (counter.allocations(), 0u) << "in " << blocks << " blocks";
            }
        }
    }
}
