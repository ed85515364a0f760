/*
 * Drives a real processor and its editor, and compares what the editor shows and does with
 * expected values: window limits, header texts, layout at several sizes, knobs, presets and the
 * compare buttons. The same source serves each plugin kind; buildKind selects the expected
 * numbers, and tests skip themselves where a kind lacks the controls. The fixture tests reach the
 * controls through a probe: they act on a control and read the processor, or change the processor
 * and read the control.
 */
#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"

#include "core/BuildKind.h"
#include "core/CompareState.h"
#include "core/ParameterTables.h"
#include "core/Preset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using Rect = juce::Rectangle<int>;

// JUCE measures rotary angles in radians clockwise from twelve o'clock. 1.25 pi is 225 degrees,
// half past seven; 2.75 pi is 495 degrees, one full turn beyond 135, which is half past four. The
// end has to be the larger number for the knob to turn clockwise through the top.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;
const juce::Colour compareOnColour { 0xff168174u };

// The length goes along because a string_view need not end in a zero byte.
juce::String toString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// Default size first, then the limits. expectedWindow fills these fields by position, so their
// order matters.
struct WindowSize
{
    int width, height, minimumWidth, minimumHeight, maximumWidth, maximumHeight;
};

// The EQ and the meter have sizes of their own, and the remaining kinds share the last set. The
// layout tables further down hold rows for exactly these sizes, so a change here needs new rows
// there too.
WindowSize expectedWindow()
{
    if (buildKind == PluginKind::eq)
        return { 1120, 760, 900, 680, 1500, 1100 };

    if (buildKind == PluginKind::meter)
        return { 840, 360, 700, 320, 1200, 700 };

    return { 940, 620, 760, 540, 1400, 900 };
}

juce::String expectedHelpText()
{
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new kind. At run time such a kind would get the empty string at the end.
    switch (buildKind)
    {
        case PluginKind::eq:
            return "Solo auditions the selected input frequency region. It turns off when this window closes.";
        case PluginKind::meter:
            return "Loudness values are estimates. Peak reading measures digital samples.";
        case PluginKind::reverb:
        case PluginKind::delay:
            return "Double-click a dial to reset it. On a send or lane, set Mix to 100%.";
        case PluginKind::saturation:
        case PluginKind::width:
            return "Double-click a dial to reset it. Level-match before comparing.";
        case PluginKind::compressor:
        case PluginKind::gate:
        case PluginKind::deEsser:
        case PluginKind::limiter:
            return "Double-click a dial to reset it. Use the host's sidechain routing where supported.";
    }

    return {};
}

// Picks the table rows that belong to this build. Width and height must come from the same pair:
// in an EQ build 1120 x 760 matches, while 1120 x 680 does not.
bool isSizeOfThisKind (int width, int height)
{
    const auto window = expectedWindow();
    return (width == window.width && height == window.height)
        || (width == window.minimumWidth && height == window.minimumHeight)
        || (width == window.maximumWidth && height == window.maximumHeight);
}

// The current and the mouse-down position are both the knob's centre, and both times are equal, so
// the event describes a click or a wheel turn without any movement. The caller picks the time
// because the slider compares the times of successive wheel events.
juce::MouseEvent mouseEventOn (juce::Slider& knob, juce::ModifierKeys mods, int clicks, juce::Time time)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &knob, &knob, time, centre, time, clicks, false };
}

// A JUCE slider keeps its value box as a child Label. The first label found is taken; null means
// that the knob has no box.
const juce::Label* valueBoxOf (const juce::Slider& knob)
{
    for (const auto* child : knob.getChildren())
        if (const auto* label = dynamic_cast<const juce::Label*> (child))
            return label;

    return nullptr;
}

// Plain values pass through the parameter's normalised form, which may cost a few float steps.
double tolerance (const ParameterDefinition& definition)
{
    // Scaled to the range: a span of 100 allows an error of 0.001, a span of 1 only 0.00001.
    return 1e-5 * static_cast<double> (definition.maximum - definition.minimum);
}

