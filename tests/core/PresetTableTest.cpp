/*
 * Validates the built-in presets against the parameter tables they are applied to. For each kind,
 * the first test walks its presets and looks every stored value up by id, then checks its range
 * and its step. The other tests pin the list sizes, the neutral entry at the front, and the list
 * returned for values that name no module.
 */
#include "core/ParameterTables.h"
#include "core/Preset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// Searches linearly and returns a pointer into the table itself, or null when no row has the id.
// The pointer is valid only as long as the table.
const ParameterDefinition* findSpec (const ParameterTable& table, std::string_view id)
{
    const auto found = std::find_if (table.begin(), table.end(), [id] (const auto& definition) { return definition.id == id; });
    return found == table.end() ? nullptr : &*found;
}

// Accepts lowercase a to z with hyphens inside, such as "warm-vocal", and refuses digits, capitals
// and a hyphen at either end. The empty test comes first because front and back need a character.
bool isPresetIdentifier (std::string_view id)
{
    return ! id.empty() && id.front() != '-' && id.back() != '-'
        && std::all_of (id.begin(), id.end(), [] (char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}
} // namespace

TEST (PresetTable, EveryShippedPresetFitsItsModulesParameterTable)
{
    for (const auto& info : pluginKinds)
    {
        const auto& table = parameterTable (info.kind);
        // Starts anew for each kind, so ids must be unique within a module while "neutral" can
        // recur across modules.
        std::set<std::string_view> presetIDs;

        for (const auto& preset : getPresets (info.kind))
        {
            SCOPED_TRACE (std::string (info.name) + " / " + std::string (preset.id));
            EXPECT_TRUE (isPresetIdentifier (preset.id));
            EXPECT_TRUE (presetIDs.insert (preset.id).second) << "preset id used twice";
            EXPECT_FALSE (preset.name.empty());
            EXPECT_FALSE (preset.description.empty());

            std::set<std::string_view> named;

            for (const auto& value : preset.values)
            {
                SCOPED_TRACE (std::string (value.paramID));
                EXPECT_TRUE (named.insert (value.paramID).second) << "parameter named twice";

                const auto* definition = findSpec (table, value.paramID);
                ASSERT_NE (definition, nullptr) << "no such parameter";
                ASSERT_TRUE (std::isfinite (value.value));
                EXPECT_GE (value.value, definition->minimum);
                EXPECT_LE (value.value, definition->maximum);

                // Stored values are ones a knob can reach, so applying and reading back agree.
                const auto steps = (value.value - definition->minimum) / definition->step;
                // With a minimum of -18 and a step of 0.1, -17.5 is 5 steps up and passes, while
                // -17.55 is 4.5 steps and fails. The tolerance, a thousandth of a step, absorbs
                // float rounding.
                EXPECT_NEAR (steps, std::round (steps), 1.0e-3f);
            }
        }
    }
}

TEST (PresetTable, EveryModuleWithParametersStartsWithItsNeutralEntry)
{
    // Sizes include the neutral entry, so a new preset means raising its module's number here.
    const std::pair<PluginKind, std::size_t> expectedSizes[] {
        { PluginKind::eq, 5 },     { PluginKind::compressor, 4 }, { PluginKind::gate, 3 },
        { PluginKind::deEsser, 5 }, { PluginKind::limiter, 4 },   { PluginKind::meter, 0 },
        { PluginKind::reverb, 6 }, { PluginKind::delay, 5 },      { PluginKind::saturation, 4 },
        { PluginKind::width, 4 },
    };

    for (const auto& [kind, size] : expectedSizes)
    {
        const auto& presets = getPresets (kind);
        ASSERT_EQ (presets.size(), size) << kindInfo (kind).name;

        // The meter has no presets, and calling front on its empty list would be undefined.
        if (presets.empty())
            continue;

        const auto namedDefault = kind == PluginKind::reverb || kind == PluginKind::delay;
        EXPECT_EQ (presets.front().id, "neutral");
        EXPECT_EQ (presets.front().name, namedDefault ? "Default" : "Neutral");
        // The neutral entry names no parameters, so it holds no numbers that could drift from the
        // table.
        EXPECT_TRUE (presets.front().values.empty());
    }
}

TEST (PresetTable, KindsThatNameNoModuleShareTheMetersEmptyList)
{
    const auto& meter = getPresets (PluginKind::meter);
    EXPECT_TRUE (meter.empty());
    // Compares addresses rather than contents, so a separate empty list would fail.
    EXPECT_EQ (&getPresets (static_cast<PluginKind> (11)), &meter);
    EXPECT_EQ (&getPresets (static_cast<PluginKind> (0)), &meter);
}
