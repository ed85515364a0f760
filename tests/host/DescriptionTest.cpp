/*
 * Compares what the plug-in tells a host about itself with the expected values. Most of them come
 * from the description JUCE's host holds of the module. The unique ID is worked out again here
 * from the words of the class ID, and the program names are read from the VST3 unit interface
 * through a visitor.
 */
#include "host/HostExpectations.h"
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
juce::String toString (std::string_view text)
{
    // The length is passed along because a string_view need not end in a NUL.
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

juce::uint32 fourCharacterCode (std::string_view code)
{
    juce::uint32 value = 0;

    // Each step moves the earlier characters up by eight bits, so the first of four ends in the
    // top byte: "Crvn" gives 0x4372766E.
    for (const auto character : code)
        value = (value << 8) | static_cast<unsigned char> (character);

    return value;
}

// The identifier JUCE's host derives from the component's class ID {0xABCDEF01, 0x9182FAEB, vendor, plug-in}.
int expectedUniqueId (std::string_view pluginCode)
{
    const juce::uint32 classId[] { 0xABCDEF01u, 0x9182FAEBu, fourCharacterCode ("Crvn"), fourCharacterCode (pluginCode) };
    juce::uint32 hash = 0;

    // Unsigned arithmetic wraps modulo 2^32, which the hash relies on. From 0, the first word
    // gives 0xABCDEF01 itself, and each later one is added to 31 times the value so far.
    for (const auto word : classId)
        hash = hash * 31u + word;

    return static_cast<int> (hash);
}

// JUCE's host lists programs only behind a program-change parameter, which the wrapper adds for
// two programs or more; a host that reads the VST3 unit info sees the one program.
juce::StringArray programNamesFromUnitInfo (juce::AudioPluginInstance& plugin)
{
    // The names stay empty if the plug-in isn't a VST3 client or has no unit interface, as the
    // visitor's other callbacks do nothing.
    struct Reader final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> unitInfo (client.getIComponentPtr());

            if (unitInfo == nullptr)
                return;

            for (Steinberg::int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo listInfo {};

                if (unitInfo->getProgramListInfo (list, listInfo) != Steinberg::kResultTrue)
                    continue;

                for (Steinberg::int32 program = 0; program < listInfo.programCount; ++program)
                {
                    // String128 holds UTF-16 units, so the cast below changes the pointer's type
                    // but not the text.
                    Steinberg::Vst::String128 name {};

                    if (unitInfo->getProgramName (listInfo.id, program, name) == Steinberg::kResultTrue)
                        names.add (juce::String (juce::CharPointer_UTF16 (
                            reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                }
            }
        }

        juce::StringArray names;
    };

    Reader reader;
    plugin.getExtensions (reader);
    return reader.names;
}
} // namespace

TEST (HostedModule, DescribesItselfByNameVendorVersionCategoryAndClassId)
{
    const auto& description = moduleDescription();
    const auto& info = kindInfo (moduleKind());

    EXPECT_EQ (description.name, toString (info.name));
    EXPECT_EQ (description.manufacturerName, "Corvane");
    EXPECT_EQ (description.version, "0.2.2");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (description.uniqueId, expectedUniqueId (hostExpectations (moduleKind()).pluginCode));
    EXPECT_EQ (sharedPlugin().getName(), toString (info.name));
}

TEST (HostedModule, TakesNoMidiAndOffersOneProgramNamedDefault)
{
    auto& plugin = sharedPlugin();

    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    // The whole list is compared, so a second program fails as surely as a wrong name.
    EXPECT_EQ (programNamesFromUnitInfo (plugin), juce::StringArray ("Default"));
}
