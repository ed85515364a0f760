/*
 * Entry point of the host test program. Google Test strips its own flags first, the remaining flag
 * and value pairs are parsed, and a global environment then starts JUCE and loads one module
 * before the tests run, and takes both down afterwards. A bad command line ends the run with exit
 * code 2 before JUCE is started.
 */
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

namespace
{
struct Arguments
{
    int kind = 0;
    juce::String bundle;
    juce::String fixtures;
};

// What is left after Google Test has taken its own flags: --kind <1..10> --bundle <path to .vst3>
// [--fixtures <folder of saved states>].
bool parseArguments (int argc, char** argv, Arguments& arguments)
{
    // Steps over a flag and its value together; the bound keeps argv[i + 1] in range, so a
    // trailing flag without a value is left to the parity check below.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];

        if (flag == "--kind")
            arguments.kind = std::atoi (argv[i + 1]);
        else if (flag == "--bundle")
            arguments.bundle = juce::String::fromUTF8 (argv[i + 1]);
        else if (flag == "--fixtures")
            arguments.fixtures = juce::String::fromUTF8 (argv[i + 1]);
        else
            return false;
    }

    // argc includes the program name, so complete pairs make it odd: two pairs give 5, and a
    // dangling flag makes it 6, which is rejected.
    return argc % 2 == 1 && isKnownKind (static_cast<PluginKind> (arguments.kind)) && arguments.bundle.isNotEmpty();
}

// JUCE's message manager lives for the whole run; the module is loaded once on top of it.
class HostEnvironment final : public testing::Environment
{
public:
    explicit HostEnvironment (Arguments argumentsToUse) : arguments (std::move (argumentsToUse)) {}

    void SetUp() override
    {
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        setFixtureFolder (juce::File (arguments.fixtures));
        const auto error = loadModule (static_cast<PluginKind> (arguments.kind), juce::File (arguments.bundle));
        // A fatal failure here makes Google Test skip the tests, which need the loaded instance.
        ASSERT_TRUE (error.isEmpty()) << error;
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the plug-in has to be destroyed while JUCE's message manager
        // still exists.
        unloadModule();
        initialiser.reset();
    }

private:
    Arguments arguments;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    Arguments arguments;
    if (! parseArguments (argc, argv, arguments))
    {
        std::cerr << "usage: " << argv[0] << " [gtest flags] --kind <1..10> --bundle <path to .vst3> [--fixtures <folder>]\n";
        return 2;
    }

    // Google Test takes ownership of the environment and deletes it.
    testing::AddGlobalTestEnvironment (new HostEnvironment (std::move (arguments)));
    return RUN_ALL_TESTS();
}
