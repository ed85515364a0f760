/*
 * Two tests drive a fresh VST3 instance through its raw interfaces and process mono blocks with no
 * activation for that layout. One starts from an instance that was never activated, the other from
 * one that has already processed a stereo block. Both finish in the same helper, which checks that
 * the output buffers were written and hold finite values.
 */
#include "host/HostedPlugin.h"
#include "host/RawVst3.h"

#include <gtest/gtest.h>

// Hosts that process without activating, or after switching a prepared stereo instance to mono
// without activating again: JUCE's wrapper lets such calls through, so every module must give a
// defined output from them.

namespace
{
using namespace Steinberg::Vst;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

bool setMainArrangement (const Vst3Interfaces& vst3, SpeakerArrangement arrangement)
{
    const auto inputBuses = vst3.component->getBusCount (kAudio, kInput);
    // The call takes one arrangement per input bus; a bus after the main one stays stereo, so only
    // the main input and the output change.
    std::vector<SpeakerArrangement> inputs (static_cast<std::size_t> (inputBuses), SpeakerArr::kStereo);
    inputs[0] = arrangement;
    SpeakerArrangement output = arrangement;
    return vst3.processor->setBusArrangements (inputs.data(), inputBuses, &output, 1) == Steinberg::kResultTrue;
}

void processMonoBlocks (const Vst3Interfaces& vst3)
{
    for (int block = 0; block < 4; ++block)
    {
        ProcessCall call (vst3, false, blockSize, 1);
        // 7 marks the output buffers beforehand, so a call that returns without writing them is
        // caught.
        call.fill (0.25f, 7.0f);
        // The result code is not checked, since what counts here is the state of the output.
        vst3.processor->process (call.data);
        EXPECT_FALSE (call.outputsAllEqual (7.0f)) << "block " << block << ": the output was written";
        EXPECT_TRUE (call.outputsFinite()) << "block " << block;
    }
}
} // namespace

TEST (HostedModuleInactive, ProcessesAMonoLayoutItWasNeverActivatedFor)
{
    const FreshVst3Instance instance;
    ASSERT_TRUE (instance.valid());
    const auto& vst3 = instance.vst3;

    ASSERT_TRUE (setMainArrangement (vst3, SpeakerArr::kMono));
    // Rate and block size are announced, but the component is not set active before the blocks
    // run.
    ProcessSetup setup { kRealtime, kSample32, blockSize, sampleRate };
    ASSERT_EQ (vst3.processor->setupProcessing (setup), Steinberg::kResultOk);
    vst3.component->activateBus (kAudio, kInput, 0, true);
    vst3.component->activateBus (kAudio, kOutput, 0, true);

    processMonoBlocks (vst3);
}

TEST (HostedModuleInactive, ProcessesMonoAfterAStereoActivationWithoutActivatingAgain)
{
    const FreshVst3Instance instance;
    ASSERT_TRUE (instance.valid());
    const auto& vst3 = instance.vst3;

    {
        // The inner scope destroys this object before the arrangement changes to mono below.
        const ActiveProcessing stereo (vst3, sampleRate, blockSize, false);
        ProcessCall call (vst3, false, blockSize);
        call.fill (0.25f, 0.0f);
        EXPECT_EQ (vst3.processor->process (call.data), Steinberg::kResultOk);
    }

    ASSERT_TRUE (setMainArrangement (vst3, SpeakerArr::kMono));
    vst3.component->activateBus (kAudio, kInput, 0, true);
    vst3.component->activateBus (kAudio, kOutput, 0, true);

    processMonoBlocks (vst3);
}
