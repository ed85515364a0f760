/*
 * Runs saving, slot switching and restoring on one processor from three threads at once, and
 * checks that no saved tree mixes two settings. A tree is consistent when its plain parameter
 * values equal the slot it names as active. Once the threads have ended, a last save must reload
 * into an identical instance.
 */
#include "StateFixture.h"

#include <atomic>
#include <thread>

namespace
{
constexpr int rounds = 3000;

// The saved "PARAM" values are the setting of the active slot the compare child names.
bool paramsMatchActiveSlot (const StateFixture& fixture, const juce::ValueTree& tree)
{
    const auto compare = tree.getChildWithName ("CORVANE_COMPARE");
    // A missing active property reads as -1, which is neither slot and so counts as inconsistent.
    const auto active = static_cast<int> (compare.getProperty ("active", -1));

    if (active != CompareState::slotA && active != CompareState::slotB)
        return false;

    // The slot number doubles as the child position, so this relies on A being saved first and B
    // second.
    const auto slot = compare.getChild (active);
    const auto& parameters = fixture.parameters();

    if (slot.getNumChildren() != static_cast<int> (parameters.size()))
        return false;

    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        const auto param = tree.getChildWithProperty ("id", parameters[i].paramID);
        const auto stored = static_cast<float> (slot.getChild (static_cast<int> (i)).getProperty ("normalised"));
        // The PARAM child holds a plain value and the slot a 0 to 1 value, so one is converted
        // before they are compared.
        const auto saved = parameters[i].parameter->convertTo0to1 (static_cast<float> (param.getProperty ("value")));

        if (! param.isValid() || std::abs (saved - stored) > 1.0e-5f)
            return false;
    }

    return true;
}

juce::MemoryBlock settingToRestore (int seedA, int seedB, int active)
{
    StateFixture source;
    source.setAll (seedA);
    // Each seed is set while its own slot is active. The last switch then decides which slot the
    // block names.
    source.compare.switchSlot (CompareState::slotB);
    source.setAll (seedB);
    source.compare.switchSlot (active);
    return source.save();
}
} // namespace

TEST (StateThreads, SavesStayConsistentWhileSlotsSwitchAndStatesRestore)
{
    StateFixture fixture;
    fixture.setAll (1);
    fixture.compare.switchSlot (CompareState::slotB);
    fixture.setAll (2);

    // Both blocks are made before the threads start, with four seeds that differ from the
    // fixture's own, so the restores bring in other settings.
    const juce::MemoryBlock restores[] { settingToRestore (3, 4, CompareState::slotA), settingToRestore (5, 6, CompareState::slotB) };

    // Each thread counts itself in and waits for zero, so the three loops overlap. The number must
    // equal the number of threads, or they would wait forever.
    std::atomic<int> waiting { 3 };
    const auto startTogether = [&waiting] {
        --waiting;
        while (waiting.load() > 0)
            std::this_thread::yield();
    };

    std::atomic<int> inconsistentSaves { 0 };

    std::thread saver ([&] {
        startTogether();
        for (int round = 0; round < rounds; ++round)
            if (! paramsMatchActiveSlot (fixture, fixture.compare.writeStateTree()))
                ++inconsistentSaves;
    });

    std::thread switcher ([&] {
        startTogether();
        for (int round = 0; round < rounds; ++round)
        {
            fixture.compare.switchSlot (round % 2);

            // The empty check guards the modulo below against division by zero. Every third round
            // also changes one live parameter, so the active slot's values move between switches.
            if (! fixture.parameters().empty() && round % 3 == 0)
            {
                const auto index = static_cast<std::size_t> (round) % fixture.parameters().size();
                fixture.parameter (index).setValueNotifyingHost (fixture.otherValue (index, round));
            }

            if (round % 7 == 0)
                fixture.compare.copyToOtherSlot();
        }
    });

    std::thread restorer ([&] {
        startTogether();
        for (int round = 0; round < rounds; ++round)
            fixture.restore (restores[round % 2]);
    });

    // All threads are joined before anything is compared, so the checks below see a state that no
    // longer changes.
    saver.join();
    switcher.join();
    restorer.join();

    EXPECT_EQ (inconsistentSaves.load(), 0);
    EXPECT_FALSE (fixture.compare.getSnapshot().switching);

    // Saving first brings the active slot up to date, without which the slot comparison could
    // differ from the reloaded instance.
    const auto finalBlock = fixture.save();
    StateFixture reloaded;
    reloaded.restore (finalBlock);
    EXPECT_EQ (reloaded.compare.captureValues(), fixture.compare.captureValues());
    EXPECT_EQ (reloaded.compare.getSnapshot().slots, fixture.compare.getSnapshot().slots);
    EXPECT_EQ (reloaded.compare.getActiveSlot(), fixture.compare.getActiveSlot());
}
