/*
 * Feeds damaged, foreign and extreme states to the state reader and checks what they do to a
 * module set up beforehand. Blocks that fail the checks on form must leave slots and parameters
 * exactly as they were. States that are well formed but hold unusable values or unknown
 * identifiers are accepted, and those entries end up clamped or at a default. The fixture prepares
 * a setting in which slot A, slot B and the live values can be told apart, and takes the blocks to
 * damage from a different setting.
 */
#include "StateFixture.h"

#include "core/ParameterTables.h"

#include <random>

namespace
{
// Builds the header, the text and the closing zero byte with a length that is always right, so a
// refusal of such a block is due to the text itself.
juce::MemoryBlock blockOfText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string textOf (const juce::MemoryBlock& block)
{
    // The inverse of blockOfText: 8 bytes of header and 1 closing zero are left out, so a block of
    // 109 bytes gives 100 characters. The block must hold at least those 9 bytes.
    return { static_cast<const char*> (block.getData()) + 8, block.getSize() - 9 };
}

// Compares slots, active slot and switching flag; the change counter takes no part.
bool snapshotsEqual (const CompareState::Snapshot& a, const CompareState::Snapshot& b)
{
    return a.slots == b.slots && a.activeSlot == b.activeSlot && a.switching == b.switching;
}

// The parameter identifiers of another module that shares none of this module's identifiers.
const ParameterTable& unrelatedTable()
{
    const auto& own = parameterTable (buildKind);

    // Takes the first suitable table in the order of pluginKinds. A table is passed over if it is
    // empty or has even one identifier in common with this module; if none is left, the module's
    // own table is returned.
    for (const auto& info : pluginKinds)
    {
        const auto& table = parameterTable (info.kind);
        const auto shares = std::any_of (table.begin(), table.end(), [&] (const ParameterDefinition& definition) {
            return std::any_of (own.begin(), own.end(), [&] (const ParameterDefinition& mine) { return mine.id == definition.id; });
        });

        if (info.kind != buildKind && ! table.empty() && ! shares)
            return table;
    }

    return own;
}

class HostileState : public testing::Test
{
protected:
    // The hostile blocks derive from a real state of another setting, so a block taken in by mistake shows.
    void SetUp() override
    {
        StateFixture other;
        other.setAll (5);
        realBlock = other.save();
        realText = textOf (realBlock);

        // Setting 1 goes into slot A when it is left, and setting 2 is then live in B. B's stored
        // values are not refreshed by that, which is why the live values are recorded separately
        // from the snapshot.
        fixture.setAll (1);
        fixture.compare.switchSlot (CompareState::slotB);
        fixture.setAll (2);
        before = fixture.compare.getSnapshot();
        liveBefore = fixture.compare.captureValues();
    }

    // Compared without a tolerance: after a refusal nothing should have been written, so even a
    // rounding difference counts as a change.
    void expectUnchanged (const std::string& what) const
    {
        EXPECT_TRUE (snapshotsEqual (fixture.compare.getSnapshot(), before)) << what << ": the slots moved";
        EXPECT_EQ (fixture.compare.captureValues(), liveBefore) << what << ": a parameter moved";
    }

    void restoreRaw (const void* data, std::size_t size)
    {
        readStateBlob (fixture.compare, data, static_cast<int> (size));
    }

    StateFixture fixture;
    juce::MemoryBlock realBlock;
    std::string realText;
    CompareState::Snapshot before;
    std::vector<float> liveBefore;
};
} // namespace

// Tries each length from zero up to one byte short of the whole. The longest cut lacks only the
// closing zero byte, so that byte is required too.
TEST_F (HostileState, EveryTruncationOfARealStateIsRefused)
{
    for (std::size_t size = 0; size < realBlock.getSize(); ++size)
    {
        // A block of its own, so that reading past its end cannot find the rest of the state.
        const juce::MemoryBlock cut { realBlock.getData(), size };
        restoreRaw (cut.getData(), cut.getSize());
        expectUnchanged ("cut at " + std::to_string (size));

        // Stops at the first length that fails, rather than repeating the report for the lengths
        // after it.
        if (HasFailure())
            return;
    }
}

