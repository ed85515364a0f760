#include "core/ParameterSkew.h"

#include "core/ParameterSpec.h"

#include <algorithm>
#include <cmath>

float centredSkew (float minimum, float maximum, float centre) noexcept
{
    return std::log (0.5f) / std::log ((centre - minimum) / (maximum - minimum));
}

float frequencySkew (float minimum, float maximum, std::string_view unit) noexcept
{
    if (unit != "Hz" || ! (maximum > 1000.0f))
        return 1.0f;

    const auto lowest = std::max (minimum, 20.0f);
    return centredSkew (minimum, maximum, std::sqrt (lowest * maximum));
}

float skewOf (const ParameterSpec& spec) noexcept
{
    switch (spec.helper)
    {
        case ParameterSpec::Helper::floatParameter:       return frequencySkew (spec.minimum, spec.maximum, spec.unit);
        case ParameterSpec::Helper::skewedFloatParameter: return centredSkew (spec.minimum, spec.maximum, spec.centre);
        case ParameterSpec::Helper::choiceParameter:      return 1.0f;
    }

    return 1.0f;
}
