/*
 * Exercises the two compare slots of CompareState, alone and while something else interrupts a
 * switch. A slot's stored values are brought up to date when the slot is left or copied, so
 * between those moments the live parameters and the active slot may differ. The change counter
 * shows what took place: a completed switch adds two, a copy adds one and a refused request adds
 * nothing. MidSwitchAction makes the interruptions repeatable without threads, by acting from
 * inside a parameter's own notification.
 */
#include "StateFixture.h"

#include <functional>

namespace
{
// Runs an action once, from inside the first value change the watched parameter sends: the point
// at which a switch is moving the parameters.
class MidSwitchAction final : private juce::AudioProcessorParameter::Listener
{
public:
    // The parameter is held by reference and must outlive this object, so tests declare it after
    // the fixture that owns the parameter. Registration comes last, once the action is in place to
    // be called.
    MidSwitchAction (juce::RangedAudioParameter& parameterToWatch, std::function<void()> actionToRun)
        : watched (parameterToWatch), action (std::move (actionToRun))
    {
        watched.addListener (this);
    }

    ~MidSwitchAction() override { watched.removeListener (this); }

    // Tests assert this after the switch: if the watched parameter never moved, the action would
    // not have run and the checks that follow would prove nothing.
    bool hasRun() const { return ran; }

private:
    void parameterValueChanged (int, float) override
    {
        // The flag is set before the action runs. A restore inside the action may change the
        // watched parameter again, and that nested call must return here rather than start the
        // action a second time.
        if (std::exchange (ran, true))
            return;
        action();
    }

    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& watched;
    std::function<void()> action;
    bool ran = false;
};

class CompareSlots : public testing::Test
{
protected:
    // A skip during set-up also keeps the test body from running, so the tests can use parameter 0
    // without a check of their own.
    void SetUp() override
    {
        if (fixture.parameters().empty())
            GTEST_SKIP() << "this module has no parameters to compare";
    }

    StateFixture fixture;
};
} // namespace

// Both slots start out equal, so the switch has nothing to move and must open no gesture, yet it
// still counts its start and its end.
TEST_F (CompareSlots, StartWithTheDefaultsInBothSlotsAndSwitchToBWithoutMovingAnything)
{
    const auto defaults = fixture.defaults();
    const auto fresh = fixture.compare.getSnapshot();
    EXPECT_EQ (fresh.slots[0], defaults);
    EXPECT_EQ (fresh.slots[1], defaults);
    EXPECT_EQ (fresh.activeSlot, CompareState::slotA);
    EXPECT_FALSE (fresh.switching);
    EXPECT_EQ (fresh.changeCounter, 0u);

    const GestureCounter gestures (fixture.parameters());
    fixture.compare.switchSlot (CompareState::slotB);

    const auto switched = fixture.compare.getSnapshot();
    EXPECT_EQ (gestures.totalGestures(), 0);
    EXPECT_EQ (switched.slots[0], defaults);
    EXPECT_EQ (switched.activeSlot, CompareState::slotB);
    EXPECT_EQ (fixture.compare.getActiveSlot(), CompareState::slotB);
    EXPECT_FALSE (switched.switching);
    EXPECT_EQ (switched.changeCounter, 2u);
}

// Changes a parameter while B is active and then returns to A, which still holds the defaults.
TEST_F (CompareSlots, SwitchingBackStoresTheLeftSlotAndMovesOnlyWhatDiffers)
{
    fixture.compare.switchSlot (CompareState::slotB);
    const auto changed = fixture.otherValue (0);
    fixture.parameter (0).setValueNotifyingHost (changed);

    // Created after the direct change above, so that it counts only the gestures of the switch.
    const GestureCounter gestures (fixture.parameters());
    fixture.compare.switchSlot (CompareState::slotA);

    const auto snapshot = fixture.compare.getSnapshot();
    // Exact equality: the value is stored as it was, with no conversion on the way.
    EXPECT_EQ (snapshot.slots[1][0], changed);
    EXPECT_EQ (fixture.parameter (0).getValue(), fixture.parameter (0).getDefaultValue());
    EXPECT_EQ (gestures.gestures (0), 1);
    EXPECT_EQ (gestures.totalGestures(), 1);
    EXPECT_EQ (gestures.openGestures(), 0);
    EXPECT_EQ (snapshot.activeSlot, CompareState::slotA);
    // Two switches at two counts each; the direct parameter change in between adds none.
    EXPECT_EQ (snapshot.changeCounter, 4u);
}

// The live value is moved away from slot A's stored defaults first. A switch to A that stored or
// recalled anything would then show, either in the slot or in the live values.
TEST_F (CompareSlots, IgnoreTheActiveSlotAndSlotsThatDoNotExist)
{
    fixture.parameter (0).setValueNotifyingHost (fixture.otherValue (0));
    const auto live = fixture.compare.captureValues();

    for (const int target : { CompareState::slotA, 2, -1 })
    {
        fixture.compare.switchSlot (target);
        const auto snapshot = fixture.compare.getSnapshot();
        EXPECT_EQ (snapshot.slots[0], fixture.defaults()) << "target " << target << " stored the live values";
        EXPECT_EQ (snapshot.activeSlot, CompareState::slotA);
        EXPECT_EQ (snapshot.changeCounter, 0u);
        EXPECT_EQ (fixture.compare.captureValues(), live);
    }
}

