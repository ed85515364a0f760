/*
 * Takes a hosted plug-in's saved state apart and puts it back together, to check what a restore
 * brings back and what it leaves alone. A saved host state holds an outer XML whose base64 text is
 * the plug-in's own block, and that block is again binary XML with a trailer behind it.
 * componentStateIn unwraps the outer layer and hostStateCarrying wraps it again, so a test can
 * edit or damage the inner block and still deliver it by the host's usual route. Outcomes are read
 * through the normalised parameter values and through a second save.
 */
#include "host/HostedPlugin.h"

#include "core/ParameterTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace
{
// Largest difference accepted between a normalised value before and after a restore.
constexpr float restoreTolerance = 1.0e-6f;

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// The size check has to come first: with a block of 10 bytes and a text of 15, the subtraction
// would wrap around and memcmp would read outside the block.
bool endsWith (const juce::MemoryBlock& block, std::string_view text)
{
    return block.getSize() >= text.size()
        && std::memcmp (static_cast<const char*> (block.getData()) + block.getSize() - text.size(), text.data(), text.size()) == 0;
}

void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// JUCE's VST3 host keeps the plug-in's own state as base64 text in the "IComponent" element of its
// binary XML "VST3PluginState"; this is the form a project file hands back.
juce::MemoryBlock componentStateIn (const juce::MemoryBlock& hostState)
{
    // Stays empty when the host state is not binary XML or has no "IComponent" child, so callers
    // see a failed unwrapping as a block of size zero.
    juce::MemoryBlock componentState;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* element = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (element->getAllSubText());

    return componentState;
}

// The inverse of componentStateIn. Both use the base64 form of juce::MemoryBlock, which puts the
// byte count before the text, so standard base64 from elsewhere would not do here.
juce::MemoryBlock hostStateCarrying (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

// The generator is passed by reference and moves on with each call, so blocks drawn one after
// another differ, while a fixed seed in the caller makes a run repeatable.
juce::MemoryBlock randomBytes (juce::Random& random, std::size_t size)
{
    juce::MemoryBlock bytes (size);

    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char> (random.nextInt (256));

    return bytes;
}

// JUCE's binary XML header ("VC2!" and a text length) in front of bytes that are not XML.
juce::MemoryBlock binaryXmlHeaderBefore (const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream stream;
    // writeInt stores the low byte first, so the bytes come out as 56 43 32 21 in hex, the
    // characters of the tag in reading order.
    stream.writeInt (0x21324356);
    stream.writeInt (static_cast<int> (body.getSize()));
    stream.write (body.getData(), body.getSize());
    return stream.getMemoryBlock();
}

// Parameters are matched by position, so both lists must come from the same kind of module. The
// size assertion leaves only this helper when it fails, which keeps the loop from indexing past
// the shorter list; the calling test goes on.
void expectSameValues (juce::AudioPluginInstance& plugin, const std::vector<float>& expected)
{
    const auto values = normalisedValues (plugin);
    ASSERT_EQ (values.size(), expected.size());

    for (std::size_t index = 0; index < values.size(); ++index)
        EXPECT_NEAR (values[index], expected[index], restoreTolerance)
            << plugin.getParameters()[static_cast<int> (index)]->getName (64);
}
} // namespace

// Checks the form of the saved block first, then the round trip between two separate instances.
TEST (HostedModule, RestoresIntoAFreshInstanceWhatTheHostSaved)
{
    const auto source = createPluginInstance();
    ASSERT_NE (source, nullptr);
    // The edit comes before the save: at its defaults a fresh instance would already match, and a
    // restore that did nothing would pass.
    editAwayFromDefaults (*source);
    const auto saved = stateOf (*source);

    const auto componentState = componentStateIn (saved);
    const auto tree = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getTagName(), "PARAMETERS");
    // The trailer lies behind the XML text, so finding it at the very end shows that the block was
    // carried whole.
    EXPECT_TRUE (endsWith (componentState, "JUCEPrivateData"));

    const auto restored = createPluginInstance();
    ASSERT_NE (restored, nullptr);
    restore (*restored, saved);

    expectSameValues (*restored, normalisedValues (*source));
    // Stricter than the comparison of values: the second save must equal the first byte for byte,
    // which also covers state that is not a parameter.
    EXPECT_EQ (stateOf (*restored), saved);
}

