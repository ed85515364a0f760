#include "core/LirelProcessor.h"

// Modules whose engine is not wired in yet leave their audio as it arrives.

void LirelProcessor::prepareBuild (double, int) {}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>&, juce::AudioBuffer<float>&) {}