// The parameters that get a knob: all of them, but in the EQ only up to "out"; its dynamic-band
// panel shows the bells' dynamics and the detector key.
ParameterTable knobbedParameters()
{
    const auto& table = parameterTable (buildKind);
    if (buildKind != PluginKind::eq)
        return table;

    const auto out = std::find_if (table.begin(), table.end(), [] (const auto& row) { return row.id == "out"; });
    // The end lies one past the row that was found, so "out" itself is still included. Without
    // such a row the whole table counts.
    return { table.begin(), out == table.end() ? out : out + 1 };
}

// A preset without values would leave the preset test nothing to compare. The result points into
// the array behind getPresets, and the caller relies on that when it subtracts presets.data() to
// get the index.
const Preset* firstPresetWithValues()
{
    for (const auto& preset : getPresets (buildKind))
        if (! preset.values.empty())
            return &preset;

    return nullptr;
}

// The members are built from top to bottom and destroyed in reverse: the probe looks into a
// finished editor, and the editor goes before the processor it was built on. Keep this order.
// GoogleTest makes a new fixture for each test, so changed parameters do not carry over.
class EditorTest : public testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (std::string_view id)
    {
        auto* found = processor.valueTreeState.getParameter (toString (id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // True when the module has parameters to keep in slots A and B. The compare tests skip
    // themselves when it is false.
    bool hasCompare() const { return ! processor.compareState.getParameters().empty(); }

    LirelProcessor processor;
    std::unique_ptr<LirelEditor> editor = std::make_unique<LirelEditor> (processor);
    EditorProbe probe { *editor };
};
} // namespace

// The fixture constructs its editor directly. This test goes through HostedEditor instead, and the
// processor has to report that same object as its active editor.
TEST (LirelEditorCreation, TheProcessorOpensTheSuitesEditor)
{
    LirelProcessor processor;
    HostedEditor editor { processor };

    EXPECT_NE (editor.get(), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
}

TEST_F (EditorTest, OpensAtItsFamilySizeAndResizesWithinItsLimits)
{
    const auto window = expectedWindow();
    EXPECT_EQ (editor->getWidth(), window.width);
    EXPECT_EQ (editor->getHeight(), window.height);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), window.minimumWidth);
    EXPECT_EQ (constrainer->getMinimumHeight(), window.minimumHeight);
    EXPECT_EQ (constrainer->getMaximumWidth(), window.maximumWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), window.maximumHeight);

    EXPECT_TRUE (editor->isResizable());
    EXPECT_NE (editor->resizableCorner, nullptr);

    EXPECT_TRUE (editor->isTimerRunning());
    // In milliseconds, so twenty ticks a second. A test that needs a tick calls timerCallback
    // itself and does not wait for one.
    EXPECT_EQ (editor->getTimerInterval(), 50);
}

TEST_F (EditorTest, ShowsItsTitleSubtitleAndHelpLine)
{
    ASSERT_TRUE (probe.isComplete());

    EXPECT_EQ (probe.title->getText(), processor.getName());
    // Whole-number heights are exact in a float, so plain equality is enough here.
    EXPECT_EQ (probe.title->getFont().getHeight(), 21.0f);
    EXPECT_TRUE (probe.title->getFont().isBold());
    EXPECT_EQ (probe.title->findColour (juce::Label::textColourId), themePalette::themeText);

    EXPECT_EQ (probe.subtitle->getText(), "CORVANE  /  MIXING & MASTERING");
    EXPECT_EQ (probe.subtitle->getFont().getHeight(), 10.0f);
    EXPECT_TRUE (probe.subtitle->getFont().isBold());
    EXPECT_EQ (probe.subtitle->findColour (juce::Label::textColourId), themePalette::themeAccent);

    EXPECT_EQ (probe.help->getText(), expectedHelpText());
    EXPECT_EQ (probe.help->getFont().getHeight(), 11.0f);
    EXPECT_FALSE (probe.help->getFont().isBold());
    EXPECT_EQ (probe.help->findColour (juce::Label::textColourId), themePalette::themeMuted);

    for (auto* label : { probe.title, probe.subtitle, probe.help })
        EXPECT_TRUE (label->isVisible());
}