// The copy also refreshes the active slot, which until then still held the defaults, and it leaves
// the active slot as it was.
TEST_F (CompareSlots, CopyMakesBothSlotsTheLiveSetting)
{
    fixture.parameter (0).setValueNotifyingHost (fixture.otherValue (0));
    fixture.compare.copyToOtherSlot();

    const auto snapshot = fixture.compare.getSnapshot();
    const auto live = fixture.compare.captureValues();
    EXPECT_EQ (snapshot.slots[0], live);
    EXPECT_EQ (snapshot.slots[1], live);
    EXPECT_EQ (snapshot.activeSlot, CompareState::slotA);
    EXPECT_EQ (snapshot.changeCounter, 1u);
}

// Lets a full restore take place inside the first parameter change of a switch. The restore has to
// win: the rest of the switch must not write its own target values over the restored ones.
TEST_F (CompareSlots, ARestoreDuringASwitchStopsItAndLeavesTheRestoredSetting)
{
    StateFixture source;
    source.setAll (3);
    source.compare.switchSlot (CompareState::slotB);
    source.setAll (4);
    const auto restoredBlock = source.save();
    // Taken after the save. Its slot B is what both the restored slot and the live values are
    // compared with below.
    const auto restored = source.compare.getSnapshot();

    // Slot A differs from the defaults in B everywhere, so the switch moves every parameter.
    fixture.setAll (1);

    MidSwitchAction restoreMidway (fixture.parameter (0), [&] { fixture.restore (restoredBlock); });
    fixture.compare.switchSlot (CompareState::slotB);
    ASSERT_TRUE (restoreMidway.hasRun());

    const auto after = fixture.compare.getSnapshot();
    EXPECT_FALSE (after.switching);
    EXPECT_EQ (after.activeSlot, CompareState::slotB);
    expectValuesNear (after.slots[0], restored.slots[0], "slot A");
    expectValuesNear (after.slots[1], restored.slots[1], "slot B");

    // The parameter being set when the restore began may keep either value; every later one is restored.
    auto live = fixture.compare.captureValues();
    const auto inFlight = live.front();
    EXPECT_TRUE (std::abs (inFlight - restored.slots[1].front()) < 1.0e-6f
                 || std::abs (inFlight - fixture.parameter (0).getDefaultValue()) < 1.0e-6f) << inFlight;
    // Replaced once it has been checked on its own, so that the whole list can be compared in one
    // call.
    live.front() = restored.slots[1].front();
    expectValuesNear (live, restored.slots[1], "live values");
    // A completed switch and a restore would make four; the abandoned switch never counts its end.
    EXPECT_EQ (after.changeCounter, 3u) << "the switch's start, then the restore's start and end";

    // A switching flag left set by the abandoned switch would make this call a refused one.
    fixture.compare.switchSlot (CompareState::slotA);
    EXPECT_EQ (fixture.compare.getActiveSlot(), CompareState::slotA) << "switching works again";
}

// The save runs when parameter 0 has already moved towards slot B. The saved tree must still
// describe slot A as active with its complete setting, not a mixture of the two.
TEST_F (CompareSlots, ASaveDuringASwitchKeepsTheSlotBeingLeft)
{
    fixture.setAll (1);
    const auto left = fixture.compare.captureValues();
    juce::ValueTree saved;

    MidSwitchAction saveMidway (fixture.parameter (0), [&] { saved = fixture.compare.writeStateTree(); });
    fixture.compare.switchSlot (CompareState::slotB);
    ASSERT_TRUE (saveMidway.hasRun());

    EXPECT_EQ (static_cast<int> (saved.getChildWithName ("CORVANE_COMPARE").getProperty ("active")), CompareState::slotA);
    expectValuesNear (fixture.compare.valuesFromTree (saved, true), left, "saved parameter values", 1.0e-5f);
    EXPECT_EQ (fixture.compare.getActiveSlot(), CompareState::slotB) << "the switch still completes";
}

// While a switch is moving the parameters, a copy or another switch would store a half-moved setting.
TEST_F (CompareSlots, ACopyOrASecondSwitchDuringASwitchIsRefused)
{
    // Both requests would be harmful halfway: the copy would write the mixed values into both
    // slots, and the switch would store them in the slot being left.
    const std::pair<const char*, std::function<void (CompareState&)>> interruptions[] = {
        { "copy", [] (CompareState& compare) { compare.copyToOtherSlot(); } },
        { "second switch", [] (CompareState& compare) { compare.switchSlot (CompareState::slotB); } },
    };

    for (const auto& [name, interrupt] : interruptions)
    {
        SCOPED_TRACE (name);
        // A fixture for each case, since the first one ends with B active and a further switch to
        // B would move nothing.
        StateFixture f;
        f.setAll (1);
        const auto left = f.compare.captureValues();

        MidSwitchAction midway (f.parameter (0), [&] { interrupt (f.compare); });
        f.compare.switchSlot (CompareState::slotB);
        ASSERT_TRUE (midway.hasRun());

        const auto after = f.compare.getSnapshot();
        EXPECT_EQ (after.activeSlot, CompareState::slotB);
        EXPECT_FALSE (after.switching);
        // A copy that got through would have made it three.
        EXPECT_EQ (after.changeCounter, 2u) << "only the switch's own start and end";
        expectValuesNear (after.slots[0], left, "slot A");
        expectValuesNear (after.slots[1], f.defaults(), "slot B");
        expectValuesNear (f.compare.captureValues(), f.defaults(), "live values");
    }
}
