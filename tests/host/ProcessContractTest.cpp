/*
 * Runs a table of process calls on one fresh VST3 instance. ProcessCall builds well-formed
 * buffers, the case may then alter the call's data, and the result code, the outputs and the saved
 * state are checked. Every case has its own activation, but the instance and the state saved at
 * the start are shared, so a change left by one case also shows in the later ones.
 */
#include "host/HostedPlugin.h"
#include "host/RawVst3.h"

#include <gtest/gtest.h>

// Calls a host is not allowed to make, straight to the component: each must process nothing,
// leave silence on the outputs it gave (when it gave a length), and change no state. One call
// within the contract shows the refusals are not all there is.

namespace
{
using Steinberg::Vst::ProcessData;

constexpr double sampleRate = 48000.0;
constexpr float inputValue = 0.5f;
// Differs from silence and from the input, so a cleared output (0.0) can be told from one that was
// never written (0.25).
constexpr float staleOutputValue = 0.25f;

// The alteration is a plain function pointer, so its lambdas cannot capture; it gets the call's
// data after the buffers are filled and just before the call is made.
struct Call
{
    const char* description;
    int preparedSamples;
    int samples;
    void (*alter) (ProcessData&);
    bool withinContract;
};

// The permitted call comes last, so it also shows that the instance still processes after seven
// refusals.
constexpr Call calls[] {
    { "more samples than prepared", 64, 4096, [] (ProcessData&) {}, false },
    { "samples after preparing for none", 0, 256, [] (ProcessData&) {}, false },
    { "a negative sample count", 64, -16, [] (ProcessData&) {}, false },
    { "input buses counted without an array", 64, 64, [] (ProcessData& data) { data.inputs = nullptr; }, false },
    { "output buses counted without an array", 64, 64, [] (ProcessData& data) { data.outputs = nullptr; }, false },
    { "a negative input bus count", 64, 64, [] (ProcessData& data) { data.numInputs = -1; }, false },
    { "a negative channel count", 64, 64, [] (ProcessData& data) { data.inputs[0].numChannels = -2; }, false },
    { "the prepared length", 64, 64, [] (ProcessData&) {}, true },
};
} // namespace

TEST (HostedModuleProcess, RefusesCallsOutsideTheContractWithoutHarm)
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
        call.alter (process.data);
        // Silence can be expected where there is both a length and an output array. Without the
        // array the call's own buffers must still hold 0.25; with -16 samples they are empty and
        // the comparison holds trivially.
        const auto outputsGiven = call.samples > 0 && process.data.outputs != nullptr;

        const auto result = vst3.processor->process (process.data);

        if (call.withinContract)
        {
            EXPECT_EQ (result, Steinberg::kResultOk);
            EXPECT_FALSE (process.outputsAllEqual (staleOutputValue));
        }
        else
        {
            EXPECT_NE (result, Steinberg::kResultOk);
            EXPECT_TRUE (process.outputsAllEqual (outputsGiven ? 0.0f : staleOutputValue));
        }

        EXPECT_EQ (componentState (*vst3.component), before);
    }
}

TEST (HostedModuleProcess, RefusesASetupForANegativeBlockSize)
{
    const FreshVst3Instance instance;
    ASSERT_TRUE (instance.valid());
    const auto& vst3 = instance.vst3;
    const auto before = componentState (*vst3.component);

    // The instance is never activated here, so the refusal has to come from the setup call itself.
    Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, -64, sampleRate };
    EXPECT_NE (vst3.processor->setupProcessing (setup), Steinberg::kResultOk);
    EXPECT_EQ (componentState (*vst3.component), before);
}