TEST_F (EditorTest, LaysOutTheHeaderAndBottomRowAtDefaultMinimumAndMaximumSizes)
{
    struct Row
    {
        int width, height;
        Rect title, slotA, slotB, copy, presetBox;
        Rect help, reset;   // empty: the build lays out its own bottom row
    };

    // Rows come in threes, default, minimum and maximum: first the EQ, then the shared sizes, then
    // the meter. The buttons and the preset box keep their widths and move with the right edge,
    // while the title takes up the slack. At width 940 the box spans 715 to 920, at 1400 it spans
    // 1175 to 1380, both 20 short of the edge; the title is 406 narrower than the window each
    // time.
    const Row rows[] {
        { 1120, 760, { 20, 25, 714, 40 }, { 746, 30, 34, 30 }, { 784, 30, 34, 30 }, { 822, 30, 61, 30 }, { 895, 30, 205, 30 }, {}, {} },
        { 900, 680, { 20, 25, 494, 40 }, { 526, 30, 34, 30 }, { 564, 30, 34, 30 }, { 602, 30, 61, 30 }, { 675, 30, 205, 30 }, {}, {} },
        { 1500, 1100, { 20, 25, 1094, 40 }, { 1126, 30, 34, 30 }, { 1164, 30, 34, 30 }, { 1202, 30, 61, 30 }, { 1275, 30, 205, 30 }, {}, {} },
        { 940, 620, { 20, 25, 534, 40 }, { 566, 30, 34, 30 }, { 604, 30, 34, 30 }, { 642, 30, 61, 30 }, { 715, 30, 205, 30 },
          { 20, 582, 730, 38 }, { 752, 587, 166, 28 } },
        { 760, 540, { 20, 25, 354, 40 }, { 386, 30, 34, 30 }, { 424, 30, 34, 30 }, { 462, 30, 61, 30 }, { 535, 30, 205, 30 },
          { 20, 502, 550, 38 }, { 572, 507, 166, 28 } },
        { 1400, 900, { 20, 25, 994, 40 }, { 1026, 30, 34, 30 }, { 1064, 30, 34, 30 }, { 1102, 30, 61, 30 }, { 1175, 30, 205, 30 },
          { 20, 862, 1190, 38 }, { 1212, 867, 166, 28 } },
        { 840, 360, { 20, 25, 434, 40 }, { 466, 30, 34, 30 }, { 504, 30, 34, 30 }, { 542, 30, 61, 30 }, { 615, 30, 205, 30 },
          { 20, 322, 630, 38 }, { 652, 327, 166, 28 } },
        { 700, 320, { 20, 25, 294, 40 }, { 326, 30, 34, 30 }, { 364, 30, 34, 30 }, { 402, 30, 61, 30 }, { 475, 30, 205, 30 },
          { 20, 282, 490, 38 }, { 512, 287, 166, 28 } },
        { 1200, 700, { 20, 25, 794, 40 }, { 826, 30, 34, 30 }, { 864, 30, 34, 30 }, { 902, 30, 61, 30 }, { 975, 30, 205, 30 },
          { 20, 662, 990, 38 }, { 1012, 667, 166, 28 } },
    };

    ASSERT_TRUE (probe.isComplete());
    int checked = 0;

    for (const auto& row : rows)
    {
        if (! isSizeOfThisKind (row.width, row.height))
            continue;

        ++checked;
        // Each size is set on the same editor, so the checks below also cover the layout after a
        // resize, not just the one made at construction.
        editor->setSize (row.width, row.height);
        const auto size = std::to_string (row.width) + " x " + std::to_string (row.height);

        // The subtitle needs no column in the table: it leaves 20 pixels free on either side, so a
        // width of 940 gives 900.
        EXPECT_EQ (probe.subtitle->getBounds(), Rect (20, 0, row.width - 40, 25)) << size;
        EXPECT_EQ (probe.title->getBounds(), row.title) << size;
        EXPECT_EQ (probe.slotA->getBounds(), row.slotA) << size;
        EXPECT_EQ (probe.slotB->getBounds(), row.slotB) << size;
        EXPECT_EQ (probe.copy->getBounds(), row.copy) << size;
        EXPECT_EQ (probe.presetBox->getBounds(), row.presetBox) << size;

        if (! row.help.isEmpty())
        {
            EXPECT_EQ (probe.help->getBounds(), row.help) << size;
            EXPECT_EQ (probe.reset->getBounds(), row.reset) << size;
        }
    }

    // A build whose sizes match no row would otherwise pass without having compared anything.
    EXPECT_EQ (checked, 3);
}

