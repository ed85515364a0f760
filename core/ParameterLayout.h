/*
 * Connects the parameter tables to the layout that a JUCE value tree state is built from;
 * createParameterLayout() uses the three helpers, one call per row.
 */
#pragma once

#include "core/ParameterDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addFloatParameter (ParameterLayout& layout, const juce::String& identifier, const juce::String& name,
                        float minimum, float maximum, float step, float defaultValue, const juce::String& unit);

// The centre must lie strictly between minimum and maximum, because the skew is worked out from
// the logarithm of its relative position.
void addSkewedFloatParameter (ParameterLayout& layout, const juce::String& identifier, const juce::String& name,
                              float minimum, float maximum, float step, float defaultValue, const juce::String& unit,
                              float centre);

void addChoiceParameter (ParameterLayout& layout, const juce::String& identifier, const juce::String& name,
                         const juce::StringArray& choices, int defaultIndex);

// Appends every row of a module's table, in order.
ParameterLayout createParameterLayout (const ParameterTable& table);
