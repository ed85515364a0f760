#include "host/HostedPlugin.h"
#include "host/RawVst3.h"

#include <gtest/gtest.h>

// Process calls a host is not allowed to make, straight to the component's IAudioProcessor: each
// must process nothing, leave silence on the outputs it gave (when it gave a length), and change
// no state. One call within the contract shows the refusals are not all there is.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float inputValue = 0.5f;
constexpr float staleOutputValue = 0.25f;

struct Call
{
    const char* description;
    int preparedSamples;
    int samples;
    bool withoutInputArray;
    bool withoutOutputArray;
    bool withinContract;
};

constexpr Call calls[] {
    { "more samples than prepared", 64, 4096, false, false, false },
    { "samples after preparing for none", 0, 256, false, false, false },
    { "a negative sample count", 64, -16, false, false, false },
    { "input buses counted without an array", 64, 64, true, false, false },
    { "output buses counted without an array", 64, 64, false, true, false },
    { "the prepared length", 64, 64, false, false, true },
};
} // namespace

TEST (HostedModuleProcess, refusesCallsOutsideTheContractWithoutHarm)
{
    const FreshVst3Instance instance;
    ASSERT_TRUE (instance.valid());
    const auto& vst3 = instance.vst3;
    const auto before = componentState (*vst3.component);

    for (const auto& call : calls)
    {
        SCOPED_TRACE (call.description);
        const ActiveProcessing active (vst3, sampleRate, call.preparedSamples, false);
        ProcessCall process (vst3, false, call.samples);
        process.fill (inputValue, staleOutputValue);

        if (call.withoutInputArray)
            process.data.inputs = nullptr;
        if (call.withoutOutputArray)
            process.data.outputs = nullptr;

        const auto result = vst3.processor->process (process.data);

        if (call.withinContract)
        {
            EXPECT_EQ (result, Steinberg::kResultOk);
            EXPECT_FALSE (process.outputsAllEqual (staleOutputValue));
        }
        else
        {
            EXPECT_NE (result, Steinberg::kResultOk);
            const auto outputsGiven = call.samples > 0 && ! call.withoutOutputArray;
            EXPECT_TRUE (process.outputsAllEqual (outputsGiven ? 0.0f : staleOutputValue));
        }

        EXPECT_EQ (componentState (*vst3.component), before);
    }
}