TEST_F (EditorTest, LaysOutTheKnobGridInFiveColumnsBelowTheVisualRow)
{
    if (buildKind == PluginKind::eq || buildKind == PluginKind::meter)
        GTEST_SKIP() << "the EQ and the meter arrange their middle area themselves";

    struct Row
    {
        std::size_t knobs;
        int width, height;
        Rect firstCaption, firstKnob, lastKnob;
    };

    // The columns share the width less 40, so 940 gives five columns of 180. A caption is 8
    // narrower than its column, 172, and a knob of 112 is centred in it: 20 + 90 - 56 = 54. The
    // last knob shows the wrap: with 8 knobs its index 7 falls in the second line, third column,
    // at 54 + 2 * 180 = 414. With 6 knobs it is back in the first column at 54.
    const Row rows[] {
        { 4, 940, 620, { 24, 330, 172, 20 }, { 54, 413, 112, 104 }, { 594, 413, 112, 104 } },
        { 4, 760, 540, { 24, 293, 136, 20 }, { 36, 354, 112, 104 }, { 468, 354, 112, 104 } },
        { 4, 1400, 900, { 24, 400, 264, 20 }, { 100, 588, 112, 104 }, { 916, 588, 112, 104 } },
        { 6, 940, 620, { 24, 330, 172, 20 }, { 54, 350, 112, 103 }, { 54, 477, 112, 103 } },
        { 6, 760, 540, { 24, 293, 136, 20 }, { 36, 313, 112, 81 }, { 36, 418, 112, 81 } },
        { 6, 1400, 900, { 24, 400, 264, 20 }, { 100, 472, 112, 104 }, { 100, 704, 112, 104 } },
        { 8, 940, 620, { 24, 330, 172, 20 }, { 54, 350, 112, 103 }, { 414, 477, 112, 103 } },
        { 8, 760, 540, { 24, 293, 136, 20 }, { 36, 313, 112, 81 }, { 324, 418, 112, 81 } },
        { 8, 1400, 900, { 24, 400, 264, 20 }, { 100, 472, 112, 104 }, { 644, 704, 112, 104 } },
        { 9, 940, 620, { 24, 330, 172, 20 }, { 54, 350, 112, 103 }, { 594, 477, 112, 103 } },
        { 9, 760, 540, { 24, 293, 136, 20 }, { 36, 313, 112, 81 }, { 468, 418, 112, 81 } },
        { 9, 1400, 900, { 24, 400, 264, 20 }, { 100, 472, 112, 104 }, { 916, 704, 112, 104 } },
        { 10, 940, 620, { 24, 330, 172, 20 }, { 54, 350, 112, 103 }, { 774, 477, 112, 103 } },
        { 10, 760, 540, { 24, 293, 136, 20 }, { 36, 313, 112, 81 }, { 612, 418, 112, 81 } },
        { 10, 1400, 900, { 24, 400, 264, 20 }, { 100, 472, 112, 104 }, { 1188, 704, 112, 104 } },
    };

    ASSERT_TRUE (probe.isComplete());
    // The loop calls front() and back(), which need at least one knob.
    ASSERT_FALSE (probe.knobs.empty());
    int checked = 0;

    for (const auto& row : rows)
    {
        // Modules with the same window sizes differ in their number of knobs, so both must match.
        // With 4 knobs only the first three rows apply.
        if (row.knobs != probe.knobs.size() || ! isSizeOfThisKind (row.width, row.height))
            continue;

        ++checked;
        editor->setSize (row.width, row.height);
        const auto size = std::to_string (row.width) + " x " + std::to_string (row.height);

        EXPECT_EQ (probe.captions.front()->getBounds(), row.firstCaption) << size;
        EXPECT_EQ (probe.knobs.front()->getBounds(), row.firstKnob) << size;
        EXPECT_EQ (probe.knobs.back()->getBounds(), row.lastKnob) << size;
        // The last caption is compared by width alone, to show that the columns stay equally wide.
        EXPECT_EQ (probe.captions.back()->getBounds().getWidth(), row.firstCaption.getWidth()) << size;
    }

    EXPECT_EQ (checked, 3) << "no expected grid for " << probe.knobs.size() << " knobs";
}

