#pragma once

#include "core/BuildEngine.h"
#include "core/CompareState.h"
#include "plugins/dynamics/SidechainKey.h"
#include "plugins/dynamics/compressor/HistoryRing.h"
#include "plugins/eq/SpectrumTap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The processor of every module; the build's kind selects its layout, engine and buses.
class LirelProcessor : public juce::AudioProcessor
{
public:
    LirelProcessor();
    ~LirelProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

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

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    static constexpr float noReadout = -200.0f;

    juce::AudioProcessorValueTreeState valueTreeState;
    CompareState compareState;
#if CORVANE_PLUGIN_KIND == 1 // the EQ
    SpectrumTap spectrumTap;
    std::atomic<std::int32_t> soloIndex { 0 };
    std::array<std::atomic<float>, 3> dynamicReductions { 0.0f, 0.0f, 0.0f };
#endif
#if CORVANE_PLUGIN_KIND == 2 // the compressor
    HistoryRing historyRing;
#endif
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

    // The detector key of a block: the sidechain when it is wanted and the host gave it channels.
    SidechainKey sidechainKeyFor (juce::AudioBuffer<float>& hostBuffer, float wantedRaw);

    // The build's part of the processing frame: the main bus is mono or stereo here.
    void processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirelProcessor)
};
