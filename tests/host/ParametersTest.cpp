/*
 * Holds the parameter list a host sees against the module's own table, first for identity and
 * order, then for defaults and display texts. Helpers turn a table row into the id, range or text
 * expected of the host's parameter. Both tests pair table row and host parameter by position, so a
 * reordering on either side fails them. They share one plug-in instance and read its current
 * values, so they rely on it standing at its defaults.
 */
#include "host/HostedPlugin.h"

#include "core/ParameterSkew.h"
#include "core/ParameterTables.h"

#include <gtest/gtest.h>

namespace
{
// The length is passed along because a string_view need not end in a null character.
juce::String toString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// JUCE's VST3 wrapper numbers a parameter by the hash of its string id with the top bit cleared
// (its default Studio One compatible numbering); the host shows that number.
juce::String expectedVst3Id (const ParameterDefinition& definition)
{
    // hashCode() is signed, so it is made unsigned before masking: a hash of -1 becomes
    // 0xffffffff, then 0x7fffffff, and is written as 2147483647 without a minus sign.
    return juce::String (static_cast<juce::uint32> (toString (definition.id).hashCode()) & 0x7fffffffu);
}

// The wrapper's own bypass parameter keeps the fixed number 'byps'.
const juce::String bypassVst3Id { static_cast<juce::uint32> (0x62797073) };

juce::NormalisableRange<float> rangeOf (const ParameterDefinition& definition)
{
    // The last argument turns symmetric skew off, so the skew works from the minimum up and not
    // outwards from the centre.
    return { definition.minimum, definition.maximum, definition.step, skewOf (definition), false };
}

// What JUCE's default formatting shows for a float parameter of this row at a normalised value.
juce::String defaultFloatText (const ParameterDefinition& definition, float normalised)
{
    const juce::AudioParameterFloat reference { juce::ParameterID { "reference", 1 }, "reference", rangeOf (definition),
                                                definition.defaultValue };
    // AudioParameterFloat keeps its getText override private, so the call goes through the base
    // class, where it is public.
    return static_cast<const juce::AudioProcessorParameter&> (reference).getText (normalised, 1024);
}
} // namespace

TEST (HostedModule, ListsTheTablesParametersInOrderAndTheHostsBypassLast)
{
    auto& plugin = sharedPlugin();
    const auto& table = parameterTable (moduleKind());
    const auto& parameters = plugin.getParameters();

    // This must stop the test on failure, since the loop below indexes the host's list by table
    // row.
    ASSERT_EQ (parameters.size(), static_cast<int> (table.size()) + 1);

    for (std::size_t index = 0; index < table.size(); ++index)
    {
        const auto& definition = table[index];
        // The string id is offered by the hosted parameter class and not by the plain base class,
        // hence the cast, which gives null for any other kind of parameter.
        const auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[static_cast<int> (index)]);
        SCOPED_TRACE (toString (definition.id));
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expectedVst3Id (definition));
        EXPECT_EQ (parameter->getName (1024), toString (definition.name));
        EXPECT_EQ (parameter->getLabel(), toString (definition.unit));
        EXPECT_TRUE (parameter->isAutomatable());
    }

    const auto* bypass = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters.getLast());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, plugin.getBypassParameter());
    EXPECT_EQ (bypass->getParameterID(), bypassVst3Id);
    EXPECT_EQ (bypass->getName (1024), "Bypass");
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
}

TEST (HostedModule, ShowsTheTablesDefaultsRangesAndChoiceTexts)
{
    const auto& parameters = sharedPlugin().getParameters();
    const auto& table = parameterTable (moduleKind());
    ASSERT_GT (parameters.size(), static_cast<int> (table.size()));

    for (std::size_t index = 0; index < table.size(); ++index)
    {
        const auto& definition = table[index];
        const auto* parameter = parameters[static_cast<int> (index)];
        SCOPED_TRACE (toString (definition.id));

        // A ranged parameter snaps a plain value to its step before normalising it.
        const auto range = rangeOf (definition);
        EXPECT_EQ (parameter->getDefaultValue(), range.convertTo0to1 (range.snapToLegalValue (definition.defaultValue)));
        // Holds while nothing has left the shared instance changed, so a test that sets parameters
        // must put them back.
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());

        if (definition.isChoice())
        {
            const auto count = static_cast<int> (definition.choices.size());
            EXPECT_TRUE (parameter->isDiscrete());
            EXPECT_EQ (parameter->getNumSteps(), count);

            // Choices sit evenly from 0 to 1, both ends included: three of them are asked for at
            // 0, 0.5 and 1. A choice row therefore needs at least two entries, or the divisor is
            // zero.
            for (int choice = 0; choice < count; ++choice)
                EXPECT_EQ (parameter->getText (static_cast<float> (choice) / static_cast<float> (count - 1), 1024),
                           toString (definition.choices[static_cast<std::size_t> (choice)]));
        }
        else
        {
            EXPECT_FALSE (parameter->isDiscrete());
            EXPECT_EQ (parameter->getText (0.0f, 1024), defaultFloatText (definition, 0.0f));
            EXPECT_EQ (parameter->getText (1.0f, 1024), defaultFloatText (definition, 1.0f));
        }
    }
}