TEST_F (EditorTest, GivesEveryParameterACaptionedRotaryKnobInLayoutOrder)
{
    const auto table = knobbedParameters();

    ASSERT_TRUE (probe.isComplete());
    // From here on one index links three lists: table row, knob and caption. A difference in size
    // has to stop the test before the loop, or an index could run past the end of the knobs.
    ASSERT_EQ (probe.knobs.size(), table.size());

    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const auto& definition = table[i];
        auto& param = parameter (definition.id);
        auto& knob = *probe.knobs[i];
        auto& caption = *probe.captions[i];
        const auto name = toString (definition.name);
        const auto unit = toString (definition.unit);

        EXPECT_EQ (caption.getText(), name);
        EXPECT_EQ (caption.getJustificationType(), juce::Justification::centred) << definition.id;
        EXPECT_EQ (caption.getFont().getHeight(), 11.0f) << definition.id;
        EXPECT_TRUE (caption.getFont().isBold()) << definition.id;
        EXPECT_EQ (caption.findColour (juce::Label::textColourId), themePalette::themeMuted) << definition.id;

        EXPECT_EQ (knob.getName(), name);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << definition.id;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow) << definition.id;
        EXPECT_TRUE (knob.isTextBoxEditable()) << definition.id;
        EXPECT_EQ (knob.getTextBoxWidth(), 90) << definition.id;
        EXPECT_EQ (knob.getTextBoxHeight(), 23) << definition.id;
        // The suffix brings its own space: "dB" becomes " dB", while a parameter without a unit
        // gets no stray space after its number.
        EXPECT_EQ (knob.getTextValueSuffix(), unit.isEmpty() ? juce::String() : " " + unit) << definition.id;
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled()) << definition.id;
        EXPECT_NEAR (knob.getDoubleClickReturnValue(), definition.defaultValue, tolerance (definition)) << definition.id;
        EXPECT_TRUE (knob.isVisible()) << definition.id;

        const auto* textBox = valueBoxOf (knob);
        ASSERT_NE (textBox, nullptr) << definition.id;
        EXPECT_EQ (textBox->findColour (juce::Label::textColourId), themePalette::themeText) << definition.id;
        EXPECT_EQ (textBox->findColour (juce::Label::backgroundColourId).getARGB(), 0xff182938u) << definition.id;
        EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId).getARGB(), 0xff304555u) << definition.id;

        // Attached both ways: the knob moves the parameter and the parameter moves the knob.
        knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
        // sendNotificationSync runs the slider's listeners before setValue returns, so the
        // parameter has already moved. Its normalised 1 corresponds to the top of the knob's
        // range.
        EXPECT_FLOAT_EQ (param.getValue(), 1.0f) << definition.id;
        // The parameter stands at 1, so 0 is a real change. No message loop runs before the next
        // check, so the knob has to follow within this call.
        param.setValueNotifyingHost (0.0f);
        EXPECT_DOUBLE_EQ (knob.getValue(), knob.getMinimum()) << definition.id;
        EXPECT_FLOAT_EQ (static_cast<float> (knob.getMinimum()), definition.minimum) << definition.id;
        EXPECT_FLOAT_EQ (static_cast<float> (knob.getMaximum()), definition.maximum) << definition.id;
    }
}

