#pragma once

#include "core/BuildKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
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
    std::array<std::atomic<float>, 4> readouts;
    std::atomic<bool> resetRequested { false };
    std::vector<std::atomic<float>*> rawParameterValues;
    int readoutCountdown = 0;

private:
    // "Input" and "Output", stereo and enabled; the sidechain form adds a disabled stereo "Sidechain".
    static BusesProperties createBusesProperties();
    static BusesProperties createSidechainBusesProperties();

    // The build's part of the processing frame: the main bus is mono or stereo here.
    void processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirelProcessor)
};
