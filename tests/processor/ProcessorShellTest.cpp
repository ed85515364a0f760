/*
 * Checks what a host can learn from a freshly built processor: its fixed answers, its buses and
 * channel layouts, and its parameters. It then sends one block through a layout wider than stereo.
 * Each test makes its own processor, so no test depends on another. The expected values come from
 * buildInfo and from the parameter table of buildKind, which lets the same tests serve whichever
 * kind of build they are compiled into.
 */
#include "core/LirelProcessor.h"
#include "core/ParameterSkew.h"
#include "core/ParameterTables.h"
#include "support/ProcessorAcceptingAnyLayout.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
// A string_view need not end in a zero byte, so its length is passed along with the pointer.
juce::String toString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace

TEST (ProcessorShell, AnswersTheHostsFixedQuestionsTheSameWayInEveryBuild)
{
    LirelProcessor processor;

    EXPECT_EQ (processor.getName(), toString (buildInfo.name));
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    // A build that reports a tail has no single expected length here, so only the others are held
    // to exactly zero.
    if (! buildReportsTail)
    {
        EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    }

    // Index 3 lies beyond the one program, and the rename is aimed at the program that does exist.
    // Both calls must be accepted and change nothing.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorShell, DeclaresTheBusesOfItsKind)
{
    LirelProcessor processor;

    // The bus counts are asserted, not just expected, because the lines below dereference the bus
    // pointers, which are null for a missing bus.
    ASSERT_EQ (processor.getBusCount (true), buildInfo.hasSidechain ? 2 : 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    if (buildInfo.hasSidechain)
    {
        const auto* sidechain = processor.getBus (true, 1);
        EXPECT_EQ (sidechain->getName(), "Sidechain");
        // The sidechain starts switched off, yet its default layout is stereo: that is the layout
        // it offers once a host enables it.
        EXPECT_FALSE (sidechain->isEnabled());
        EXPECT_EQ (sidechain->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
}

TEST (ProcessorShell, AcceptsMonoAndStereoAndTheSidechainWhereItHasOne)
{
    LirelProcessor processor;
    using Set = juce::AudioChannelSet;

    // Starts from the processor's current layout so that the number of buses is right, then gives
    // main input and output the same set. The sidechain argument has no effect in a build without
    // that bus.
    auto layoutWith = [&] (Set main, Set sidechain)
    {
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 0) = main;
        layout.getChannelSet (false, 0) = main;
        if (buildInfo.hasSidechain)
            layout.getChannelSet (true, 1) = sidechain;
        return layout;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (Set::mono(), Set::disabled())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (Set::stereo(), Set::disabled())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (Set::create5point1(), Set::disabled())));

    if (buildInfo.hasSidechain)
    {
        // Here the layout is applied and not merely asked about, because the next line needs to
        // see the sidechain bus enabled by it.
        EXPECT_TRUE (processor.setBusesLayout (layoutWith (Set::stereo(), Set::mono())));
        EXPECT_TRUE (processor.getBus (true, 1)->isEnabled());
        EXPECT_TRUE (processor.setBusesLayout (layoutWith (Set::mono(), Set::stereo())));
        EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (Set::stereo(), Set::createLCR())));
    }
}

TEST (ProcessorShell, StartsWithNoReadoutsAndOneRawValuePerParameterAtItsDefault)
{
    LirelProcessor processor;
    const auto& table = parameterTable (buildKind);

    // -200 is what a readout holds until a block has been measured. It is stored, not computed, so
    // an exact comparison is right.
    for (const auto& readout : processor.readouts)
        EXPECT_EQ (readout.load(), -200.0f);

    EXPECT_FALSE (processor.resetRequested.load());
    EXPECT_EQ (processor.readoutCountdown, 0);
    // Both sizes must match the table before the loop uses one index for the table, the raw values
    // and the host's parameter list.
    ASSERT_EQ (processor.rawParameterValues.size(), table.size());
    ASSERT_EQ (processor.getParameters().size(), static_cast<int> (table.size()));

    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const auto& definition = table[i];
        SCOPED_TRACE (std::string (definition.id));

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[static_cast<int> (i)]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), toString (definition.id));
        EXPECT_EQ (parameter->getName (100), toString (definition.name));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // This compares pointers, not numbers: the cached entry must be the very atomic that the
        // value tree state updates, or the audio code would read a value that no longer follows
        // the parameter.
        EXPECT_EQ (processor.rawParameterValues[i], processor.valueTreeState.getRawParameterValue (toString (definition.id)));
        // The framework snaps the default to the step grid, which may move it by a rounding step.
        EXPECT_FLOAT_EQ (processor.rawParameterValues[i]->load(), definition.defaultValue);

        // The range is compared exactly, unlike the default above, which is allowed a rounding
        // step.
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, definition.minimum);
        EXPECT_EQ (range.end, definition.maximum);
        EXPECT_EQ (range.interval, definition.step);
        EXPECT_EQ (range.skew, skewOf (definition));

        if (definition.isChoice())
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            ASSERT_NE (choice, nullptr);
            ASSERT_EQ (choice->choices.size(), static_cast<int> (definition.choices.size()));
            for (std::size_t c = 0; c < definition.choices.size(); ++c)
                EXPECT_EQ (choice->choices[static_cast<int> (c)], toString (definition.choices[c]));
        }
        else
        {
            EXPECT_EQ (parameter->getLabel(), toString (definition.unit));
        }
    }
}

TEST (ProcessorShell, LeavesAMainBusOfMoreThanTwoChannelsUntouched)
{
    ProcessorAcceptingAnyLayout processor;
    // The layout has to be in place before prepareToPlay. If it were refused, the test would run
    // on an ordinary layout and prove nothing, so it stops here.
    ASSERT_TRUE (processor.useThreeChannels());
    processor.prepareToPlay (48000.0, 256);

    // Sized by all input channels, so any sidechain channels are filled with noise and compared as
    // well.
    auto buffer = whiteNoise (processor.getTotalNumInputChannels(), 256, 1);

    // processBlock works in place, so the comparison needs its own copy of the samples.
    juce::AudioBuffer<float> original;
    original.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    // The readouts still hold their starting value, which shows that the block was not measured
    // either.
    for (const auto& readout : processor.readouts)
        EXPECT_EQ (readout.load(), -200.0f);
}
