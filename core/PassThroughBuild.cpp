#include "core/LirelProcessor.h"

// Modules whose engine is not wired in yet leave their audio as it arrives.

void LirelProcessor::prepareToPlay (double, int)
{
    readoutCountdown = 0;
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>&, juce::AudioBuffer<float>&) {}

double LirelProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
