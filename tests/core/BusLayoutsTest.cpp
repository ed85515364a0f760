/*
 * Runs two bus-layout checks over one table of layouts and compares each answer with the expected
 * one. Each row is built by makeLayout and carries a separate expectation for the plain and the
 * sidechain check.
 */
#include "core/BusLayouts.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;
using Set = juce::AudioChannelSet;

// An empty list gives that side no bus at all, which differs from a disabled set: that adds a bus
// with no channels.
Layout makeLayout (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
{
    Layout layout;
    for (const auto& set : inputs)
        layout.inputBuses.add (set);
    for (const auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}

struct LayoutCase
{
    const char* description;
    Layout layout;
    bool plainAccepts;
    bool sidechainAccepts;
};
} // namespace

TEST (BusLayouts, EachCheckAcceptsExactlyTheLayoutsItShould)
{
    // The expectations differ only for the three-channel sidechain, which the plain check accepts
    // and the sidechain check refuses. Every accepted main pair is mono to mono or stereo to
    // stereo.
    const LayoutCase cases[] = {
        { "mono in, mono out", makeLayout ({ Set::mono() }, { Set::mono() }), true, true },
        { "stereo in, stereo out", makeLayout ({ Set::stereo() }, { Set::stereo() }), true, true },
        { "mono in, stereo out", makeLayout ({ Set::mono() }, { Set::stereo() }), false, false },
        { "no input, stereo out", makeLayout ({}, { Set::stereo() }), false, false },
        { "5.1 in and out", makeLayout ({ Set::create5point1() }, { Set::create5point1() }), false, false },
        { "no output", makeLayout ({ Set::stereo() }, {}), false, false },
        { "stereo main, disabled sidechain", makeLayout ({ Set::stereo(), Set::disabled() }, { Set::stereo() }), true, true },
        { "stereo main, mono sidechain", makeLayout ({ Set::stereo(), Set::mono() }, { Set::stereo() }), true, true },
        { "stereo main, stereo sidechain", makeLayout ({ Set::stereo(), Set::stereo() }, { Set::stereo() }), true, true },
        { "stereo main, three-channel sidechain", makeLayout ({ Set::stereo(), Set::createLCR() }, { Set::stereo() }), true, false },
        { "mono main, stereo sidechain", makeLayout ({ Set::mono(), Set::stereo() }, { Set::mono() }), true, true },
        { "third input bus is not examined", makeLayout ({ Set::stereo(), Set::stereo(), Set::create5point1() }, { Set::stereo() }), true, true },
    };

    for (const auto& c : cases)
    {
        // Adds the row's description to any failure message. The EXPECT macros do not stop the
        // test, so one run reports every row that disagrees.
        SCOPED_TRACE (c.description);
        EXPECT_EQ (isPlainLayoutSupported (c.layout), c.plainAccepts);
        EXPECT_EQ (isSidechainLayoutSupported (c.layout), c.sidechainAccepts);
    }
}
