/*
 * Checks what is written when the processor's state is saved and what comes back when it is
 * restored. Some tests save a known setting and load it into a second instance, while others build
 * trees by hand with makeTree and restore those. A saved tree holds the live parameters as plain
 * values and, in a compare child, both slots as 0 to 1 values. Where the two disagree about the
 * active slot, the live parameters win.
 */
#include "StateFixture.h"

#include "core/ParameterTables.h"

#include <limits>
#include <optional>
#include <random>

namespace
{
// A block that cannot be read gives an invalid tree, so callers can test isValid instead of
// handling a null pointer.
juce::ValueTree parseBlock (const juce::MemoryBlock& block)
{
    const auto xml = parseStateBlob (block.getData(), static_cast<int> (block.getSize()));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree {};
}

// A missing slot gives an empty list, which the size check in expectValuesNear then reports.
std::vector<float> slotFromTree (const juce::ValueTree& compare, const char* slotName)
{
    std::vector<float> values;
    for (const auto& value : compare.getChildWithName (slotName))
        values.push_back (static_cast<float> (value.getProperty ("normalised")));
    return values;
}

struct SlotChild
{
    std::vector<float> values;
    // Index of the one value to write without its number. Left empty, every value gets one.
    std::optional<std::size_t> withoutNormalised {};
};

struct CompareChild
{
    // These are vars so that a case can hold a number, a text or nothing at all.
    juce::var version;
    juce::var active;
    SlotChild a;
    SlotChild b;
};

// A saved tree as an older or hand-edited state could hold it.
juce::ValueTree makeTree (const StateFixture& fixture, const std::vector<float>& live,
                          const std::optional<CompareChild>& compare)
{
    // The live list is given in 0 to 1 form and converted to plain values here, because that is
    // how PARAM children store it. Slot values are written as they are. Neither list may be longer
    // than the fixture's parameter list.
    juce::ValueTree tree { "PARAMETERS" };

    for (std::size_t i = 0; i < live.size(); ++i)
        tree.appendChild (juce::ValueTree { "PARAM", { { "id", fixture.parameters()[i].paramID },
                                                       { "value", fixture.parameter (i).convertFrom0to1 (live[i]) } } },
                          nullptr);

    if (compare.has_value())
    {
        juce::ValueTree child { "CORVANE_COMPARE", { { "version", compare->version }, { "active", compare->active } } };

        for (const auto& [name, slot] : { std::pair { "A", &compare->a }, std::pair { "B", &compare->b } })
        {
            juce::ValueTree slotTree { name };
            for (std::size_t i = 0; i < slot->values.size(); ++i)
            {
                juce::ValueTree value { "VALUE", { { "id", fixture.parameters()[i].paramID } } };
                // An empty optional is unequal to every index, so all values are written. With 0,
                // only the first VALUE child lacks its number.
                if (slot->withoutNormalised != i)
                    value.setProperty ("normalised", slot->values[i], nullptr);
                slotTree.appendChild (value, nullptr);
            }
            child.appendChild (slotTree, nullptr);
        }

        tree.appendChild (child, nullptr);
    }

    return tree;
}

// Gives the same values that setAll would write for this seed, without touching the processor, so
// a test can state what it expects.
std::vector<float> valuesOf (const StateFixture& fixture, int seed)
{
    std::vector<float> values;
    for (std::size_t i = 0; i < fixture.parameters().size(); ++i)
        values.push_back (fixture.otherValue (i, seed));
    return values;
}

class SavedState : public testing::Test
{
protected:
    // A known setting: slot A holds seed 1, B is active with seed 2.
    void prepareKnownSetting (StateFixture& target)
    {
        target.setAll (1);
        // The switch has to stand between the two calls. setAll changes live values only, and
        // switching is what leaves the first set behind in slot A.
        target.compare.switchSlot (CompareState::slotB);
        target.setAll (2);
    }

    StateFixture fixture;
};
} // namespace

TEST_F (SavedState, SurvivesASaveAndRestoreInANewInstanceByteForByte)
{
    prepareKnownSetting (fixture);
    // Saving comes before the comparisons because it also copies the live values into the active
    // slot, as checked further down.
    const auto block = fixture.save();
    const auto live = fixture.compare.captureValues();

    const auto tree = parseBlock (block);
    ASSERT_TRUE (tree.isValid());
    const auto compare = tree.getChildWithName ("CORVANE_COMPARE");
    EXPECT_EQ (tree.indexOf (compare), tree.getNumChildren() - 1) << "the compare child comes last";
    EXPECT_EQ (static_cast<int> (compare.getProperty ("version")), 1);
    EXPECT_EQ (static_cast<int> (compare.getProperty ("active")), CompareState::slotB);
    // Slot A is compared with the values computed from its seed, slot B with the live values,
    // since B was active when the state was saved.
    expectValuesNear (slotFromTree (compare, "A"), valuesOf (fixture, 1), "saved slot A");
    expectValuesNear (slotFromTree (compare, "B"), live, "saved slot B");
    EXPECT_EQ (fixture.compare.getSnapshot().slots[1], live) << "saving brings the active slot up to date";

    StateFixture restored;
    restored.restore (block);
    const auto snapshot = restored.compare.getSnapshot();
    // The restored values must be exactly equal, not just near: any drift would change the bytes
    // of the second save, which the last line compares with the first.
    EXPECT_EQ (restored.compare.captureValues(), live);
    EXPECT_EQ (snapshot.slots[0], fixture.compare.getSnapshot().slots[0]);
    EXPECT_EQ (snapshot.slots[1], live);
    EXPECT_EQ (snapshot.activeSlot, CompareState::slotB);
    EXPECT_FALSE (snapshot.switching);
    EXPECT_EQ (restored.save(), block);
}

