#pragma once

#include "core/LirelProcessor.h"

// Lets a test hand the processor a main bus wider than any layout the module accepts.
class ProcessorAcceptingAnyLayout final : public LirelProcessor
{
public:
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    bool useThreeChannels()
    {
        auto layout = getBusesLayout();
        layout.getChannelSet (true, 0) = juce::AudioChannelSet::createLCR();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::createLCR();
        return setBusesLayout (layout);
    }
};
