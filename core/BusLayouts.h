#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Mono or stereo out, with the input equal to the output.
bool isPlainLayoutSupported (const juce::AudioProcessor::BusesLayout& layout);

// The plain rule, and an enabled second input must be mono or stereo.
bool isSidechainLayoutSupported (const juce::AudioProcessor::BusesLayout& layout);