TEST_F (EditorTest, KnobsTurnFromHalfPastSevenToHalfPastFourAndStopAtTheirEnds)
{
    ASSERT_TRUE (probe.isComplete());
    const auto start = juce::Time::getCurrentTime();
    // A JUCE slider drops a wheel event whose time equals that of the previous one. Each simulated
    // turn is therefore stamped one millisecond later than the last.
    juce::int64 tick = 0;

    auto wheel = [&] (juce::Slider& knob, float delta)
    {
        // The empty braces clear the other fields too, so the turn counts as neither reversed nor
        // inertial.
        juce::MouseWheelDetails details {};
        details.deltaY = delta;
        knob.mouseWheelMove (mouseEventOn (knob, {}, 0, start + juce::RelativeTime::milliseconds (++tick)), details);
    };

    for (auto* knob : probe.knobs)
    {
        const auto rotary = knob->getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, startAngle);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, endAngle);
        EXPECT_TRUE (rotary.stopAtEnd);

        // A knob that wrapped around would jump to the other end here.
        knob->setValue (knob->getMaximum(), juce::sendNotificationSync);
        wheel (*knob, 0.5f);
        EXPECT_DOUBLE_EQ (knob->getValue(), knob->getMaximum()) << knob->getName();

        knob->setValue (knob->getMinimum(), juce::sendNotificationSync);
        wheel (*knob, -0.5f);
        EXPECT_DOUBLE_EQ (knob->getValue(), knob->getMinimum()) << knob->getName();

        // Shows that wheel events do reach the knob. Without this step, the two checks above would
        // also pass for a knob that ignores the wheel.
        wheel (*knob, 0.5f);
        EXPECT_GT (knob->getValue(), knob->getMinimum()) << knob->getName();
    }
}

TEST_F (EditorTest, DoubleClickOrAltClickReturnsAKnobToItsDefault)
{
    const auto table = knobbedParameters();
    ASSERT_TRUE (probe.isComplete());
    ASSERT_EQ (probe.knobs.size(), table.size());

    const auto now = juce::Time::getCurrentTime();
    // The slider strips the mouse buttons before it compares the modifiers, so the left button can
    // be included here as in a real click.
    const juce::ModifierKeys altClick { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };

    for (std::size_t i = 0; i < table.size(); ++i)
    {
        auto& knob = *probe.knobs[i];
        auto& param = parameter (table[i].id);
        // The knob has to stand elsewhere first, or a reset would prove nothing. In a range of 0
        // to 100, a default of 50 starts from 100, but a default of 100 starts from 0.
        const auto awayFromDefault = table[i].defaultValue == table[i].maximum ? knob.getMinimum() : knob.getMaximum();

        knob.setValue (awayFromDefault, juce::sendNotificationSync);
        knob.mouseDoubleClick (mouseEventOn (knob, juce::ModifierKeys::leftButtonModifier, 2, now));
        EXPECT_NEAR (knob.getValue(), table[i].defaultValue, tolerance (table[i])) << table[i].id;
        EXPECT_FLOAT_EQ (param.getValue(), param.getDefaultValue()) << table[i].id;

        // The double-click has just put the knob on its default, so it is moved away again before
        // the second way is tried.
        knob.setValue (awayFromDefault, juce::sendNotificationSync);
        const auto event = mouseEventOn (knob, altClick, 1, now);
        // The press does the resetting; the release completes the click, so the knob is not left
        // held down.
        knob.mouseDown (event);
        knob.mouseUp (event);
        EXPECT_NEAR (knob.getValue(), table[i].defaultValue, tolerance (table[i])) << table[i].id;
        EXPECT_FLOAT_EQ (param.getValue(), param.getDefaultValue()) << table[i].id;
    }
}

