#pragma once

#include "core/BuildKind.h"
#include "core/CompareState.h"
#include "core/SidechainKey.h"
#include "core/StateRestoreReport.h"

// The module's build header, named by its row in cmake/CorvaneKinds.cmake.
#include CORVANE_BUILD_HEADER

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

// The processor of every module; the build's kind selects its layout, engine and buses.
//
// Core defines everything every build shares: construction, buses, programs, state, the block
// frame (denormals off; main bus views with other than one or two channels pass untouched), the
// prepare frame and a zero tail. Each build header (cmake/CorvaneKinds.cmake names it) gives
// `BuildEngine`, the `BuildMembers` this class derives from, and two flags; the build's processor
// file in its module folder (e.g. plugins/eq/EQProcessor.cpp) defines:
//   prepareBuild             always: the engine and the build's members, from prepareToPlay
//   processMainBus           always: one block on a mono or stereo main bus
//   buildTailSeconds         when buildReportsTail: the tail the host is told
//   processBypassedMainBus   when buildProcessesBypass: a block while the host bypasses
// A module whose engine is not wired in yet uses core/PassThroughBuild.*.
class LirelProcessor : public juce::AudioProcessor, public BuildMembers, public StateRestoreReport
{
public:
    LirelProcessor();
    ~LirelProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool lastStateWasAccepted() const noexcept override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    static constexpr float noReadout = -200.0f;

    juce::AudioProcessorValueTreeState valueTreeState;
    CompareState compareState;
    std::array<std::atomic<float>, 4> readouts;
    std::atomic<bool> resetRequested { false };
    std::vector<std::atomic<float>*> rawParameterValues;
    int readoutCountdown = 0;
    BuildEngine engine;

private:
    // "Input" and "Output", stereo and enabled; the sidechain form adds a disabled stereo "Sidechain".
    static BusesProperties createBusesProperties();
    static BusesProperties createSidechainBusesProperties();
    static BusesProperties createBuildBusesProperties();

    // A parameter's plain value by its layout index (a number or a build's index enum), read once per block.
    template <typename LayoutIndex>
    float rawValue (LayoutIndex index) const noexcept
    {
        return rawParameterValues[static_cast<std::size_t> (index)]->load (std::memory_order_relaxed);
    }

    // The same, with a value a host sent as NaN or infinity read as the parameter's default.
    template <typename LayoutIndex>
    float finiteRawValue (LayoutIndex index) const noexcept
    {
        const float value = rawValue (index);
        return std::isfinite (value) ? value : parameterDefault (static_cast<std::size_t> (index));
    }

    static float parameterDefault (std::size_t index) noexcept;

    // Whether a block carries every channel of the main output bus.
    bool holdsMainBus (const juce::AudioBuffer<float>& buffer) const;

    // The detector key of a block: the sidechain when it is wanted and the host gave it channels.
    SidechainKey sidechainKeyFor (juce::AudioBuffer<float>& hostBuffer, float wantedRaw);

    // The build's own steps (see the comment above the class).
    void prepareBuild (double sampleRate, int maximumBlockSize);
    void processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer);
    double buildTailSeconds() const;
    void processBypassedMainBus (juce::AudioBuffer<float>& mainBus);

    bool lastStateAccepted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirelProcessor)
};
