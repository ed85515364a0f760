#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <ostream>
#include <vector>

namespace juce
{
// How a test failure shows a state: its size and its last bytes, where the wrapper keeps the bypass.
void PrintTo (const MemoryBlock& block, std::ostream* stream);
} // namespace juce

// The hosted instance's own VST3 objects, for the calls a host makes below JUCE's hosting layer.
// The instance owns them and must outlive this.
struct Vst3Interfaces
{
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
};

Vst3Interfaces vst3InterfacesOf (juce::AudioPluginInstance& plugin);

// A fresh instance of the module with its VST3 objects at hand.
struct FreshVst3Instance
{
    FreshVst3Instance();

    bool valid() const { return plugin != nullptr && vst3.component != nullptr && vst3.processor != nullptr; }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Vst3Interfaces vst3;
};

// The component's state as a host keeps it in a project (the plug-in's block with the wrapper's
// trailer), and handing such a block back.
juce::MemoryBlock componentState (Steinberg::Vst::IComponent& component);
Steinberg::tresult setComponentState (Steinberg::Vst::IComponent& component, const juce::MemoryBlock& state);

// Set up, activated and processing as a host leaves a plug-in before its first block: the main
// buses active, the sidechain (where there is one) as asked. Undone in reverse on destruction.
class ActiveProcessing
{
public:
    ActiveProcessing (const Vst3Interfaces& interfaces, double sampleRate, int maxSamplesPerBlock, bool sidechain);
    ~ActiveProcessing();

    ActiveProcessing (const ActiveProcessing&) = delete;
    ActiveProcessing& operator= (const ActiveProcessing&) = delete;

private:
    void activateBuses (bool active) const;

    const Vst3Interfaces& vst3;
    const bool withSidechain;
};

// One process call's buffers as a host hands them over: every input bus the component declares
// (the main bus with mainChannels, the sidechain stereo when active, no channels when not) and the
// main output with mainChannels, each samples long.
class ProcessCall
{
public:
    ProcessCall (const Vst3Interfaces& interfaces, bool sidechain, int samples, int mainChannels = 2);

    ProcessCall (const ProcessCall&) = delete;
    ProcessCall& operator= (const ProcessCall&) = delete;

    void fill (float inputValue, float outputValue);
    bool outputsAllEqual (float value) const;
    bool outputsFinite() const;

    Steinberg::Vst::ProcessData data {};

private:
    juce::AudioBuffer<float> inputAudio, outputAudio;
    std::vector<float*> inputChannels, outputChannels;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuses;
    Steinberg::Vst::AudioBusBuffers outputBus {};
};
