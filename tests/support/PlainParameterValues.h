#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct PlainParameterValue
{
    std::string id;
    float value;
};

// Sets each parameter to a plain value as a host would, through its normalised range.
inline void setPlainParameterValues (juce::AudioProcessorValueTreeState& state, const std::vector<PlainParameterValue>& values)
{
    for (const auto& value : values)
    {
        auto* parameter = state.getParameter (value.id);
        if (parameter == nullptr)
        {
            ADD_FAILURE() << "no parameter \"" << value.id << "\"";
            continue;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value.value));
    }
}
