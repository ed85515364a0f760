/*
 * Checks the EQ editor's layout and its wiring to the processor. The fixture gives each test its
 * own processor and editor; widgets are found by component ID and their handlers called directly,
 * with no window. What a click or preset did is then read back from the processor's atomics, the
 * lit solo button or the band chosen in the dynamics panel. Some tests destroy the editor early to
 * check that its solo request and its spectrum tap end with it.
 */
#include "editor/EditorProbe.h"

#include "core/Preset.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
using Rect = juce::Rectangle<int>;

// The position in this list is the value expected in the processor's soloIndex, with 0 for the
// full EQ, so the order matters.
const char* const soloIds[] { "soloOFF", "soloLOW", "soloB1", "soloB2", "soloB3", "soloHIGH" };

// The editor's own children by id; a missing one ends the test.
template <typename Widget>
Widget& child (juce::Component& parent, const juce::String& id)
{
    // The cast gives null both for a missing ID and for a component of another type, so either one
    // throws.
    auto* found = dynamic_cast<Widget*> (parent.findChildWithID (id));
    if (found == nullptr)
        throw std::runtime_error ("no " + id.toStdString());
    return *found;
}

juce::TextButton& solo (juce::Component& editor, int index)
{
    return child<juce::TextButton> (editor, soloIds[index]);
}

// Returns the index of the one lit button, -1 if none is lit and -2 if several are. With buttons 2
// and 4 lit, the value goes from -1 to 2 to -2, and it stays at -2 however many more follow.
int litSolo (juce::Component& editor)
{
    int lit = -1;
    for (int i = 0; i < 6; ++i)
        if (solo (editor, i).getToggleState())
            lit = lit == -1 ? i : -2;
    return lit;
}

// Gives the preset box's item ID, which is the list index plus one because a ComboBox uses 0 for
// nothing selected. An unknown name fails the test and returns that 0.
int presetId (const juce::String& name)
{
    const auto& presets = getPresets (PluginKind::eq);
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (name == juce::String (presets[i].name.data(), presets[i].name.size()))
            return static_cast<int> (i) + 1;

    ADD_FAILURE() << "no preset " << name;
    return 0;
}

// Builds a single left click whose current and mouse-down positions are the same and whose drag
// flag is false, so it reads as a press and not as a drag.
juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, 1, false };
}

// Member order matters: the editor is built on the processor and the probe on the editor. The
// editor sits in a unique_ptr so that a test can close it early; the probe must not be used after
// that, as it was built from the destroyed editor.
class EQEditorTest : public testing::Test
{
protected:
    DynamicEQControls& panel() { return child<DynamicEQControls> (*editor, "dynamicControls"); }
    LirelEQDisplay& display() { return child<LirelEQDisplay> (*editor, "eqDisplay"); }

    LirelProcessor processor;
    std::unique_ptr<LirelEditor> editor = std::make_unique<LirelEditor> (processor);
    EditorProbe probe { *editor };
};
} // namespace

TEST_F (EQEditorTest, SixteenKnobsInTwoRowsOfEightBelowTheDynamicBandPanel)
{
    const char* const firstRow[] { "hp", "lsf", "lsg", "b1f", "b1g", "b1q", "b2f", "b2g" };
    const char* const secondRow[] { "b2q", "b3f", "b3g", "b3q", "hsf", "hsg", "lp", "out" };

    ASSERT_TRUE (probe.isComplete());
    ASSERT_EQ (probe.knobs.size(), 16u);
    EXPECT_EQ (display().getBounds(), Rect (20, 91, 1080, 239));
    EXPECT_EQ (panel().getBounds(), Rect (20, 337, 1080, 145));

    // Columns stand 135 px apart, so the last one starts at 31 + 135 * 7 = 976 and ends at 1088.
    // The second row starts 117 px lower, which leaves 24 px under the 93 px knobs.
    for (int column = 0; column < 8; ++column)
    {
        EXPECT_EQ (probe.knobs[static_cast<std::size_t> (column)]->getComponentID(), firstRow[column]);
        EXPECT_EQ (probe.knobs[static_cast<std::size_t> (column + 8)]->getComponentID(), secondRow[column]);
        EXPECT_EQ (probe.knobs[static_cast<std::size_t> (column)]->getBounds(), Rect (31 + 135 * column, 509, 112, 93));
        EXPECT_EQ (probe.knobs[static_cast<std::size_t> (column + 8)]->getBounds(), Rect (31 + 135 * column, 626, 112, 93));
    }

    // findChildWithID looks at direct children, so a null here shows that the dynamics controls
    // belong to the panel and not to the editor itself.
    for (const auto* id : { "d1on", "d2th", "d3release", "key" })
        EXPECT_EQ (editor->findChildWithID (id), nullptr) << id;
}