TEST_F (SavedState, TravelsThroughTheProcessorsOwnStateCalls)
{
    // Uses the processor's own calls in place of the fixture's helpers, so it fails if those calls
    // stop carrying the compare child.
    prepareKnownSetting (fixture);
    juce::MemoryBlock block;
    fixture.processor.getStateInformation (block);
    EXPECT_TRUE (parseBlock (block).getChildWithName ("CORVANE_COMPARE").isValid());

    StateFixture restored;
    restored.processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (restored.compare.getSnapshot().slots, fixture.compare.getSnapshot().slots);
    EXPECT_EQ (restored.compare.getActiveSlot(), CompareState::slotB);
}

TEST_F (SavedState, ReadsOlderAndHandMadeTreesAsFarAsTheyGo)
{
    const auto live = valuesOf (fixture, 1);
    const auto other = valuesOf (fixture, 2);
    const auto third = valuesOf (fixture, 3);
    const auto anyIndex = std::optional<std::size_t> { 0 };

    // When slot A's first value has no number, that entry keeps what the restored parameters gave
    // it, while the rest come from the stored slot.
    auto otherButFirstRestored = other;
    if (! live.empty())
        otherButFirstRestored.front() = live.front();

    // All cases restore the same live values, with other stored in A and third in B. With version
    // 1 and active 1, A becomes other and B becomes live, because the parameters win over third.
    // With active 0 it is the reverse: A is live and B is third. A different or absent version
    // drops both stored slots, and an active value that is neither 0 nor 1 counts as A.
    const struct
    {
        const char* name;
        std::optional<CompareChild> compare;
        std::vector<float> expectedA, expectedB;
        int expectedActive;
    } cases[] {
        { "a bare parameter tree", std::nullopt, live, live, CompareState::slotA },
        { "a compare child of another version", CompareChild { 2, 1, { other }, { third } }, live, live, CompareState::slotA },
        { "a compare child without a version", CompareChild { {}, 1, { other }, { third } }, live, live, CompareState::slotA },
        { "B active: the parameters win over B's stored values", CompareChild { 1, 1, { other }, { third } }, other, live, CompareState::slotB },
        { "A active: the parameters win over A's stored values", CompareChild { 1, 0, { other }, { third } }, live, third, CompareState::slotA },
        { "an active slot that is neither", CompareChild { 1, 2, { other }, { third } }, live, third, CompareState::slotA },
        { "an active slot as text", CompareChild { 1, "one", { other }, { third } }, live, third, CompareState::slotA },
        { "a value without its number keeps the restored one",
          CompareChild { 1, 1, { other, anyIndex }, { third } }, otherButFirstRestored, live, CompareState::slotB },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new target for each case, so nothing restored by an earlier case can hide a value that
        // was not read.
        StateFixture target;
        target.restore (makeTree (target, live, c.compare));

        const auto snapshot = target.compare.getSnapshot();
        // The tolerance is wider than the default because these values went to plain units and
        // back.
        expectValuesNear (target.compare.captureValues(), live, "live values", 1.0e-5f);
        expectValuesNear (snapshot.slots[0], c.expectedA, "slot A", 1.0e-5f);
        expectValuesNear (snapshot.slots[1], c.expectedB, "slot B", 1.0e-5f);
        EXPECT_EQ (snapshot.activeSlot, c.expectedActive);
    }
}

TEST_F (SavedState, ParametersATreeDoesNotNameComeBackAtTheirDefaultsAndAreSavedWhole)
{
    if (fixture.parameters().size() < 2)
        GTEST_SKIP() << "needs two parameters";

    // The first omitted parameter is at its default already, and saved so, the second is not.
    fixture.setAll (1);
    fixture.parameter (0).setValueNotifyingHost (fixture.parameter (0).getDefaultValue());
    fixture.save();

    const auto named = valuesOf (fixture, 2);
    auto tree = makeTree (fixture, named, std::nullopt);
    // Index 0 is removed twice: after the first removal the second parameter has moved down to its
    // place.
    tree.removeChild (0, nullptr);
    tree.removeChild (0, nullptr);
    fixture.restore (tree);

    auto expected = named;
    // Only the two removed entries fall back to their defaults. The others must still match the
    // tree.
    expected[0] = fixture.parameter (0).getDefaultValue();
    expected[1] = fixture.parameter (1).getDefaultValue();
    expectValuesNear (fixture.compare.captureValues(), expected, "live values", 1.0e-5f);
    expectValuesNear (fixture.compare.getSnapshot().slots[0], expected, "slot A", 1.0e-5f);

    const auto saved = fixture.compare.writeStateTree();
    // A parameter missing from the saved tree yields an invalid child, for which hasProperty is
    // false, so absence fails the test as well.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE (saved.getChildWithProperty ("id", fixture.parameters()[i].paramID).hasProperty ("value"))
            << fixture.parameters()[i].paramID << " is saved without its value";
}

