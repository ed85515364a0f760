/*
 * Checks the dynamics panel of the EQ without an editor or a window. Each fixture joins a
 * processor that carries the EQ's parameters, three published reduction values and the panel
 * itself. Tests write to a parameter, a reduction or a control, run the timer callback by hand
 * where the panel needs a tick, and read the result from the widgets or from the pixels of a
 * painted image. Leaving parameters out of the layout shows what the panel does with controls it
 * cannot bind.
 */
#include "core/ParameterTables.h"
#include "editor/Theme.h"
#include "plugins/eq/DynamicEQControls.h"
#include "support/ProcessorWithLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace
{
using Rect = juce::Rectangle<int>;

const juce::Colour meterBarColour { 0xffffb36du };
const juce::Colour meterTrackColour { 0xff263b49u };

// The EQ's parameters, less the ones named.
ParameterLayout eqLayoutWithout (const std::set<std::string>& missing)
{
    ParameterTable table;
    for (const auto& definition : parameterTable (PluginKind::eq))
        if (missing.count (std::string (definition.id)) == 0)
            table.push_back (definition);

    return createParameterLayout (table);
}

template <typename Widget>
Widget& find (juce::Component& root, const juce::String& id)
{
    if (auto* found = dynamic_cast<Widget*> (root.findChildWithID (id)))
        return *found;

    for (auto* child : root.getChildren())
        if (auto* found = dynamic_cast<Widget*> (child->findChildWithID (id)))
            return *found;

    ADD_FAILURE() << "no " << id;
    static Widget none;
    return none;
}

// The press and the current position are the same. Modifiers and click count come from the caller,
// so one helper serves both the double-click and the Alt-click.
juce::MouseEvent mouseEventOn (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, clicks, false };
}

// Holds what a panel needs. The processor and the reductions are declared before the panel,
// because it is built from them and must be destroyed first.
struct Panel
{
    explicit Panel (const std::set<std::string>& missing = {}, int width = 1080, int height = 145)
        : processor (eqLayoutWithout (missing))
    {
        // Setting the size makes the panel lay out its children, so bounds can be read as soon as
        // the fixture exists.
        panel.setSize (width, height);
    }

    // Calls the panel's own paint on a cleared image. This bypasses the child components, so the
    // buttons and knobs do not appear in it and cannot disturb pixel checks.
    juce::Image paint()
    {
        juce::Image image { juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true };
        juce::Graphics g { image };
        panel.paint (g);
        return image;
    }

    // Pixels of the meter's bar colour along the middle of the bar row.
    int barPixels()
    {
        const auto image = paint();
        const auto area = panel.getMeterArea();
        int count = 0;
        // The bar's red value is 0xff and the track's is 0x26, so a threshold of 0xd0 separates
        // them and leaves out most blended edge pixels.
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, area.getY() + 54).getRed() > 0xd0)
                ++count;
        return count;
    }

    ProcessorWithLayout processor;
    DynamicEQControls::Reductions reductions { 0.0f, 0.0f, 0.0f };
    visual::Theme theme;
    DynamicEQControls panel { processor.state, reductions };
};

// True when the given band, counted from 0, has its panel visible and its button lit and the other
// two have neither. isVisible reads the component's own flag, so no window is needed.
bool visibleOnly (juce::Component& root, int band)
{
    for (int k = 0; k < 3; ++k)
    {
        const auto id = juce::String (k + 1);
        const auto chosen = k == band;
        if (find<juce::Component> (root, "dynamicBand" + id).isVisible() != chosen
            || find<juce::TextButton> (root, "band" + id).getToggleState() != chosen)
            return false;
    }
    return true;
}
} // namespace

