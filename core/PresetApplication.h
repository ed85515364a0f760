#pragma once

#include "core/Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Checks the whole preset first, then moves every parameter to the preset's value or to its
// default through the host. False, with nothing changed, when any value of the preset is unusable.
bool applyPreset (juce::AudioProcessorValueTreeState& state, const Preset& preset);
