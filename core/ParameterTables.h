#pragma once

#include "core/ParameterDefinition.h"
#include "core/PluginKind.h"

// The parameter table of a module, in layout order; empty for the meter and unknown kinds.
const ParameterTable& parameterTable (PluginKind kind);
