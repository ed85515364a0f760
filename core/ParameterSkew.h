#pragma once

#include <string_view>

// Skew that puts `centre` at mid-travel of a range, in single precision like the layout helpers.
float centredSkew (float minimum, float maximum, float centre) noexcept;

// Hertz parameters reaching above 1 kHz put sqrt (max (minimum, 20) * maximum) at mid-travel;
// everything else travels linearly.
float frequencySkew (float minimum, float maximum, std::string_view unit) noexcept;

struct ParameterDefinition;

// The skew a parameter of the table gets (1 for choices).
float skewOf (const ParameterDefinition& definition) noexcept;