TEST (DynamicEQControls, LaysOutButtonsMeterAndBandPanelsAtTheDefaultAndMinimumWidths)
{
    struct Row
    {
        int width;
        Rect bandButtons[3], key, meter, bandPanel, dynamicButton, firstCaption, firstKnob;
        int columnWidth;
    };

    // Traced at 1080: the band panel is 879 px wide and gives five columns of 175. A 90 px knob
    // centred in one starts at (175 - 90) / 2 = 42, rounded down, and the caption is 6 px narrower
    // than the column. The band panel ends at 893 and the meter starts 8 px further on, at 901. At
    // 860 the same sums give columns of 137, a knob at 23 and a meter at 708.
    const Row rows[] {
        { 1080, { { 16, 34, 44, 22 }, { 64, 34, 44, 22 }, { 112, 34, 44, 22 } }, { 916, 34, 150, 22 },
          { 901, 58, 165, 80 }, { 14, 32, 879, 106 }, { 150, 2, 108, 22 }, { 3, 28, 169, 16 }, { 42, 44, 90, 62 }, 175 },
        { 860, { { 16, 34, 44, 22 }, { 64, 34, 44, 22 }, { 112, 34, 44, 22 } }, { 696, 34, 150, 22 },
          { 708, 58, 138, 80 }, { 14, 32, 686, 106 }, { 150, 2, 108, 22 }, { 3, 28, 131, 16 }, { 23, 44, 90, 62 }, 137 },
    };

    for (const auto& row : rows)
    {
        Panel fixture { {}, row.width };
        auto& panel = fixture.panel;
        SCOPED_TRACE (row.width);

        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (find<juce::TextButton> (panel, "band" + juce::String (k + 1)).getBounds(), row.bandButtons[k]);

        EXPECT_EQ (find<juce::TextButton> (panel, "key").getBounds(), row.key);
        EXPECT_EQ (panel.getMeterArea(), row.meter);

        for (int n = 1; n <= 3; ++n)
        {
            auto& band = find<juce::Component> (panel, "dynamicBand" + juce::String (n));
            EXPECT_EQ (band.getBounds(), row.bandPanel);

            const auto prefix = "d" + juce::String (n);
            EXPECT_EQ (find<juce::TextButton> (band, prefix + "on").getBounds(), row.dynamicButton);
            EXPECT_EQ (find<juce::Label> (band, prefix + "th.caption").getBounds(), row.firstCaption);
            EXPECT_EQ (find<juce::Slider> (band, prefix + "th").getBounds(), row.firstKnob);
            // Release is the fifth knob, so it sits four columns to the right of the threshold: 42
            // + 700 = 742 at the default width.
            EXPECT_EQ (find<juce::Slider> (band, prefix + "release").getBounds(),
                       row.firstKnob.translated (4 * row.columnWidth, 0));
        }
    }
}

TEST (DynamicEQControls, MeterWidthIsASixthOfTheInnerWidthBetween105And165)
{
    // A sixth of 900 is 150 and is used as it is. A sixth of 600 is 100 and is raised to 105,
    // while 1052 gives 175 and is cut to 165. With an inner width of 80 the lower limit would not
    // fit, so the meter takes all 80.
    const std::pair<int, int> innerWidthToMeter[] { { 600, 105 }, { 900, 150 }, { 1052, 165 }, { 80, 80 } };

    for (const auto& [inner, meter] : innerWidthToMeter)
    {
        // Adds the 14 px margins on both sides to get the panel's full width.
        Panel fixture { {}, inner + 28 };
        EXPECT_EQ (fixture.panel.getMeterArea().getWidth(), meter) << inner;
        EXPECT_EQ (fixture.panel.getMeterArea().getRight(), 14 + inner) << inner;
    }
}

