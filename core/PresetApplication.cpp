/*
 * Applies a preset to the live parameters in two passes. isUsable() first checks each entry
 * without changing anything, then applyPreset() walks the processor's parameters and looks up each
 * one's value.
 */
#include "core/PresetApplication.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::String toString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

bool isUsable (juce::AudioProcessorValueTreeState& state, const Preset& preset)
{
    for (auto entry = preset.values.begin(); entry != preset.values.end(); ++entry)
    {
        auto* parameter = state.getParameter (toString (entry->paramID));

        // The finite test is needed because NaN compared with either end of the range is false and
        // would pass the check below.
        if (parameter == nullptr || ! std::isfinite (entry->value))
            return false;

        const auto& range = parameter->getNormalisableRange();

        if (entry->value < range.start || entry->value > range.end)
            return false;

        const auto sameID = [entry] (const PresetValue& earlier) { return earlier.paramID == entry->paramID; };

        // Searches only the entries before this one, so the second of two equal IDs is the one
        // that fails.
        if (std::any_of (preset.values.begin(), entry, sameID))
            return false;
    }

    return true;
}

const PresetValue* findValue (const Preset& preset, const juce::String& paramID)
{
    for (const auto& entry : preset.values)
        if (paramID == toString (entry.paramID))
            return &entry;

    return nullptr;
}
} // namespace

bool applyPreset (juce::AudioProcessorValueTreeState& state, const Preset& preset)
{
    if (! isUsable (state, preset))
        return false;

    for (auto* candidate : state.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (candidate);

        if (parameter == nullptr || state.getParameter (parameter->getParameterID()) == nullptr)
            continue;

        // Already normalised to 0..1, unlike the preset's plain value, which has to be converted.
        auto wanted = parameter->getDefaultValue();

        if (const auto* entry = findValue (preset, parameter->getParameterID()))
            wanted = parameter->convertTo0to1 (entry->value);

        wanted = juce::jlimit (0.0f, 1.0f, wanted);

        // Skips parameters that are already in place, so the host gets no gesture for a change
        // that is not there.
        if (std::abs (parameter->getValue() - wanted) > 1.0e-7f)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (wanted);
            parameter->endChangeGesture();
        }
    }

    return true;
}
