/*
 * Compares the parameters and presets of the built processor with a separate set of reference
 * tables. referenceModule picks the tables of the current buildKind, and both tests walk them by
 * position, so a change of order fails just as a changed value does. The two helpers check what
 * differs between float and choice parameters.
 */
#include "support/ReferenceParameterTables.h"

#include "core/BuildKind.h"
#include "core/LirelProcessor.h"
#include "core/Preset.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
juce::String toString (std::string_view text) { return juce::String (std::string (text)); }

// The list is kept in a local static because the function returns a reference into it, which must
// stay valid after the call.
const reference::Module& referenceModule()
{
    static const auto modules = reference::modules();
    const auto found = std::find_if (modules.begin(), modules.end(),
                                     [] (const auto& module) { return module.kind == buildKind; });
    // Throwing makes the calling test fail with a message instead of dereferencing the end of the
    // list.
    if (found == modules.end())
        throw std::logic_error ("no reference tables for this module");
    return *found;
}

void expectFloatMatches (juce::AudioParameterFloat& parameter, const reference::Parameter& expected)
{
    const auto& range = parameter.range;
    EXPECT_FLOAT_EQ (range.start, expected.minimum);
    EXPECT_FLOAT_EQ (range.end, expected.maximum);
    EXPECT_FLOAT_EQ (range.interval, expected.step);
    EXPECT_FALSE (range.symmetricSkew);
    EXPECT_EQ (parameter.getLabel(), toString (expected.unit));

    // A midTravel of zero marks a linear row, whose skew must be exactly 1. Otherwise the skew is
    // checked by its effect, the value at half travel, within a ten-thousandth of that value: for
    // 1000 the tolerance is 0.1.
    if (expected.midTravel == 0.0f)
        EXPECT_EQ (range.skew, 1.0f) << "a linear range carries a skew";
    else
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), expected.midTravel, 1.0e-4f * expected.midTravel);
}

void expectChoiceMatches (juce::AudioParameterChoice& parameter, const reference::Parameter& expected)
{
    juce::StringArray choices;
    for (const auto choice : expected.choices)
        choices.add (toString (choice));

    // Comparing whole arrays covers the number of choices and their order, on which the stored
    // index depends.
    EXPECT_EQ (parameter.choices, choices);
    EXPECT_EQ (parameter.getLabel(), juce::String());
}
} // namespace

TEST (ReferenceTables, EveryParameterOfTheBuiltLayoutMatchesTheReferenceRow)
{
    LirelProcessor processor;
    const auto& expected = referenceModule().parameters;
    const auto& parameters = processor.getParameters();
    // Asserted first, since the loop uses the same index for the built parameters and the
    // reference rows.
    ASSERT_EQ (static_cast<std::size_t> (parameters.size()), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        SCOPED_TRACE (std::string (row.id));
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), toString (row.id));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), toString (row.name));
        // The parameter keeps its default as a 0 to 1 position, so it is turned back into a plain
        // value before it meets the row.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);

        // The row decides the expected type: no choices means a float parameter, and the cast
        // fails the test if the build made the other kind.
        if (row.choices.empty())
        {
            auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter);
            ASSERT_NE (floatParameter, nullptr) << "expected a float parameter";
            expectFloatMatches (*floatParameter, row);
        }
        else
        {
            auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            ASSERT_NE (choiceParameter, nullptr) << "expected a choice parameter";
            expectChoiceMatches (*choiceParameter, row);
        }
    }
}

TEST (ReferenceTables, EveryBuiltInPresetMatchesTheReferenceListInOrder)
{
    const auto& expected = referenceModule().presets;
    const auto& presets = getPresets (buildKind);
    ASSERT_EQ (presets.size(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (std::string (expected[i].id));
        EXPECT_EQ (presets[i].id, expected[i].id);
        EXPECT_EQ (presets[i].name, expected[i].name);
        EXPECT_EQ (presets[i].description, expected[i].description);
        // The value lists must be equally long before they are indexed together. Their order
        // inside a preset counts too.
        ASSERT_EQ (presets[i].values.size(), expected[i].values.size());

        for (std::size_t v = 0; v < expected[i].values.size(); ++v)
        {
            EXPECT_EQ (presets[i].values[v].paramID, expected[i].values[v].paramID);
            EXPECT_FLOAT_EQ (presets[i].values[v].value, expected[i].values[v].value) << expected[i].values[v].paramID;
        }
    }
}
