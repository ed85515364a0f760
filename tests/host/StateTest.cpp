#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace
{
constexpr float restoreTolerance = 1.0e-6f;

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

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
    juce::MemoryBlock componentState;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* element = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (element->getAllSubText());

    return componentState;
}

juce::MemoryBlock hostStateCarrying (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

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
    stream.writeInt (0x21324356);
    stream.writeInt (static_cast<int> (body.getSize()));
    stream.write (body.getData(), body.getSize());
    return stream.getMemoryBlock();
}

// Up to three parameters moved to the end of their range farthest from their default, and the
// host's bypass switched on, so that both the plug-in's tree and the wrapper's own data matter.
void editAwayFromDefaults (juce::AudioPluginInstance& plugin)
{
    const auto& parameters = plugin.getParameters();
    const auto bypassIndex = parameters.size() - 1;
    int previous = -1;

    for (const auto index : { 0, bypassIndex / 2, bypassIndex - 1 })
    {
        if (index < 0 || index >= bypassIndex || index == previous)
            continue;

        auto* parameter = parameters[index];
        setParameterThroughHost (*parameter, parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        previous = index;
    }

    setParameterThroughHost (*parameters[bypassIndex], 1.0f);
}

void expectSameValues (juce::AudioPluginInstance& plugin, const std::vector<float>& expected)
{
    const auto values = normalisedValues (plugin);
    ASSERT_EQ (values.size(), expected.size());

    for (std::size_t index = 0; index < values.size(); ++index)
        EXPECT_NEAR (values[index], expected[index], restoreTolerance)
            << plugin.getParameters()[static_cast<int> (index)]->getName (64);
}
} // namespace

TEST (HostedModule, restoresIntoAFreshInstanceWhatTheHostSaved)
{
    const auto source = createPluginInstance();
    ASSERT_NE (source, nullptr);
    editAwayFromDefaults (*source);
    const auto saved = stateOf (*source);

    const auto componentState = componentStateIn (saved);
    const auto tree = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getTagName(), "PARAMETERS");
    EXPECT_TRUE (endsWith (componentState, "JUCEPrivateData"));

    const auto restored = createPluginInstance();
    ASSERT_NE (restored, nullptr);
    restore (*restored, saved);

    expectSameValues (*restored, normalisedValues (*source));
    EXPECT_EQ (stateOf (*restored), saved);
}

TEST (HostedModule, keepsItsSettingsWhenGivenAStateItCannotRead)
{
    const auto plugin = createPluginInstance();
    ASSERT_NE (plugin, nullptr);
    editAwayFromDefaults (*plugin);
    const auto before = normalisedValues (*plugin);

    // Another instance at its defaults: had any of its state been read, the edited values would move.
    const auto untouched = createPluginInstance();
    ASSERT_NE (untouched, nullptr);
    const auto realState = componentStateIn (stateOf (*untouched));
    ASSERT_GT (realState.getSize(), 16u);

    juce::Random random (7);

    struct DamagedState
    {
        const char* description;
        juce::MemoryBlock hostState;
    };

    const DamagedState cases[] {
        { "random bytes instead of the host's state", randomBytes (random, 1024) },
        { "random bytes as the plug-in's state", hostStateCarrying (randomBytes (random, 1024)) },
        { "a binary XML header before random bytes", hostStateCarrying (binaryXmlHeaderBefore (randomBytes (random, 1024))) },
        { "the first half of a real state", hostStateCarrying ({ realState.getData(), realState.getSize() / 2 }) },
        { "the header of a real state alone", hostStateCarrying ({ realState.getData(), 8 }) },
        { "an empty plug-in state", hostStateCarrying ({}) },
        { "an empty host state", {} },
    };

    for (const auto& damaged : cases)
    {
        SCOPED_TRACE (damaged.description);
        restore (*plugin, damaged.hostState);
        expectSameValues (*plugin, before);
    }
}
