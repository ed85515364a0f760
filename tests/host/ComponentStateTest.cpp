/*
 * Saves and restores the component's state through its VST3 interface and compares whole blocks
 * byte for byte. The fixture takes three reference blocks from two fresh instances. Each fixture
 * test writes a real or damaged block into the target and reads the target's state back, so the
 * result shows which of the reference states it ended up in. The last test does the same with a
 * state file stored for the module.
 */
#include "host/HostedPlugin.h"
#include "host/RawVst3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// States handed straight to the component as a host reads them from a project, damaged where the
// processor's part ends and the wrapper's trailer begins.

namespace
{
// The processor's block is "VC2!", the text length, the text and a NUL; the wrapper's trailer follows.
std::size_t processorPartBytes (const juce::MemoryBlock& state)
{
    // The length is a little-endian number at offset 4, so the state must hold at least 8 bytes. A
    // text length of 100 gives 8 + 100 + 1 = 109, the offset of the trailer's first byte.
    juce::uint32 textLength = 0;
    std::memcpy (&textLength, static_cast<const char*> (state.getData()) + 4, sizeof (textLength));
    return 8 + static_cast<std::size_t> (juce::ByteOrder::swapIfBigEndian (textLength)) + 1;
}

void setBypass (juce::AudioPluginInstance& plugin, bool bypassed)
{
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    setParameterThroughHost (*bypass, bypassed ? 1.0f : 0.0f);
}

// The size field is the 8 bytes just before the identifier that ends the state, so it starts 23
// bytes from the end. The state comes by value, which leaves the caller's block whole.
juce::MemoryBlock withSizeField (juce::MemoryBlock state, std::uint64_t size)
{
    constexpr std::size_t identifierBytes = 15; // "JUCEPrivateData"
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (size));
    state.copyFrom (&littleEndian, static_cast<int> (state.getSize() - identifierBytes - sizeof (littleEndian)), sizeof (littleEndian));
    return state;
}

juce::MemoryBlock flipped (juce::MemoryBlock state, std::size_t offset)
{
    // Inverting all eight bits makes the byte differ from the original whatever its value was.
    state[offset] = static_cast<char> (state[offset] ^ 0xff);
    return state;
}

// A host's state of the module away from its defaults with its bypass off, the same with its
// bypass on, and an instance at its defaults with its bypass on to restore them into: every
// parameter, both compare slots and the bypass tell "unchanged" from "restored".
class ComponentState : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (source.valid());
        ASSERT_TRUE (target.valid());

        editAwayFromDefaults (*source.plugin);
        // Taken before the bypass goes off, so the edit has to leave it on; the closing ASSERT_NE
        // fails if the two blocks come out alike.
        editedBypassed = componentState (*source.vst3.component);
        setBypass (*source.plugin, false);
        edited = componentState (*source.vst3.component);

        setBypass (*target.plugin, true);
        untouched = componentState (*target.vst3.component);
        ASSERT_NE (edited, editedBypassed);
    }

    juce::MemoryBlock restoreIntoTarget (const juce::MemoryBlock& state)
    {
        setComponentState (*target.vst3.component, state);
        return componentState (*target.vst3.component);
    }

    FreshVst3Instance source, target;
    juce::MemoryBlock edited, editedBypassed, untouched;
};
} // namespace

TEST_F (ComponentState, RestoresARealStateByteForByteBypassIncluded)
{
    // The target starts bypassed, so the first restore has to switch the bypass off and the second
    // has to switch it on again.
    EXPECT_EQ (restoreIntoTarget (edited), edited);
    EXPECT_EQ (restoreIntoTarget (editedBypassed), editedBypassed);
}

TEST_F (ComponentState, TakesTheProcessorsPartAndKeepsTheBypassWhenTheTrailerIsDamaged)
{
    const auto trailerStart = processorPartBytes (edited);
    ASSERT_LT (trailerStart, edited.getSize());

    struct Damage
    {
        juce::String description;
        juce::MemoryBlock state;
    };

    std::vector<Damage> damages {
        { "size field 0", withSizeField (edited, 0) },
        { "size field the whole length", withSizeField (edited, edited.getSize()) },
        { "size field past the length", withSizeField (edited, edited.getSize() + 1000) },
        { "size field 2^63", withSizeField (edited, std::uint64_t { 1 } << 63) },
    };

    // The first cut, at trailerStart, keeps the whole processor part and drops the entire trailer.
    for (auto offset = trailerStart; offset < edited.getSize(); ++offset)
    {
        damages.push_back ({ "trailer byte " + juce::String (offset) + " flipped", flipped (edited, offset) });
        damages.push_back ({ "cut at " + juce::String (offset), { edited.getData(), offset } });
    }

    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.description);
        // Each case starts from the defaults with the bypass on. Ending at editedBypassed then
        // means that the parameters came from the damaged block while the bypass stayed as it was.
        setComponentState (*target.vst3.component, untouched);
        EXPECT_EQ (restoreIntoTarget (damage.state), editedBypassed);
    }
}

TEST_F (ComponentState, ChangesNothingBypassIncludedWhenTheProcessorsPartIsDamaged)
{
    std::vector<std::size_t> changedAfter;

    for (std::size_t offset = 0; offset < processorPartBytes (edited); ++offset)
    {
        // An unchanged target already equals the untouched state, so it is only reset after a flip
        // that got through.
        if (restoreIntoTarget (flipped (edited, offset)) != untouched)
        {
            changedAfter.push_back (offset);
            setComponentState (*target.vst3.component, untouched);
        }
    }

    // The message is built only when the expectation fails, so front() is not reached with an
    // empty vector.
    EXPECT_TRUE (changedAfter.empty()) << changedAfter.size() << " damaged states changed the module, the first with byte "
                                       << changedAfter.front() << " flipped";
}

TEST (ComponentStateFromEarlierBuilds, RestoresAndSavesAgainByteForByte)
{
    const auto fixture = fixtureFolder().getChildFile (juce::String (kindInfo (moduleKind()).name.data(),
                                                                     kindInfo (moduleKind()).name.size())
                                                       + ".vst3state");
    juce::MemoryBlock saved;
    ASSERT_TRUE (fixture.loadFileAsData (saved)) << fixture.getFullPathName();

    const FreshVst3Instance instance;
    ASSERT_TRUE (instance.valid());
    setComponentState (*instance.vst3.component, saved);
    // Comparing bytes also catches a change in the saved format that would still load the stored
    // state.
    EXPECT_EQ (componentState (*instance.vst3.component), saved);
}
