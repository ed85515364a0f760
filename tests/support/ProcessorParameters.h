#pragma once

#include "core/LirelProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A parameter by its id and plain value, as the processor tests set them.
struct Setting
{
    std::string id;
    float value;
};

// Through the parameter state, as a host's change would arrive.
inline void setParameters (LirelProcessor& processor, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = processor.valueTreeState.getParameter (setting.id);
        ASSERT_NE (parameter, nullptr) << setting.id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }
}

inline void prepareProcessor (LirelProcessor& processor, double rate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}
