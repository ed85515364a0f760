/*
 * Turns the rows of a parameter table into JUCE parameters. createParameterLayout() walks the
 * table and sends each row to the helper its type names. Both float helpers work out a skew and
 * meet in addFloatWithSkew(), while choices are added directly. The order of the rows becomes the
 * order of the parameters, which the processor later uses as an index.
 */
#include "core/ParameterLayout.h"

#include "core/ParameterSkew.h"

namespace
{
// Shared by all parameters made here; Audio Units hosts see parameters sorted by this hint, so
// changing it for some of them can reorder the list.
constexpr int parameterVersionHint = 1;

// The size is passed along because a string_view need not end in a null character.
juce::String toString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

void addFloatWithSkew (ParameterLayout& layout, const juce::String& identifier, const juce::String& name,
                       float minimum, float maximum, float step, float defaultValue, const juce::String& unit,
                       float skew)
{
    // The last range argument turns symmetric skew off, so the skew bends travel from the minimum
    // upwards rather than around the middle.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { identifier, parameterVersionHint },
        name,
        juce::NormalisableRange<float> { minimum, maximum, step, skew, false },
        defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (unit)));
}
} // namespace

void addFloatParameter (ParameterLayout& layout, const juce::String& identifier, const juce::String& name,
                        float minimum, float maximum, float step, float defaultValue, const juce::String& unit)
{
    // Only a unit of exactly "Hz" with a maximum above 1000 gets a bent range; a gain or time
    // range stays linear with a skew of 1.
    const auto skew = frequencySkew (minimum, maximum, unit.toStdString());
    addFloatWithSkew (layout, identifier, name, minimum, maximum, step, defaultValue, unit, skew);
}

void addSkewedFloatParameter (ParameterLayout& layout, const juce::String& identifier, const juce::String& name,
                              float minimum, float maximum, float step, float defaultValue, const juce::String& unit,
                              float centre)
{
    addFloatWithSkew (layout, identifier, name, minimum, maximum, step, defaultValue, unit,
                      centredSkew (minimum, maximum, centre));
}

void addChoiceParameter (ParameterLayout& layout, const juce::String& identifier, const juce::String& name,
                         const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { identifier, parameterVersionHint }, name, choices, defaultIndex));
}

ParameterLayout createParameterLayout (const ParameterTable& table)
{
    ParameterLayout layout;

    for (const auto& definition : table)
    {
        const auto identifier = toString (definition.id);
        const auto name = toString (definition.name);

        // The type decides which row fields count: centre is read only for skewed floats, and
        // choices only for choice rows, whose minimum, maximum and step are not passed on.
        switch (definition.helper)
        {
            case ParameterDefinition::Helper::floatParameter:
                addFloatParameter (layout, identifier, name, definition.minimum, definition.maximum, definition.step,
                                   definition.defaultValue, toString (definition.unit));
                break;

            case ParameterDefinition::Helper::skewedFloatParameter:
                addSkewedFloatParameter (layout, identifier, name, definition.minimum, definition.maximum, definition.step,
                                         definition.defaultValue, toString (definition.unit), definition.centre);
                break;

            case ParameterDefinition::Helper::choiceParameter:
            {
                juce::StringArray choices;
                for (const auto choice : definition.choices)
                    choices.add (toString (choice));

                // A choice row stores its default index as a float, so 2.0 becomes index 2 again
                // here.
                addChoiceParameter (layout, identifier, name, choices, static_cast<int> (definition.defaultValue));
                break;
            }
        }
    }

    return layout;
}
