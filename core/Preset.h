#pragma once

#include "core/PluginKind.h"

#include <string_view>
#include <vector>

// One parameter of a preset, in the parameter's plain units (a choice's index for a choice).
struct PresetValue
{
    std::string_view paramID;
    float value = 0.0f;
};

// A built-in starting point; parameters it does not name go back to their defaults.
struct Preset
{
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::vector<PresetValue> values;
};

using PresetList = std::vector<Preset>;

// The built-in presets of a module, in the order the preset box shows them; empty for the meter
// and for any value that names no module.
const PresetList& getPresets (PluginKind kind);