TEST (HostedModule, KeepsItsSettingsWhenGivenAStateItCannotRead)
{
    const auto plugin = createPluginInstance();
    ASSERT_NE (plugin, nullptr);
    editAwayFromDefaults (*plugin);
    const auto before = normalisedValues (*plugin);

    // Another instance at its defaults: had any of its state been read, the edited values would move.
    const auto untouched = createPluginInstance();
    ASSERT_NE (untouched, nullptr);
    const auto realState = componentStateIn (stateOf (*untouched));
    // With at least 17 bytes, half the block is 8 or more, so the halved case keeps the whole
    // header and the 8-byte case stays inside the block.
    ASSERT_GT (realState.getSize(), 16u);

    juce::Random random (7);

    struct DamagedState
    {
        const char* description;
        juce::MemoryBlock hostState;
    };

    // The first and last entries damage the outer host state; the others are well wrapped, so they
    // get through the host's layer and reach the plug-in itself. Braced lists are evaluated from
    // left to right, so the random blocks are the same on each run.
    const DamagedState cases[] {
        { "random bytes instead of the host's state", randomBytes (random, 1024) },
        { "random bytes as the plug-in's state", hostStateCarrying (randomBytes (random, 1024)) },
        { "a binary XML header before random bytes", hostStateCarrying (binaryXmlHeaderBefore (randomBytes (random, 1024))) },
        { "the first half of a real state", hostStateCarrying ({ realState.getData(), realState.getSize() / 2 }) },
        { "the header of a real state alone", hostStateCarrying ({ realState.getData(), 8 }) },
        { "an empty plug-in state", hostStateCarrying ({}) },
        { "an empty host state", {} },
    };

    // One instance takes all the cases in turn without being reset, so a change let in by one case
    // would also show in those after it.
    for (const auto& damaged : cases)
    {
        SCOPED_TRACE (damaged.description);
        restore (*plugin, damaged.hostState);
        expectSameValues (*plugin, before);
    }
}

namespace
{
// The plug-in's own block with its XML replaced, the wrapper's trailer kept as it was.
juce::MemoryBlock componentStateWith (const juce::MemoryBlock& componentState, const juce::XmlElement& xml)
{
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (xml, edited);

    // The block is laid out as a 4-byte tag, a 4-byte text length, the text, one zero byte and
    // then the trailer. A text of 100 bytes puts the trailer at 8 + 100 + 1 = 109. The length is
    // used as read, so the block must come from a real save.
    const auto* bytes = static_cast<const char*> (componentState.getData());
    juce::uint32 textLength = 0;
    std::memcpy (&textLength, bytes + 4, sizeof (textLength));
    const auto trailerStart = 8 + static_cast<std::size_t> (juce::ByteOrder::swapIfBigEndian (textLength)) + 1;
    // Must follow copyXmlToBinary, which replaces the contents of the block it writes to; the new
    // text may be longer or shorter than the old one.
    edited.append (bytes + trailerStart, componentState.getSize() - trailerStart);
    return edited;
}

// Gives null when the compare element, the slot or the index is absent. The element still belongs
// to the tree, so the pointer is good only as long as the tree is.
juce::XmlElement* slotValue (juce::XmlElement& tree, const char* slot, int index)
{
    if (auto* compare = tree.getChildByName ("CORVANE_COMPARE"))
        if (auto* values = compare->getChildByName (slot))
            return values->getChildElement (index);
    return nullptr;
}
} // namespace

