/*
 * Applies presets to a module's parameters and checks that the outcome is complete or that nothing
 * happens. A valid preset sets the values it names and sends the other parameters to their
 * defaults, with one gesture for each parameter that really moves. The compare slots must not
 * notice, and a preset with a single bad entry must be refused before anything is written. Values
 * are checked in the parameters' own units where the preset gives them, and normalised elsewhere.
 */
#include "StateFixture.h"

#include "core/ParameterTables.h"
#include "core/PresetApplication.h"

#include <limits>

namespace
{
// Goes through std::string because a string_view need not end in a zero byte.
juce::String toString (std::string_view text) { return juce::String (std::string (text)); }

// Null means that the preset does not name the parameter, which the tests take as "expect the
// default". The pointer refers into the preset and is valid only as long as that is.
const PresetValue* findValue (const Preset& preset, const juce::String& paramID)
{
    for (const auto& value : preset.values)
        if (paramID == toString (value.paramID))
            return &value;
    return nullptr;
}

// The change counter is included here, so a preset that stored a slot with the same values would
// still be noticed.
bool snapshotsEqual (const CompareState::Snapshot& a, const CompareState::Snapshot& b)
{
    return a.slots == b.slots && a.activeSlot == b.activeSlot && a.switching == b.switching
        && a.changeCounter == b.changeCounter;
}
} // namespace

TEST (PresetApplication, EveryPresetSetsItsValuesAndReturnsEveryOtherParameterToItsDefault)
{
    const auto& presets = getPresets (buildKind);
    if (presets.empty())
        GTEST_SKIP() << "this module has no presets";

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (std::string (preset.id));
        StateFixture fixture;
        // Moves slot A, slot B and the live values away from the defaults, so that a parameter the
        // preset failed to reset would show.
        fixture.setAll (1);
        fixture.compare.switchSlot (CompareState::slotB);
        fixture.setAll (2);
        const auto compareBefore = fixture.compare.getSnapshot();

        ASSERT_TRUE (applyPreset (fixture.processor.valueTreeState, preset));

        for (std::size_t i = 0; i < fixture.parameters().size(); ++i)
        {
            const auto& entry = fixture.parameters()[i];
            // The raw values share their index with the parameter list, so i names the same
            // parameter in both.
            const auto plain = fixture.processor.rawParameterValues[i]->load();

            // The tolerance grows with the value: a preset value of 1000 may be off by 1, while
            // values of size 1 or less may be off by 0.001.
            if (const auto* named = findValue (preset, entry.paramID))
                EXPECT_NEAR (plain, named->value, 1.0e-3f * std::max (1.0f, std::abs (named->value))) << entry.paramID;
            else
                EXPECT_FLOAT_EQ (entry.parameter->getValue(), entry.parameter->getDefaultValue()) << entry.paramID;
        }

        EXPECT_TRUE (snapshotsEqual (fixture.compare.getSnapshot(), compareBefore)) << "the compare slots moved";

        // Counts from here on, after the first application. With the preset already in place,
        // applying it again must move nothing.
        const GestureCounter gestures (fixture.parameters());
        ASSERT_TRUE (applyPreset (fixture.processor.valueTreeState, preset));
        EXPECT_EQ (gestures.totalGestures(), 0) << "a second application changed something";
    }
}

TEST (PresetApplication, AppliesEachChangeAsOneClosedGesture)
{
    const auto& presets = getPresets (buildKind);
    if (presets.empty())
        GTEST_SKIP() << "this module has no presets";

    StateFixture fixture;
    fixture.setAll (1);
    const auto before = fixture.compare.captureValues();

    const GestureCounter gestures (fixture.parameters());
    ASSERT_TRUE (applyPreset (fixture.processor.valueTreeState, presets.back()));
    const auto after = fixture.compare.captureValues();

    // The expected count comes from the values themselves: one gesture where a parameter moved by
    // more than the threshold, none where it was already in place.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (gestures.gestures (i), std::abs (before[i] - after[i]) > 1.0e-7f ? 1 : 0) << i;

    EXPECT_EQ (gestures.openGestures(), 0);
}

// Each list starts with an acceptable value, so code that wrote entries while still checking them
// would be caught by the first parameter.
TEST (PresetApplication, RefusesAFlawedPresetWholeEvenAfterValidValues)
{
    const auto& table = parameterTable (buildKind);
    if (table.size() < 2)
        GTEST_SKIP() << "this module has no parameters";

    const auto& first = table.front();
    const auto& last = table.back();
    const PresetValue valid { first.id, first.minimum };

    // The range cases miss by a single step: with a maximum of 10 and a step of 0.1, the value
    // tried is 10.1. In the last case both entries are valid, and only the repetition makes the
    // list unacceptable.
    const struct { const char* name; std::vector<PresetValue> values; } flawed[] {
        { "a value one step above the maximum", { valid, { last.id, last.maximum + last.step } } },
        { "a value one step below the minimum", { valid, { last.id, last.minimum - last.step } } },
        { "a NaN", { valid, { last.id, std::numeric_limits<float>::quiet_NaN() } } },
        { "an infinity", { valid, { last.id, std::numeric_limits<float>::infinity() } } },
        { "an identifier the layout lacks", { valid, { "no-such-parameter", 0.0f } } },
        { "the same identifier twice", { valid, { first.id, first.minimum } } },
    };

    for (const auto& c : flawed)
    {
        SCOPED_TRACE (c.name);
        StateFixture fixture;
        fixture.setAll (3);
        const auto before = fixture.compare.captureValues();
        // The valid entry sets the first parameter to its minimum, which is 0 when normalised. Had
        // it started there, writing it early would leave no trace.
        ASSERT_NE (before.front(), 0.0f) << "the valid value would not show";
        const GestureCounter gestures (fixture.parameters());

        EXPECT_FALSE (applyPreset (fixture.processor.valueTreeState, { "flawed", "Flawed", "Flawed.", c.values }));
        EXPECT_EQ (fixture.compare.captureValues(), before);
        // Checked besides the values, since a parameter that was moved and then put back would
        // look unchanged.
        EXPECT_EQ (gestures.totalGestures(), 0);
    }
}
