/*
 * Computes the exponents that bend a parameter's travel, with one formula shared by the frequency
 * rule and explicit centres.
 */
#include "core/ParameterSkew.h"

#include "core/ParameterDefinition.h"

#include <algorithm>
#include <cmath>

float centredSkew (float minimum, float maximum, float centre) noexcept
{
    // Solves position^skew = 0.5 for the skew; a centre a quarter of the way up gives 0.5, since
    // the square root of 0.25 is 0.5.
    return std::log (0.5f) / std::log ((centre - minimum) / (maximum - minimum));
}

float frequencySkew (float minimum, float maximum, std::string_view unit) noexcept
{
    if (unit != "Hz" || ! (maximum > 1000.0f))
        return 1.0f;

    // A minimum of 0 would put the centre at 0 and break the logarithm. From 0 to 20000 the centre
    // is about 632.
    const auto lowest = std::max (minimum, 20.0f);
    return centredSkew (minimum, maximum, std::sqrt (lowest * maximum));
}

float skewOf (const ParameterDefinition& definition) noexcept
{
    switch (definition.helper)
    {
        case ParameterDefinition::Helper::floatParameter:       return frequencySkew (definition.minimum, definition.maximum, definition.unit);
        case ParameterDefinition::Helper::skewedFloatParameter: return centredSkew (definition.minimum, definition.maximum, definition.centre);
        case ParameterDefinition::Helper::choiceParameter:      return 1.0f;
    }

    return 1.0f;
}
