/*
 * Plays mouse events into the EQ display and checks both what the parameters end up as and which
 * change gestures the host is told about. A listener on the processor counts gesture begins and
 * ends per parameter while small helpers send presses, drags, releases and double-clicks straight
 * to the display's handlers. A press picks a handle and opens its gestures, drags move the values,
 * and the release, or the display's destruction, closes them again.
 */
#include "editor/eq/EQDisplayFixture.h"
#include "plugins/eq/EQDisplayAxes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Every gesture the host hears, per parameter, and how deeply they ever nested.
class GestureLog final : public juce::AudioProcessorListener
{
public:
    // Registers itself for its whole lifetime, so it must be destroyed before the processor; the
    // tests declare it after the fixture for that reason.
    explicit GestureLog (LirelProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins[index];
        // Depth is tracked per parameter. Frequency and gain open side by side still count as 1,
        // while a second begin on the same parameter before its end gives 2.
        deepest = std::max (deepest, ++open[index]);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[index];
        --open[index];
    }

    // The lookup adds a zero entry for a parameter that had no gesture, so the answer is 0 and the
    // method cannot be const.
    int beginsOf (const char* id) { return begins[indexOf (id)]; }
    int endsOf (const char* id) { return ends[indexOf (id)]; }
    int totalBegins() const
    {
        int total = 0;
        for (const auto& [index, count] : begins)
            total += count;
        return total;
    }
    // An end without a begin leaves -1, which also fails here. With no gestures at all the result
    // is true.
    bool allClosed() const
    {
        return std::all_of (open.begin(), open.end(), [] (const auto& entry) { return entry.second == 0; });
    }

    int deepest = 0;

private:
    // Gestures arrive by parameter index, so ids are translated through the parameter, which must
    // exist.
    int indexOf (const char* id) const { return processor.valueTreeState.getParameter (id)->getParameterIndex(); }

    LirelProcessor& processor;
    std::map<int, int> begins, ends, open;
};

void press (LirelEQDisplay& display, juce::Point<float> at) { display.mouseDown (mouseEventAt (display, at)); }
void drag (LirelEQDisplay& display, juce::Point<float> at) { display.mouseDrag (mouseEventAt (display, at)); }
void release (LirelEQDisplay& display, juce::Point<float> at) { display.mouseUp (mouseEventAt (display, at)); }

// As the framework delivers a double-click: press, release, press, the double-click, release.
void doubleClick (LirelEQDisplay& display, juce::Point<float> at)
{
    press (display, at);
    release (display, at);
    // The second press already carries a click count of 2, and its gestures are still open when
    // the double-click arrives.
    display.mouseDown (mouseEventAt (display, at, 2));
    display.mouseDoubleClick (mouseEventAt (display, at, 2));
    display.mouseUp (mouseEventAt (display, at, 2));
}
} // namespace

TEST (EQDisplayMouse, APressPicksAHandleStrictlyWithinTwentyPixels)
{
    EQDisplayFixture eq;
    const auto lowShelf = eq.display->handlePosition (0);

    // Exactly 20 px away picks nothing; 19.9 px does.
    press (*eq.display, lowShelf.translated (0.0f, 20.0f));
    EXPECT_EQ (eq.display->draggedHandle(), -1);

    press (*eq.display, lowShelf.translated (0.0f, 19.9f));
    EXPECT_EQ (eq.display->draggedHandle(), 0);
    release (*eq.display, lowShelf);
    EXPECT_EQ (eq.display->draggedHandle(), -1);
}

TEST (EQDisplayMouse, ATiePicksTheLowerBellAndReportsItBeforeTheGesturesOpen)
{
    EQDisplayFixture eq;
    // Bells 1 and 2 get the same frequency and gain, so their handles lie on the same point and
    // distance cannot decide between them.
    setParameters (*eq.processor, { { "b1f", 1000.0f }, { "b2f", 1000.0f }, { "b1g", 6.0f }, { "b2g", 6.0f } });
    GestureLog log { *eq.processor };

    std::vector<int> reported;
    // Starts at -1 so that a callback that is not called fails the check for 0 below.
    int gesturesOpenWhenReported = -1;
    eq.display->onBandSelected = [&] (int bell)
    {
        reported.push_back (bell);
        gesturesOpenWhenReported = log.totalBegins();
    };

    const auto bells = eq.display->handlePosition (1);
    ASSERT_EQ (bells, eq.display->handlePosition (2));
    press (*eq.display, bells);
    EXPECT_EQ (eq.display->draggedHandle(), 1);
    // Handles run from 0, the low shelf, to 4, the high shelf, with the bells between, so handle 1
    // is reported as bell 0.
    EXPECT_EQ (reported, std::vector<int> { 0 });
    EXPECT_EQ (gesturesOpenWhenReported, 0);
    EXPECT_EQ (log.beginsOf ("b1f"), 1);
    EXPECT_EQ (log.beginsOf ("b1g"), 1);
    release (*eq.display, bells);

    // The shelves at both ends must be draggable without adding to the reported bells.
    for (const int shelf : { 0, 4 })
    {
        press (*eq.display, eq.display->handlePosition (shelf));
        EXPECT_EQ (eq.display->draggedHandle(), shelf);
        release (*eq.display, eq.display->handlePosition (shelf));
    }
    EXPECT_EQ (reported.size(), 1u) << "a shelf reports no bell";

    doubleClick (*eq.display, bells);
    // The double-click puts the gain back to 0 dB, leaves the frequency alone and does not reach
    // the bell underneath.
    EXPECT_EQ (eq.raw ("b1g"), 0.0f);
    EXPECT_EQ (eq.raw ("b1f"), 1000.0f);
    EXPECT_EQ (eq.raw ("b2g"), 6.0f);
    EXPECT_TRUE (log.allClosed());
    EXPECT_EQ (log.deepest, 1) << "a double-click inside its own press opens no second gesture";
}

