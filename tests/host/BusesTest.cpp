/*
 * Checks which bus layouts the hosted plug-in declares, accepts and refuses. The tests work on one
 * shared instance, so those that change its layout release its resources first and then hold a
 * guard that puts the entry layout back when the scope ends. What is expected of the sidechain
 * follows the flag in the kind table, so the same tests fit modules with and without one.
 */
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
using ChannelSet = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layoutWith (const juce::AudioProcessor& plugin, ChannelSet input, ChannelSet output,
                                              ChannelSet sidechain = ChannelSet::disabled())
{
    // Starting from the plug-in's current layout keeps the number of buses right, since only
    // channel sets are replaced.
    auto layout = plugin.getBusesLayout();
    layout.getChannelSet (true, 0) = input;
    layout.getChannelSet (false, 0) = output;

    // With a single input bus the sidechain argument is ignored; with two, leaving it out disables
    // the second.
    if (layout.inputBuses.size() > 1)
        layout.getChannelSet (true, 1) = sidechain;

    return layout;
}

// Puts the shared instance back in its default layout whatever a test did to it.
struct LayoutRestorer
{
    explicit LayoutRestorer (juce::AudioPluginInstance& pluginToRestore)
        : plugin (pluginToRestore), original (pluginToRestore.getBusesLayout()) {}

    // A destructor can't return a result, so a refused restore is reported as a failure of the
    // running test.
    ~LayoutRestorer() { EXPECT_TRUE (plugin.setBusesLayout (original)); }

    juce::AudioPluginInstance& plugin;
    const juce::AudioProcessor::BusesLayout original;
};
} // namespace

TEST (HostedModule, DeclaresStereoInputAndOutputAndADisabledSidechainWhereItHasOne)
{
    const auto& plugin = sharedPlugin();
    const auto hasSidechain = kindInfo (moduleKind()).hasSidechain;

    // Asserted rather than expected, because the lines below dereference getBus(), which gives
    // null for an index that does not exist.
    ASSERT_EQ (plugin.getBusCount (true), hasSidechain ? 2 : 1);
    ASSERT_EQ (plugin.getBusCount (false), 1);

    for (const auto isInput : { true, false })
    {
        const auto* main = plugin.getBus (isInput, 0);
        EXPECT_EQ (main->getName(), isInput ? "Input" : "Output");
        EXPECT_EQ (main->getCurrentLayout(), ChannelSet::stereo());
        EXPECT_TRUE (main->isEnabled());
    }

    if (hasSidechain)
    {
        const auto* sidechain = plugin.getBus (true, 1);
        EXPECT_EQ (sidechain->getName(), "Sidechain");
        EXPECT_FALSE (sidechain->isEnabled());
        EXPECT_FALSE (sidechain->isEnabledByDefault());
        EXPECT_EQ (sidechain->getDefaultLayout(), ChannelSet::stereo());
    }
}

TEST (HostedModule, RunsInMonoOrStereoButNotMonoIntoStereo)
{
    auto& plugin = sharedPlugin();
    plugin.releaseResources();
    const LayoutRestorer restorer { plugin };

    for (const auto& main : { ChannelSet::mono(), ChannelSet::stereo() })
    {
        SCOPED_TRACE (main.getDescription());
        const auto layout = layoutWith (plugin, main, main);
        EXPECT_TRUE (plugin.setBusesLayout (layout));
        EXPECT_EQ (plugin.getBusesLayout(), layout);
    }

    // The loop ends on stereo in and out; a refused request must leave exactly that layout in
    // place.
    const auto before = plugin.getBusesLayout();
    EXPECT_FALSE (plugin.checkBusesLayoutSupported (layoutWith (plugin, ChannelSet::mono(), ChannelSet::stereo())));
    EXPECT_FALSE (plugin.setBusesLayout (layoutWith (plugin, ChannelSet::mono(), ChannelSet::stereo())));
    EXPECT_EQ (plugin.getBusesLayout(), before);
}

TEST (HostedModule, LetsTheHostSwitchOnAMonoOrStereoSidechainWhereItHasOne)
{
    if (! kindInfo (moduleKind()).hasSidechain)
        GTEST_SKIP() << "this module has no sidechain";

    auto& plugin = sharedPlugin();
    plugin.releaseResources();
    const LayoutRestorer restorer { plugin };

    for (const auto& sidechain : { ChannelSet::mono(), ChannelSet::stereo() })
    {
        SCOPED_TRACE (sidechain.getDescription());
        const auto layout = layoutWith (plugin, ChannelSet::stereo(), ChannelSet::stereo(), sidechain);
        EXPECT_TRUE (plugin.setBusesLayout (layout));
        EXPECT_TRUE (plugin.getBus (true, 1)->isEnabled());
        EXPECT_EQ (plugin.getChannelLayoutOfBus (true, 1), sidechain);
    }
}