// Edits a saved block so that the slots differ, then sends it through two instances in a row. The
// second instance receives what the first one wrote, so both the reading and the writing of the
// slots are exercised.
TEST (HostedModule, CarriesBothCompareSlotsAndTheActiveOneThroughSaveAndRestore)
{
    const auto source = createPluginInstance();
    ASSERT_NE (source, nullptr);
    const auto componentState = componentStateIn (stateOf (*source));
    auto xml = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
    ASSERT_NE (xml, nullptr);
    auto* compare = xml->getChildByName ("CORVANE_COMPARE");
    ASSERT_NE (compare, nullptr);

    if (source->getParameters().size() < 2)
    {
        // The meter: nothing to compare, and the empty slots still travel.
        EXPECT_EQ (compare->getIntAttribute ("version"), 1);
        EXPECT_EQ (compare->getNumChildElements(), 2);
        return;
    }

    // B active, with the first parameter apart in the two slots; the live "PARAM" values are B's.
    compare->setAttribute ("active", 1);
    // The slots store normalised values, while the live "value" attribute is in the parameter's
    // own units. That is why 1.0 in slot B goes with the table's maximum below.
    auto* valueA = slotValue (*xml, "A", 0);
    auto* valueB = slotValue (*xml, "B", 0);
    ASSERT_NE (valueA, nullptr);
    ASSERT_NE (valueB, nullptr);
    valueA->setAttribute ("normalised", 0.0);
    valueB->setAttribute ("normalised", 1.0);
    // Looked up by identifier, so the live element need not stand at the same position as its slot
    // entry.
    auto* liveValue = xml->getChildByAttribute ("id", valueB->getStringAttribute ("id"));
    ASSERT_NE (liveValue, nullptr);
    liveValue->setAttribute ("value", static_cast<double> (parameterTable (moduleKind()).front().maximum));

    const auto first = createPluginInstance();
    ASSERT_NE (first, nullptr);
    restore (*first, hostStateCarrying (componentStateWith (componentState, *xml)));
    EXPECT_NEAR (first->getParameters()[0]->getValue(), 1.0f, 1.0e-3f);

    const auto second = createPluginInstance();
    ASSERT_NE (second, nullptr);
    restore (*second, stateOf (*first));
    EXPECT_NEAR (second->getParameters()[0]->getValue(), 1.0f, 1.0e-3f);

    // The live values can only show slot B. Slot A is inactive, so the saved XML is where its 0.0
    // can be seen.
    const auto resaved = componentStateIn (stateOf (*second));
    auto roundTripped = juce::AudioProcessor::getXmlFromBinary (resaved.getData(), static_cast<int> (resaved.getSize()));
    ASSERT_NE (roundTripped, nullptr);
    EXPECT_EQ (roundTripped->getChildByName ("CORVANE_COMPARE")->getIntAttribute ("active"), 1);
    EXPECT_DOUBLE_EQ (slotValue (*roundTripped, "A", 0)->getDoubleAttribute ("normalised"), 0.0);
    EXPECT_DOUBLE_EQ (slotValue (*roundTripped, "B", 0)->getDoubleAttribute ("normalised"), 1.0);
}

TEST (HostedModule, RefusesHostileStatesThatJucesParserAloneWouldTakeOrCrashOn)
{
    const auto plugin = createPluginInstance();
    ASSERT_NE (plugin, nullptr);
    editAwayFromDefaults (*plugin);
    const auto before = normalisedValues (*plugin);

    const auto realState = componentStateIn (stateOf (*plugin));
    // Skips the tag and the length. The zero byte behind the XML text ends the search by strstr,
    // so it does not run on into the trailer.
    const auto* text = static_cast<const char*> (realState.getData()) + 8;
    const auto cutAfterRoot = static_cast<std::size_t> (std::strstr (text, "<PARAMETERS") - text) + std::strlen ("<PARAMETERS");

    // The elements are opened and left unclosed: 5000 times 3 characters, a text of 15000 bytes.
    juce::String deep;
    for (int level = 0; level < 5000; ++level)
        deep << "<a>";

    struct HostileState
    {
        const char* description;
        juce::MemoryBlock componentState;
    };

    // Each text gets a header with its true length, so a check of the length alone cannot turn it
    // away. The 17 counts the characters of the literal without its closing zero.
    const HostileState cases[] {
        { "cut right after the root's name", binaryXmlHeaderBefore ({ text, cutAfterRoot }) },
        { "five thousand nested elements", binaryXmlHeaderBefore ({ deep.toRawUTF8(), deep.getNumBytesAsUTF8() }) },
        { "a state that is not a parameter tree", binaryXmlHeaderBefore ({ "<FOREIGN id=\"x\"/>", 17 }) },
    };

    for (const auto& hostile : cases)
    {
        SCOPED_TRACE (hostile.description);
        restore (*plugin, hostStateCarrying (hostile.componentState));
        expectSameValues (*plugin, before);
    }
}
