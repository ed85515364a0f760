/*
 * Applies one EQ preset to a full processor state and checks each raw parameter value against the
 * parameter table.
 */
#include "processor/StateFixture.h"

#include "core/ParameterTables.h"
#include "core/PresetApplication.h"

#include <algorithm>
#include <map>

TEST (PresetApplication, TheEqAirPresetLiftsTheHighShelfAndFlattensEverythingElse)
{
    StateFixture fixture;
    // Sets the parameters beforehand, so one that the preset failed to reset would show up as a
    // mismatch.
    fixture.setAll (1);

    const auto& presets = getPresets (buildKind);
    const auto air = std::find_if (presets.begin(), presets.end(), [] (const Preset& p) { return p.id == "vocal-air"; });
    ASSERT_NE (air, presets.end());
    ASSERT_TRUE (applyPreset (fixture.processor.valueTreeState, *air));

    const std::map<std::string_view, float> lifted { { "hp", 55.0f }, { "hsf", 10000.0f }, { "hsg", 1.0f } };
    const auto& table = parameterTable (buildKind);

    // Relies on rawParameterValues having the same order as the table.
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const auto found = lifted.find (table[i].id);
        const auto expected = found != lifted.end() ? found->second : table[i].defaultValue;
        EXPECT_NEAR (fixture.processor.rawParameterValues[i]->load(), expected, 1.0e-3f) << table[i].id;
    }
}