TEST (DynamicEQControls, BandButtonsShowTheirBandAndLightOnlyItself)
{
    Panel fixture;
    auto& panel = fixture.panel;
    // getComponentAt finds nothing in a component that is not visible, and the panel has no parent
    // to show it.
    panel.setVisible (true);
    EXPECT_TRUE (visibleOnly (panel, 0));

    auto& b1 = find<juce::TextButton> (panel, "band1");
    auto& b2 = find<juce::TextButton> (panel, "band2");
    // The button does not toggle itself; its light follows the selected band, so a second click on
    // a lit button cannot turn it off.
    EXPECT_FALSE (b1.getClickingTogglesState());

    b2.onClick();
    EXPECT_EQ (panel.getSelectedBand(), 1);
    EXPECT_TRUE (visibleOnly (panel, 1));

    // Band 2's panel covers the button row, yet a click on B1 reaches B1.
    EXPECT_EQ (panel.getComponentAt (b1.getBounds().getCentre()), &b1);
    EXPECT_EQ (panel.getComponentAt (b2.getBounds().getCentre()), &b2);
    b1.onClick();
    EXPECT_TRUE (visibleOnly (panel, 0));

    // Requests outside 0 to 2 are clamped to the nearest band: 7 shows 2 and -1 shows 0.
    const std::pair<int, int> requestedToShown[] { { 7, 2 }, { -1, 0 }, { 1, 1 }, { 2, 2 }, { 0, 0 } };
    for (const auto& [requested, shown] : requestedToShown)
    {
        panel.selectBand (requested);
        EXPECT_EQ (panel.getSelectedBand(), shown) << requested;
        EXPECT_TRUE (visibleOnly (panel, shown)) << requested;
    }
}

TEST (DynamicEQControls, AutomatedKeyAndDynamicSwitchesShowInTheirTextsAndTheModeLineAtTheNextTick)
{
    Panel fixture;
    auto& panel = fixture.panel;
    auto& key = find<juce::TextButton> (panel, "key");
    auto& d2on = find<juce::TextButton> (panel, "d2on");
    const Rect modeLine { 135, 9, 932, 20 };

    EXPECT_TRUE (key.getClickingTogglesState());
    EXPECT_EQ (key.getButtonText(), "KEY: INPUT");
    EXPECT_EQ (d2on.getButtonText(), "DYNAMIC OFF");
    // A clipped image refers to the pixels of its source; the copy makes this one stand on its own
    // until the comparison.
    const auto inputModeLine = fixture.paint().getClippedImage (modeLine).createCopy();

    // Values are normalised here, so 1.0 is the on position of a switch.
    fixture.processor.state.getParameter ("key")->setValueNotifyingHost (1.0f);
    fixture.processor.state.getParameter ("d2on")->setValueNotifyingHost (1.0f);
    // Stands in for the timer, which does not fire as no message loop runs during the test.
    panel.timerCallback();

    EXPECT_TRUE (key.getToggleState());
    EXPECT_EQ (key.getButtonText(), "KEY: SIDECHAIN");
    EXPECT_EQ (d2on.getButtonText(), "DYNAMIC ON");

    const auto sidechainModeLine = fixture.paint().getClippedImage (modeLine);
    // Counts the pixels that changed along the mode line. Asking for more than 50 means that a few
    // stray pixels do not pass as a new text.
    int differing = 0;
    for (int y = 0; y < modeLine.getHeight(); ++y)
        for (int x = 0; x < modeLine.getWidth(); ++x)
            differing += inputModeLine.getPixelAt (x, y) != sidechainModeLine.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 50);

    // And a click on the switch itself reaches its parameter.
    d2on.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (fixture.processor.state.getRawParameterValue ("d2on")->load(), 0.0f);
    EXPECT_EQ (d2on.getButtonText(), "DYNAMIC OFF");
}