TEST_F (HostileState, BlocksThatAreNotOneOfOurStatesChangeNothing)
{
    // Each element is closed again, so the text is well-formed XML and its depth is the only
    // reason to refuse it.
    std::string deep = "<?xml version=\"1.0\"?><PARAMETERS>";
    for (int i = 0; i < 5000; ++i)
        deep += "<PARAM>";
    for (int i = 0; i < 5000; ++i)
        deep += "</PARAM>";
    deep += "</PARAMETERS>";

    // The opposite extreme: a single flat element. The numbered names keep the attributes
    // distinct, and the loop ends once the text has reached 1048576 bytes.
    std::string manyAttributes = "<PARAMETERS";
    for (int i = 0; manyAttributes.size() < (std::size_t { 1 } << 20); ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"1\"";
    manyAttributes += "/>";

    auto wrongMagic = realBlock;
    static_cast<char*> (wrongMagic.getData())[0] = 'W';

    auto longerLength = realBlock;
    // Index 1 is the second 32-bit word, bytes 4 to 7, which holds the text length. One more makes
    // it count the closing zero as text, with no byte left to close it.
    static_cast<juce::uint32*> (longerLength.getData())[1] += 1;

    auto shorterLength = realBlock;
    static_cast<juce::uint32*> (shorterLength.getData())[1] -= 1;

    // Cuts just behind the first occurrence of the given text and wraps the rest with a matching
    // length, so the header is right and only the XML is incomplete.
    auto cutWithFixedLength = [this] (const std::string& after) {
        return blockOfText (realText.substr (0, realText.find (after) + after.size()));
    };

    const struct { const char* name; juce::MemoryBlock block; } cases[] {
        { "an empty block", {} },
        { "another magic", wrongMagic },
        { "a length one longer than the text", longerLength },
        { "a length one shorter than the text", shorterLength },
        { "text cut after the root's name", cutWithFixedLength ("<PARAMETERS") },
        { "text cut after slot A", cutWithFixedLength ("</A>") },
        { "a foreign root", blockOfText ("<FOREIGN><PARAM id=\"x\" value=\"1\"/></FOREIGN>") },
        { "five thousand levels of nesting", blockOfText (deep) },
        { "a megabyte of attributes", blockOfText (manyAttributes) },
    };

    for (const auto& c : cases)
    {
        restoreRaw (c.block.getData(), c.block.getSize());
        expectUnchanged (c.name);
    }

    // The generator is used directly, without a distribution. The standard fixes its output for a
    // given seed, so the same blocks arise on each platform.
    std::mt19937 random { 20240611 };
    for (int round = 0; round < 300; ++round)
    {
        std::vector<char> bytes (random() % 600);
        for (auto& b : bytes)
            b = static_cast<char> (random());

        // Half of them start like a real block, so the length and text checks see them too.
        if (round % 2 == 0 && bytes.size() >= 8)
        {
            std::memcpy (bytes.data(), "VC2!", 4);
            // Gives the exact length or one or two more: a block of 100 bytes gets 91, 92 or 93,
            // and 91 is the one that fits. With only 8 bytes the unsigned subtraction wraps, so
            // the length becomes 4294967295, 0 or 1.
            const auto length = static_cast<juce::uint32> (bytes.size() - 9 + random() % 3);
            std::memcpy (bytes.data() + 4, &length, 4);
        }

        restoreRaw (bytes.data(), bytes.size());
        expectUnchanged ("random block " + std::to_string (round));
    }
}

// Sends one well-formed state whose numbers are not usable, in the parameters' own units under
// "PARAM" and normalised in slot A. Slot B is present but empty.
TEST_F (HostileState, ValuesThatAreNoNumbersNeverReachTheParameters)
{
    if (fixture.parameters().size() < 4)
        GTEST_SKIP() << "needs four parameters";

    const auto id = [this] (std::size_t i) { return fixture.parameters()[i].paramID; };
    const auto text = "<PARAMETERS>"
                      "<PARAM id=\"" + id (0) + "\" value=\"nan\"/>"
                      "<PARAM id=\"" + id (1) + "\" value=\"-inf\"/>"
                      "<PARAM id=\"" + id (2) + "\" value=\"1e30\"/>"
                      "<PARAM id=\"" + id (3) + "\" value=\"abc\"/>"
                      "<FOREIGN id=\"" + id (1) + "\" value=\"nan\"/>"
                      "<CORVANE_COMPARE version=\"1\" active=\"1\"><A>"
                      "<VALUE id=\"" + id (0) + "\" normalised=\"nan\"/>"
                      "<VALUE id=\"" + id (1) + "\" normalised=\"inf\"/>"
                      "<VALUE id=\"" + id (2) + "\" normalised=\"-7\"/>"
                      "<VALUE id=\"" + id (3) + "\" normalised=\"abc\"/>"
                      "</A><B/></CORVANE_COMPARE></PARAMETERS>";

    fixture.restore (blockOfText (text.toStdString()));
    expectEverythingFinite (fixture);

    const auto live = fixture.compare.captureValues();
    const auto defaults = fixture.defaults();
    EXPECT_FLOAT_EQ (live[0], defaults[0]) << "a NaN leaves the parameter at its default";
    EXPECT_FLOAT_EQ (live[1], defaults[1]) << "so does an infinity, and a foreign child naming the parameter";
    EXPECT_FLOAT_EQ (live[2], 1.0f) << "a huge number is clamped";
    // Zero here is in the parameter's own units and must be converted; in slot A the same text
    // reads as a normalised zero, which is expected directly below.
    EXPECT_FLOAT_EQ (live[3], fixture.parameter (3).convertTo0to1 (0.0f)) << "text reads as zero";

    const auto snapshot = fixture.compare.getSnapshot();
    EXPECT_EQ (snapshot.activeSlot, CompareState::slotB);
    // B is the active slot, so it takes the restored live values although its element holds none.
    EXPECT_EQ (snapshot.slots[1], live);
    EXPECT_FLOAT_EQ (snapshot.slots[0][0], live[0]) << "a non-finite stored value keeps the restored one";
    EXPECT_FLOAT_EQ (snapshot.slots[0][1], live[1]);
    // The stored -7 is clamped to the lower end of the normalised range.
    EXPECT_FLOAT_EQ (snapshot.slots[0][2], 0.0f);
    EXPECT_FLOAT_EQ (snapshot.slots[0][3], 0.0f);
}

TEST_F (HostileState, ASiblingModulesStateRestoresThisModulesDefaults)
{
    // The root has the right name, so the tree is accepted; only its identifiers are foreign. The
    // set-up moved this module away from its defaults, so finding them afterwards shows that the
    // restore reset the parameters.
    juce::ValueTree sibling { "PARAMETERS" };
    for (const auto& definition : unrelatedTable())
        sibling.appendChild (juce::ValueTree { "PARAM", { { "id", juce::String (std::string (definition.id)) },
                                                          { "value", definition.maximum } } },
                             nullptr);

    fixture.restore (sibling);
    expectEverythingFinite (fixture);

    const auto snapshot = fixture.compare.getSnapshot();
    EXPECT_EQ (fixture.compare.captureValues(), fixture.defaults());
    EXPECT_EQ (snapshot.slots[0], fixture.defaults());
    EXPECT_EQ (snapshot.slots[1], fixture.defaults());
    // The set-up left B active. A tree without a compare element brings the module back to slot A.
    EXPECT_EQ (snapshot.activeSlot, CompareState::slotA);

    const auto resaved = fixture.compare.writeStateTree();
    EXPECT_FALSE (resaved.getChildWithProperty ("id", juce::String (std::string (unrelatedTable().front().id))).isValid())
        << "identifiers this module lacks are not kept";
}
