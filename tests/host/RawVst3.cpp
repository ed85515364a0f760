/*
 * Reaches below JUCE's hosting layer to drive a plug-in by its VST3 interfaces. The component is
 * taken from the hosted instance and the processor is queried from it; ActiveProcessing then
 * brings both to the processing state, and ProcessCall lays out the buffers for a call. Interfaces
 * must therefore outlive the activation that refers to them. State goes in and out through memory
 * streams and needs no activation.
 */
#include "host/RawVst3.h"

#include "host/HostedPlugin.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The width of the sidechain bus; the main bus takes its width from the caller.
constexpr int busChannels = 2;

// JUCE calls back the visit function that matches the instance's format, so the pointer stays null
// for a plug-in that is not VST3.
struct ComponentFinder final : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

    Steinberg::Vst::IComponent* component = nullptr;
};
} // namespace

// Lives in MemoryBlock's namespace because GoogleTest finds printers by argument-dependent lookup.
void juce::PrintTo (const MemoryBlock& block, std::ostream* stream)
{
    constexpr std::size_t shownBytes = 64;
    // A block of 1000 bytes is shown from byte 936 on; one of 20 bytes is shown whole, as the
    // start would otherwise fall before the data.
    const auto shown = juce::jmin (shownBytes, block.getSize());
    *stream << block.getSize() << " bytes ending "
            << juce::String::toHexString (static_cast<const char*> (block.getData()) + block.getSize() - shown,
                                          static_cast<int> (shown))
                   .toStdString();
}

Vst3Interfaces vst3InterfacesOf (juce::AudioPluginInstance& plugin)
{
    ComponentFinder finder;
    plugin.getExtensions (finder);

    Vst3Interfaces interfaces;
    interfaces.component = finder.component;

    // The query leaves the processor null if the component does not offer that interface, which
    // valid() on a fresh instance reports.
    if (finder.component != nullptr)
        interfaces.processor = Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> (finder.component);

    return interfaces;
}

// The plug-in is declared before the interfaces, so on destruction the processor reference is
// released first, while the instance still exists.
FreshVst3Instance::FreshVst3Instance() : plugin (createPluginInstance())
{
    if (plugin != nullptr)
        vst3 = vst3InterfacesOf (*plugin);
}

juce::MemoryBlock componentState (Steinberg::Vst::IComponent& component)
{
    Steinberg::MemoryStream stream;
    EXPECT_EQ (component.getState (&stream), Steinberg::kResultOk);
    // The bytes are copied into the block, as the stream's memory goes when the function returns.
    return { stream.getData(), static_cast<std::size_t> (stream.getSize()) };
}

Steinberg::tresult setComponentState (Steinberg::Vst::IComponent& component, const juce::MemoryBlock& state)
{
    // The stream only reads; it takes a writable pointer because it could also write.
    juce::MemoryBlock copy (state);
    // The stream works on the copy's memory without owning it, so the copy has to live until
    // setState returns.
    Steinberg::MemoryStream stream (copy.getData(), static_cast<Steinberg::TSize> (copy.getSize()));
    return component.setState (&stream);
}

ActiveProcessing::ActiveProcessing (const Vst3Interfaces& interfaces, double sampleRate, int maxSamplesPerBlock, bool sidechain)
    : vst3 (interfaces), withSidechain (sidechain)
{
    // VST3 wants this order: the setup while inactive, then the buses, then activation, and
    // processing switched on last. A refused setup is recorded as a failure but does not stop the
    // steps after it.
    Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, maxSamplesPerBlock, sampleRate };
    EXPECT_EQ (vst3.processor->setupProcessing (setup), Steinberg::kResultOk);
    activateBuses (true);
    EXPECT_EQ (vst3.component->setActive (true), Steinberg::kResultOk);
    vst3.processor->setProcessing (true);
}

ActiveProcessing::~ActiveProcessing()
{
    vst3.processor->setProcessing (false);
    vst3.component->setActive (false);
    activateBuses (false);
}

void ActiveProcessing::activateBuses (bool active) const
{
    using namespace Steinberg::Vst;
    vst3.component->activateBus (kAudio, kInput, 0, active);
    vst3.component->activateBus (kAudio, kOutput, 0, active);

    // Bus 1 is left alone unless the sidechain was asked for, so a module without one never gets a
    // call for it.
    if (withSidechain)
        vst3.component->activateBus (kAudio, kInput, 1, active);
}

ProcessCall::ProcessCall (const Vst3Interfaces& interfaces, bool sidechain, int samples, int mainChannels)
{
    using namespace Steinberg::Vst;
    const auto buses = interfaces.component->getBusCount (kAudio, kInput);
    const auto activeBuses = sidechain ? 2 : 1;
    // A negative length gets empty buffers, while the call's data below still carries the number
    // as given, so that a test can hand it to the plug-in.
    const auto bufferSamples = juce::jmax (0, samples);

    // Main and sidechain channels share one buffer: a mono main with the sidechain needs 1 + 2 = 3
    // channels, and without it just 1.
    inputAudio.setSize (mainChannels + busChannels * (activeBuses - 1), bufferSamples);
    outputAudio.setSize (mainChannels, bufferSamples);

    // Pointers are gathered after the buffers have their size, since resizing may move the
    // samples, and before the buses take addresses inside this list.
    for (int channel = 0; channel < inputAudio.getNumChannels(); ++channel)
        inputChannels.push_back (inputAudio.getWritePointer (channel));

    for (int channel = 0; channel < outputAudio.getNumChannels(); ++channel)
        outputChannels.push_back (outputAudio.getWritePointer (channel));

    inputBuses.resize (static_cast<std::size_t> (buses));

    for (int bus = 0; bus < buses; ++bus)
    {
        auto& buffers = inputBuses[static_cast<std::size_t> (bus)];

        // Declared buses that are not active still get an entry, but keep no channels and no
        // buffers.
        if (bus < activeBuses)
        {
            buffers.numChannels = bus == 0 ? mainChannels : busChannels;
            // The sidechain's pointers start right after the main bus's, at index 2 for a stereo
            // main.
            buffers.channelBuffers32 = inputChannels.data() + (bus == 0 ? 0 : mainChannels);
        }
    }

    outputBus.numChannels = mainChannels;
    outputBus.channelBuffers32 = outputChannels.data();

    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = samples;
    data.numInputs = buses;
    data.numOutputs = 1;
    // The data points into this object's own members, which is why the class cannot be copied.
    data.inputs = inputBuses.data();
    data.outputs = &outputBus;
}

void ProcessCall::fill (float inputValue, float outputValue)
{
    for (int channel = 0; channel < inputAudio.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (inputAudio.getWritePointer (channel), inputValue, inputAudio.getNumSamples());

    for (int channel = 0; channel < outputAudio.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (outputAudio.getWritePointer (channel), outputValue, outputAudio.getNumSamples());
}

bool ProcessCall::outputsFinite() const
{
    for (int channel = 0; channel < outputAudio.getNumChannels(); ++channel)
        for (int sample = 0; sample < outputAudio.getNumSamples(); ++sample)
            if (! std::isfinite (outputAudio.getSample (channel, sample)))
                return false;

    return true;
}

// Compares exactly, so a NaN fails against any value; with no samples at all the answer is true.
bool ProcessCall::outputsAllEqual (float value) const
{
    for (int channel = 0; channel < outputAudio.getNumChannels(); ++channel)
        for (int sample = 0; sample < outputAudio.getNumSamples(); ++sample)
            if (outputAudio.getSample (channel, sample) != value)
                return false;

    return true;
}