// Publishes reductions to the atomics as the audio side would and checks the number, its text and
// the length of the bar. Infinity has to read 0 and not 18, so values that are not finite must be
// turned away before the clamp. The text is rounded to one decimal while the value behind it is
// not: 4.56 reads as 4.6 dB.
TEST (DynamicEQControls, MeterShowsTheChosenBandsReductionClampedToEighteenDecibels)
{
    struct Case
    {
        float published, shown;
        const char* text;
    };

    const Case cases[] {
        { 4.56f, 4.56f, "4.6 dB" },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, "0.0 dB" },
        { std::numeric_limits<float>::infinity(), 0.0f, "0.0 dB" },
        { -2.0f, 0.0f, "0.0 dB" },
        { 24.0f, 18.0f, "18.0 dB" },
    };

    Panel fixture;
    auto& panel = fixture.panel;
    panel.selectBand (1);
    // The bar row is 16 px narrower than the meter, 149 px at this width. A reduction of 4.56 dB
    // then fills 149 * 4.56 / 18, about 38 px.
    const auto rowWidth = static_cast<float> (panel.getMeterArea().getWidth() - 16);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Band 0 holds a different value, so a meter that read the wrong band would show 9 dB.
        fixture.reductions[0].store (9.0f);
        fixture.reductions[1].store (c.published);

        EXPECT_FLOAT_EQ (panel.shownReductionDb(), c.shown);
        EXPECT_EQ (panel.meterValueText(), c.text);
        // The tolerance allows for partly covered pixels at the ends of the bar.
        EXPECT_NEAR (static_cast<float> (fixture.barPixels()), rowWidth * c.shown / 18.0f, 1.5f);
    }
}

TEST (DynamicEQControls, AMeterAreaBelow55By40DrawsNoMeter)
{
    // Looks for a pixel in the meter area that differs from the panel's background. The reduction
    // is set to the full 18 dB, so a meter that is drawn would have a full bar to find.
    auto meterDrawn = [] (Panel& fixture)
    {
        fixture.reductions[0].store (18.0f);
        const auto image = fixture.paint();
        const auto area = fixture.panel.getMeterArea();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != themePalette::themePanel)
                    return true;
        return false;
    };

    // 104 px leave the meter 39 px high, 105 px leave it 40; 82 px leave it 54 wide, 83 px 55.
    const struct { int width, height; bool drawn; } cases[] {
        { 1080, 104, false }, { 1080, 105, true }, { 82, 145, false }, { 83, 145, true },
    };

    for (const auto& c : cases)
    {
        Panel fixture { {}, c.width, c.height };
        const auto area = fixture.panel.getMeterArea();
        // Confirms first that the chosen sizes do fall on the expected side of the 55 x 40 limit,
        // so a changed margin is not mistaken for a changed drawing rule.
        EXPECT_EQ (area.getWidth() >= 55 && area.getHeight() >= 40, c.drawn) << c.width << " x " << c.height;
        EXPECT_EQ (meterDrawn (fixture), c.drawn) << c.width << " x " << c.height;
    }
}

// Goes through all fifteen knobs. The parameter ID is put together from the band number and the
// suffix, such as d2ratio, and the caption adds ".caption" to it, so both the names and the
// bindings are under test.
TEST (DynamicEQControls, EveryBandHasFiveCaptionedKnobsBoundToItsParametersWithUnitsAndDefaults)
{
    struct Knob
    {
        const char* caption;
        const char* suffix;
        const char* unit;
        double defaultValue;
        const char* tooltip;
    };

    const Knob knobs[] {
        { "THRESHOLD", "th", " dBFS", -24.0, "Detector threshold for this frequency band, in dBFS" },
        { "RATIO", "ratio", " :1", 2.0, "Reduction ratio after the threshold is exceeded" },
        { "RANGE", "range", " dB", 3.0, "Maximum additional dynamic attenuation in decibels" },
        { "ATTACK", "attack", " ms", 5.0, "How quickly the reduction begins" },
        { "RELEASE", "release", " ms", 100.0, "How quickly the reduction recovers" },
    };

    Panel fixture;
    auto& state = fixture.processor.state;

    for (int n = 1; n <= 3; ++n)
    {
        auto& band = find<juce::Component> (fixture.panel, "dynamicBand" + juce::String (n));
        bool self = true, children = false;
        // The band panel lets clicks on itself through but accepts those on its children. Since it
        // covers the band buttons, they could not be clicked otherwise.
        band.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << n;
        EXPECT_TRUE (children) << n;

        for (const auto& k : knobs)
        {
            const auto id = "d" + juce::String (n) + k.suffix;
            SCOPED_TRACE (id);
            auto& knob = find<juce::Slider> (band, id);
            auto& caption = find<juce::Label> (band, id + ".caption");

            EXPECT_EQ (caption.getText(), k.caption);
            EXPECT_EQ (caption.getFont().getHeight(), 10.0f);
            EXPECT_TRUE (caption.getFont().isBold());
            EXPECT_EQ (caption.findColour (juce::Label::textColourId), themePalette::themeMuted);

            EXPECT_EQ (knob.getName(), "Dynamic band " + juce::String (n) + " " + k.caption);
            EXPECT_EQ (knob.getTooltip(), k.tooltip);
            EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
            EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);
            EXPECT_EQ (knob.getTextBoxWidth(), 76);
            EXPECT_EQ (knob.getTextBoxHeight(), 21);
            EXPECT_TRUE (knob.isTextBoxEditable());
            EXPECT_EQ (knob.getTextValueSuffix(), k.unit);
            EXPECT_NEAR (knob.getDoubleClickReturnValue(), k.defaultValue, 1e-4);
            EXPECT_TRUE (knob.isEnabled());

            // Moving the knob to its end has to bring the parameter of the same ID to its
            // normalised maximum, which shows that the knob is bound to the right one.
            knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (state.getParameter (id)->getValue(), 1.0f);
        }
    }
}

