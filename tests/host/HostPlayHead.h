#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// A host's transport: always at a position in samples (the hosting side requires one), with a
// tempo when one is set.
class HostPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setTimeInSamples (0);
        if (bpm.has_value())
            position.setBpm (*bpm);
        return position;
    }

    std::optional<double> bpm;
};

// Gives the instance the play head for the scope's lifetime, as a host with a transport does.
class ScopedPlayHead
{
public:
    ScopedPlayHead (juce::AudioProcessor& processorToDrive, juce::AudioPlayHead& playHead) : processor (processorToDrive)
    {
        processor.setPlayHead (&playHead);
    }

    ~ScopedPlayHead() { processor.setPlayHead (nullptr); }

    ScopedPlayHead (const ScopedPlayHead&) = delete;
    ScopedPlayHead& operator= (const ScopedPlayHead&) = delete;

private:
    juce::AudioProcessor& processor;
};