TEST (EQDisplayMouse, DraggingToTheTopLeftCornerStopsAtTheParametersLimitsAndDrawsTheHandleThere)
{
    EQDisplayFixture eq;
    GestureLog log { *eq.processor };
    const auto plot = eq.display->getPlotArea();

    press (*eq.display, eq.display->handlePosition (1));
    const auto start = eq.display->handlePosition (1);
    // A drag to the starting point, then the corner twice: repeating a position must neither open
    // further gestures nor move the value past its limit.
    drag (*eq.display, start);
    drag (*eq.display, plot.getTopLeft());
    drag (*eq.display, plot.getTopLeft());
    release (*eq.display, plot.getTopLeft());

    // The corner lies beyond what the bell allows, so its values stop at 30 Hz and 18 dB. Bell 2
    // stays at its default.
    EXPECT_EQ (eq.raw ("b1f"), 30.0f);
    EXPECT_EQ (eq.raw ("b1g"), 18.0f);
    EXPECT_EQ (eq.raw ("b2f"), 1500.0f);
    EXPECT_EQ (log.beginsOf ("b1f"), 1);
    EXPECT_EQ (log.endsOf ("b1f"), 1);
    EXPECT_EQ (log.beginsOf ("b1g"), 1);
    EXPECT_EQ (log.endsOf ("b1g"), 1);

    // Read again after the drag, because the handle follows the limited values rather than the
    // pointer.
    const auto centre = eq.display->handlePosition (1);
    EXPECT_EQ (centre, juce::Point<float> (eqaxes::xForFrequency (plot, 30.0f), eqaxes::yForGain (plot, 18.0f)));

    // The 2 px ring at radius 6.5 covers the whole pixel right of 6 px from the centre.
    const auto image = paintedOver (*eq.display, juce::Colours::black);
    const auto ring = image.getPixelAt (static_cast<int> (centre.x + 6.0f), static_cast<int> (centre.y));
    const juce::Colour bellOneColour { 0xff66e1d4u };
    EXPECT_LE (std::abs (ring.getRed() - bellOneColour.getRed()) + std::abs (ring.getBlue() - bellOneColour.getBlue()), 24)
        << ring.toDisplayString (true);
}

TEST (EQDisplayMouse, GesturesCloseOncePerDragAlsoWhenTheDisplayGoesMidDragAndASecondPressOpensNone)
{
    EQDisplayFixture eq;
    GestureLog log { *eq.processor };

    const auto bellTwo = eq.display->handlePosition (2);
    press (*eq.display, bellTwo);
    drag (*eq.display, bellTwo.translated (30.0f, -10.0f));
    // Pressed while bell 2 is still held, on a handle that would otherwise be picked.
    press (*eq.display, eq.display->handlePosition (0));
    EXPECT_EQ (eq.display->draggedHandle(), 2) << "a second pointer takes nothing over";
    // No release is sent, so closing the open gestures is left to the display's destruction. The
    // log listens to the processor and goes on counting.
    eq.display.reset();

    EXPECT_EQ (log.beginsOf ("b2f"), 1);
    EXPECT_EQ (log.endsOf ("b2f"), 1);
    EXPECT_EQ (log.beginsOf ("b2g"), 1);
    EXPECT_EQ (log.endsOf ("b2g"), 1);
    EXPECT_EQ (log.beginsOf ("lsf"), 0);
    EXPECT_TRUE (log.allClosed());

    // A drag that never pressed a handle changes nothing.
    eq.display = eq.makeDisplay();
    // A display made this way has no size yet, unlike the one from the fixture's constructor.
    eq.display->setSize (1080, 239);
    drag (*eq.display, { 60.0f, 20.0f });
    EXPECT_EQ (eq.raw ("lsf"), 120.0f);
    // Still the two from bell 2's frequency and gain, so the stray drag opened none.
    EXPECT_EQ (log.totalBegins(), 2);
}