TEST (DynamicEQControls, DoubleClickOrAltClickReturnsBandThreesReleaseToOneHundredMilliseconds)
{
    Panel fixture;
    fixture.panel.selectBand (2);
    // Looks up the band panel first, as the search from the outer panel would otherwise pass
    // through the other bands as well.
    auto& knob = find<juce::Slider> (find<juce::Component> (fixture.panel, "dynamicBand3"), "d3release");
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys altClick { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };
    // Refers to the live parameter value, so the later loads see each change without another
    // lookup.
    auto& release = *fixture.processor.state.getRawParameterValue ("d3release");

    // Moves well away from the default, so the return to 100 ms can be told from a knob that was
    // not touched. The same is done before the Alt-click.
    knob.setValue (1500.0, juce::sendNotificationSync);
    knob.mouseDoubleClick (mouseEventOn (knob, centre, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (release.load(), 100.0f);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "100 ms");

    knob.setValue (1500.0, juce::sendNotificationSync);
    // The same event serves as press and release, so the mouse does not move and no drag can alter
    // the value.
    const auto event = mouseEventOn (knob, centre, altClick, 1);
    knob.mouseDown (event);
    knob.mouseUp (event);
    EXPECT_FLOAT_EQ (release.load(), 100.0f);
}

TEST (DynamicEQControls, AControlWhoseParameterIsMissingIsDisabled)
{
    // Leaves out one parameter of each kind: the shared key switch, a band's dynamic switch and a
    // knob.
    Panel fixture { { "key", "d2on", "d1ratio" } };
    auto& panel = fixture.panel;
    auto& band1 = find<juce::Component> (panel, "dynamicBand1");
    auto& band2 = find<juce::Component> (panel, "dynamicBand2");

    EXPECT_FALSE (find<juce::TextButton> (panel, "key").isEnabled());
    EXPECT_EQ (find<juce::TextButton> (panel, "key").getButtonText(), "KEY: INPUT");
    EXPECT_FALSE (find<juce::TextButton> (band2, "d2on").isEnabled());
    EXPECT_FALSE (find<juce::Slider> (band1, "d1ratio").isEnabled());
    EXPECT_TRUE (find<juce::Slider> (band1, "d1ratio").isVisible());
    // The knob keeps its place but has no unit, as there is no parameter to take one from.
    EXPECT_TRUE (find<juce::Slider> (band1, "d1ratio").getTextValueSuffix().isEmpty());

    // Controls beside the missing ones must still work: a gap in band 1 affects neither its other
    // controls nor the same knob in band 2.
    EXPECT_TRUE (find<juce::TextButton> (band1, "d1on").isEnabled());
    EXPECT_TRUE (find<juce::Slider> (band1, "d1th").isEnabled());
    EXPECT_TRUE (find<juce::Slider> (band2, "d2ratio").isEnabled());
}
