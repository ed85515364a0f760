/*
 * Saves the state of a fresh fixture, parses it back into a tree and checks that the root's single
 * child holds two empty slots.
 */
#include "processor/StateFixture.h"

TEST (MeterState, HoldsOnlyAnEmptyCompareChild)
{
    StateFixture fixture;
    const auto block = fixture.save();
    const auto xml = parseStateBlob (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);

    const auto tree = juce::ValueTree::fromXml (*xml);
    ASSERT_EQ (tree.getType().toString(), "PARAMETERS");
    ASSERT_EQ (tree.getNumChildren(), 1);

    const auto compare = tree.getChild (0);
    EXPECT_EQ (compare.getType().toString(), "CORVANE_COMPARE");
    EXPECT_EQ (static_cast<int> (compare.getProperty ("version")), 1);
    EXPECT_EQ (static_cast<int> (compare.getProperty ("active")), 0);
    ASSERT_EQ (compare.getNumChildren(), 2);
    EXPECT_EQ (compare.getChild (0).getType().toString(), "A");
    EXPECT_EQ (compare.getChild (1).getType().toString(), "B");
    // Child counts can't be negative, so a sum of 0 means that both slots are empty.
    EXPECT_EQ (compare.getChild (0).getNumChildren() + compare.getChild (1).getNumChildren(), 0);
}