TEST_F (EditorTest, PresetBoxAndCompareButtonsAreEnabledExactlyWhenThereIsSomethingToChoose)
{
    ASSERT_TRUE (probe.isComplete());
    const auto& presets = getPresets (buildKind);
    auto& box = *probe.presetBox;

    ASSERT_EQ (box.getNumItems(), static_cast<int> (presets.size()));
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        EXPECT_EQ (box.getItemText (i), toString (presets[static_cast<std::size_t> (i)].name));
        // Ids start at 1 because a ComboBox uses 0 for "nothing selected". The preset at index 0
        // therefore has id 1.
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (probe.slotA->getButtonText(), "A");
    EXPECT_EQ (probe.slotB->getButtonText(), "B");
    EXPECT_EQ (probe.copy->getButtonText(), "A > B");
    EXPECT_EQ (probe.slotA->getTooltip(), "Listen to setting A");
    EXPECT_EQ (probe.slotB->getTooltip(), "Listen to setting B");
    EXPECT_EQ (probe.copy->getTooltip(), "Copy the current setting to the other slot");

    if (buildKind == PluginKind::meter)
    {
        EXPECT_FALSE (box.isEnabled());
        EXPECT_EQ (box.getTextWhenNothingSelected(), "No presets");
        EXPECT_EQ (box.getTooltip(), "The meter has no audio settings to preset");
        EXPECT_TRUE (probe.knobs.empty());
        EXPECT_TRUE (probe.captions.empty());
    }
    else
    {
        EXPECT_TRUE (box.isEnabled());
        EXPECT_GT (box.getNumItems(), 0);
        EXPECT_EQ (box.getTextWhenNothingSelected(), "Load preset...");
        EXPECT_EQ (box.getTooltip(), "Choose a starting point; adjust it to the recording");
    }

    for (auto* button : { probe.slotA, probe.slotB, probe.copy })
    {
        // Checked against the kind and then against the compare state, so the two have to agree:
        // for the meter both are false, for the other kinds both are true.
        EXPECT_EQ (button->isEnabled(), buildKind != PluginKind::meter) << button->getButtonText();
        EXPECT_EQ (button->isEnabled(), hasCompare()) << button->getButtonText();
        EXPECT_TRUE (button->isVisible()) << button->getButtonText();
        // The lit state stands for the active slot, so a click must not flip it by itself.
        EXPECT_FALSE (button->getClickingTogglesState()) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), compareOnColour);
    }
}

// The button exists in each build but in three states: the meter shows it with a text, the EQ
// gives it empty bounds, and the remaining kinds place it but keep it hidden and without text.
TEST_F (EditorTest, ResetButtonIsShownOnlyByTheMeterAndLaidOutOutsideTheEQ)
{
    ASSERT_TRUE (probe.isComplete());
    const auto isMeter = buildKind == PluginKind::meter;

    // The EQ's bottom row holds its band-solo buttons where the others keep the reset button's place.
    EXPECT_EQ (probe.reset->isVisible(), isMeter);
    EXPECT_EQ (probe.reset->getBounds().isEmpty(), buildKind == PluginKind::eq);
    EXPECT_EQ (probe.reset->getButtonText().isEmpty(), ! isMeter);
}

TEST_F (EditorTest, ChoosingAPresetAppliesItAndReturnsTheBoxToNoSelection)
{
    const auto* preset = firstPresetWithValues();
    if (preset == nullptr)
        GTEST_SKIP() << "this module has no presets";

    ASSERT_TRUE (probe.isComplete());
    const auto& presets = getPresets (buildKind);
    // Turns the position in the array into the box's id: the preset at index 2 has id 3.
    const auto id = static_cast<int> (preset - presets.data()) + 1;

    auto expectPresetApplied = [&]
    {
        for (const auto& value : preset->values)
        {
            auto& param = parameter (value.paramID);
            // Presets store plain values while the parameter reports a normalised one, so it is
            // converted back before comparing. The margin grows with the range: a span of 100
            // accepts a difference of 0.01.
            const auto plain = param.convertFrom0to1 (param.getValue());
            EXPECT_NEAR (plain, value.value, 1e-4f * param.getNormalisableRange().getRange().getLength()) << value.paramID;
        }
    };

    probe.presetBox->setSelectedId (id, juce::sendNotificationSync);
    expectPresetApplied();
    // A ComboBox sends no change when the item already selected is set again. Only by going back
    // to 0 can the same preset be chosen twice in a row.
    EXPECT_EQ (probe.presetBox->getSelectedId(), 0);
    // The prompt for an empty selection is not part of getText, so the text is empty even though a
    // prompt is set.
    EXPECT_TRUE (probe.presetBox->getText().isEmpty());

    // Choosing the same preset again applies it again.
    auto& changed = parameter (preset->values.front().paramID);
    // Goes to the farther end, so the value moves by at least half the range: 0.8 goes to 0, 0.3
    // goes to 1.
    changed.setValueNotifyingHost (changed.getValue() > 0.5f ? 0.0f : 1.0f);
    probe.presetBox->setSelectedId (id, juce::sendNotificationSync);
    expectPresetApplied();
    EXPECT_EQ (probe.presetBox->getSelectedId(), 0);

    // The first entry is the neutral one: every parameter back at its default.
    probe.presetBox->setSelectedId (1, juce::sendNotificationSync);
    // Walks the full table and not just the parameters with a knob, so the EQ's remaining ones are
    // covered as well.
    for (const auto& definition : parameterTable (buildKind))
        EXPECT_FLOAT_EQ (parameter (definition.id).getValue(), parameter (definition.id).getDefaultValue()) << definition.id;
}