TEST_F (EQEditorTest, BandSoloRowIsARadioGroupThatSetsTheProcessorsRequest)
{
    // The buttons leave 4 px between them: the first ends at 868 and the next starts at 872.
    const Rect bounds[] { { 832, 727, 36, 28 }, { 872, 727, 48, 28 }, { 924, 727, 36, 28 },
                          { 964, 727, 36, 28 }, { 1004, 727, 36, 28 }, { 1044, 727, 48, 28 } };
    const char* const tooltips[] { "Return to the full EQ", "Audition low shelf range", "Audition bell band 1",
                                   "Audition bell band 2", "Audition bell band 3", "Audition high shelf range" };

    auto& caption = child<juce::Label> (*editor, "bandSolo");
    EXPECT_EQ (caption.getText(), "BAND SOLO");
    EXPECT_EQ (caption.getBounds(), Rect (765, 722, 65, 38));
    EXPECT_EQ (probe.help->getBounds(), Rect (20, 722, 745, 38));
    EXPECT_EQ (litSolo (*editor), 0);

    for (int i = 0; i < 6; ++i)
    {
        auto& button = solo (*editor, i);
        EXPECT_EQ (button.getBounds(), bounds[i]) << i;
        EXPECT_EQ (button.getTooltip(), tooltips[i]) << i;
        EXPECT_EQ (button.getTitle(), button.getButtonText()) << i;
        // The buttons do not toggle on their own, so the lit state checked below has to come from
        // the click handler.
        EXPECT_FALSE (button.getClickingTogglesState()) << i;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff168174u) << i;
    }

    solo (*editor, 3).onClick();
    EXPECT_EQ (processor.soloIndex.load(), 3);
    EXPECT_EQ (litSolo (*editor), 3);

    solo (*editor, 5).onClick();
    EXPECT_EQ (processor.soloIndex.load(), 5);
    EXPECT_EQ (litSolo (*editor), 5);

    solo (*editor, 0).onClick();
    EXPECT_EQ (processor.soloIndex.load(), 0);
    EXPECT_EQ (litSolo (*editor), 0);
}

TEST_F (EQEditorTest, ClosingTheEditorEndsBandSoloAndANewEditorShowsOff)
{
    solo (*editor, 5).onClick();
    ASSERT_EQ (processor.soloIndex.load(), 5);

    editor.reset();
    EXPECT_EQ (processor.soloIndex.load(), 0);

    // The second editor opens on the same processor, so a solo left behind would show up here.
    LirelEditor reopened { processor };
    EXPECT_EQ (litSolo (reopened), 0);
}

TEST_F (EQEditorTest, APresetThatSwitchesADynamicBandOnShowsThatBand)
{
    auto& box = *probe.presetBox;
    // Starts from the middle band, so that a move to either neighbour would be noticed.
    panel().selectBand (1);

    box.setSelectedId (presetId ("Neutral"), juce::sendNotificationSync);
    EXPECT_EQ (panel().getSelectedBand(), 1);
    // The box drops back to no selection after loading, and the text shown is then its
    // placeholder.
    EXPECT_EQ (box.getSelectedId(), 0);

    box.setSelectedId (presetId ("Vocal - Gentle Harshness"), juce::sendNotificationSync);
    EXPECT_EQ (panel().getSelectedBand(), 2);
    EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue ("d3on")->load(), 1.0f);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Load preset...");
}

TEST_F (EQEditorTest, PressingABellHandleShowsThatBellInThePanelAndAShelfHandleChangesNothing)
{
    auto& eq = display();
    auto pressHandle = [&eq] (int handle)
    {
        // The position is taken once, so press and release fall on the same point even if the
        // handle were to move.
        const auto at = eq.handlePosition (handle);
        eq.mouseDown (pressAt (eq, at));
        eq.mouseUp (pressAt (eq, at));
    };

    EXPECT_TRUE (processor.spectrumTap.active.load());

    pressHandle (3);
    EXPECT_EQ (panel().getSelectedBand(), 2);
    pressHandle (1);
    EXPECT_EQ (panel().getSelectedBand(), 0);

    // Handles 1 to 3 are the bells and show bands 0 to 2. Were the shelf handles 0 and 4 treated
    // alike, they would ask for bands -1 and 3, which selectBand clamps to 0 and 2; starting from
    // 1 makes both visible.
    panel().selectBand (1);
    pressHandle (0);
    pressHandle (4);
    EXPECT_EQ (panel().getSelectedBand(), 1);

    editor.reset();
    EXPECT_FALSE (processor.spectrumTap.active.load());
}

TEST_F (EQEditorTest, PanelKnobTextBoxesTakeTheEditorsThemeColours)
{
    auto& band = child<juce::Component> (panel(), "dynamicBand1");
    auto& knob = child<juce::Slider> (band, "d1th");

    const juce::Label* textBox = nullptr;
    // The slider creates its text box itself, as a Label among its children, so it is found by
    // type.
    for (const auto* c : knob.getChildren())
        if (const auto* label = dynamic_cast<const juce::Label*> (c))
            textBox = label;

    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->findColour (juce::Label::backgroundColourId).getARGB(), 0xff182938u);
    EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId).getARGB(), 0xff304555u);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), themePalette::themeText);
}
