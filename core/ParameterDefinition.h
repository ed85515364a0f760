#pragma once

#include <string_view>
#include <vector>

// One row of a module's parameter table. The layout is built from these rows, and the tests read
// the same rows, so a parameter is described in one place only.
struct ParameterDefinition
{
    enum class Helper { floatParameter, skewedFloatParameter, choiceParameter };

    Helper helper = Helper::floatParameter;
    std::string_view id;
    std::string_view name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.0f;
    float defaultValue = 0.0f;
    std::string_view unit;
    float centre = 0.0f;
    std::vector<std::string_view> choices;

    bool isChoice() const noexcept { return helper == Helper::choiceParameter; }
};

using ParameterTable = std::vector<ParameterDefinition>;

inline ParameterDefinition floatParameter (std::string_view id, std::string_view name, float minimum, float maximum,
                                     float step, float defaultValue, std::string_view unit)
{
    return { ParameterDefinition::Helper::floatParameter, id, name, minimum, maximum, step, defaultValue, unit, 0.0f, {} };
}

inline ParameterDefinition skewedFloatParameter (std::string_view id, std::string_view name, float minimum, float maximum,
                                           float step, float defaultValue, std::string_view unit, float centre)
{
    return { ParameterDefinition::Helper::skewedFloatParameter, id, name, minimum, maximum, step, defaultValue, unit, centre, {} };
}

// A choice's plain value is the index of the chosen text.
inline ParameterDefinition choiceParameter (std::string_view id, std::string_view name,
                                      std::vector<std::string_view> choices, int defaultIndex)
{
    const auto lastIndex = static_cast<float> (choices.size()) - 1.0f;
    return { ParameterDefinition::Helper::choiceParameter, id, name, 0.0f, lastIndex, 1.0f,
             static_cast<float> (defaultIndex), {}, 0.0f, std::move (choices) };
}