TEST_F (EditorTest, CompareButtonsMirrorTheActiveSlotAfterAClick)
{
    if (! hasCompare())
        GTEST_SKIP() << "this module has nothing to compare";

    ASSERT_TRUE (probe.isComplete());
    EXPECT_TRUE (probe.slotA->getToggleState());
    EXPECT_FALSE (probe.slotB->getToggleState());

    // Calling the handler directly skips the button's own click handling, so the toggle states
    // checked below come from what the handler does.
    probe.slotB->onClick();
    EXPECT_EQ (processor.compareState.getActiveSlot(), CompareState::slotB);
    EXPECT_FALSE (probe.slotA->getToggleState());
    EXPECT_TRUE (probe.slotB->getToggleState());
    // The caption names the source first, and the source is the active slot.
    EXPECT_EQ (probe.copy->getButtonText(), "B > A");

    probe.slotA->onClick();
    EXPECT_EQ (processor.compareState.getActiveSlot(), CompareState::slotA);
    EXPECT_TRUE (probe.slotA->getToggleState());
    EXPECT_FALSE (probe.slotB->getToggleState());
    EXPECT_EQ (probe.copy->getButtonText(), "A > B");
}

TEST_F (EditorTest, CompareButtonsFollowARestoredStateAtTheNextTimerTick)
{
    if (! hasCompare())
        GTEST_SKIP() << "this module has nothing to compare";

    ASSERT_TRUE (probe.isComplete());
    juce::MemoryBlock savedWithA;
    // Saved while A is active. The switch to B that follows makes the restore a real change of
    // slot.
    processor.getStateInformation (savedWithA);

    probe.slotB->onClick();
    ASSERT_TRUE (probe.slotB->getToggleState());

    processor.setStateInformation (savedWithA.getData(), static_cast<int> (savedWithA.getSize()));
    // Only the processor is checked at this point; the buttons are compared after the tick.
    ASSERT_EQ (processor.compareState.getActiveSlot(), CompareState::slotA);

    editor->timerCallback();
    EXPECT_TRUE (probe.slotA->getToggleState());
    EXPECT_FALSE (probe.slotB->getToggleState());
    EXPECT_EQ (probe.copy->getButtonText(), "A > B");
}

TEST_F (EditorTest, CopyButtonCopiesTheLiveSettingAndShowsItsDirection)
{
    if (! hasCompare())
        GTEST_SKIP() << "this module has nothing to compare";

    ASSERT_TRUE (probe.isComplete());
    auto* changed = processor.compareState.getParameters().front().parameter;
    // The change is made to the live parameter and not to a slot, so the copy has to pick up the
    // current value for it to arrive in slot B.
    changed->setValueNotifyingHost (changed->getValue() > 0.5f ? 0.0f : 1.0f);

    probe.copy->onClick();
    const auto snapshot = processor.compareState.getSnapshot();
    EXPECT_EQ (snapshot.slots[0], snapshot.slots[1]);
    // The front value of a slot belongs to the front compare parameter, the one changed above.
    EXPECT_FLOAT_EQ (snapshot.slots[1].front(), changed->getValue());
    // Copying fills the other slot but must not switch to it.
    EXPECT_EQ (snapshot.activeSlot, CompareState::slotA);
    EXPECT_EQ (probe.copy->getButtonText(), "A > B");

    // The handler refreshes the buttons itself, even after a switch it did not see.
    processor.compareState.switchSlot (CompareState::slotB);
    probe.copy->onClick();
    EXPECT_EQ (probe.copy->getButtonText(), "B > A");
    EXPECT_TRUE (probe.slotB->getToggleState());
}
