/*
 * Checks the effect builds' editor against a table of expectations picked by plugin kind: its
 * knobs, the place of the effect view at three window sizes, and how a parameter change reaches
 * the screen. The first test inspects the layout and the mouse routing. The second compares
 * snapshots from before and after a change and counts repaint requests in between, which depends
 * on the counter being attached after the change and removed before the second snapshot.
 */
#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"

#include "core/BuildKind.h"

#include <gtest/gtest.h>


namespace
{
struct EffectsBuild
{
    int knobs;
    std::vector<juce::String> choiceKnobs;
    // One setting whose change moves the drawing visibly.
    juce::String changedId;
    float changedValue;
};

// Picks the expectations by the kind this binary was built as, so the same tests serve each effect
// build.
EffectsBuild thisBuild()
{
    if (buildKind == PluginKind::saturation)
        return { 6, { "mode", "autogain" }, "drive", 24.0f };
    if (buildKind == PluginKind::reverb)
        return { 8, { "type" }, "decay", 0.2f };
    if (buildKind == PluginKind::delay)
        return { 10, { "note", "mode" }, "rtime", 200.0f };
    // The kinds not matched above end here; no choice knobs means the test's loop over them does
    // nothing.
    return { 6, {}, "width", 0.0f };
}

// Counts the repaints a component asks for; it paints nothing itself, so it is taken off before a snapshot.
struct RepaintCounter final : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Returning false ends the repaint request at this component, so it is counted without going
    // on to the parent.
    bool invalidateAll() override { ++requests; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++requests; return false; }
    void releaseResources() override {}

    int requests = 0;
};

// Walks the bounds of a, so both images should have the same size; the caller takes both from the
// same local bounds.
int pixelsThatDiffer (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (EffectsEditor, ShowsItsKnobsAndTheEffectViewAcrossTheVisualRow)
{
    LirelProcessor processor;
    HostedEditor editor { processor };
    const EditorProbe probe { *editor };
    const auto build = thisBuild();

    ASSERT_TRUE (probe.isComplete());
    EXPECT_EQ (static_cast<int> (probe.knobs.size()), build.knobs);
    for (const auto& id : build.choiceKnobs)
    {
        auto* knob = dynamic_cast<juce::Slider*> (editor->findChildWithID (id));
        ASSERT_NE (knob, nullptr) << id;
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << id;
    }

    EXPECT_TRUE (probe.presetBox->isEnabled());
    EXPECT_EQ (probe.presetBox->getText(), "");
    EXPECT_EQ (probe.presetBox->getTextWhenNothingSelected(), "Load preset...");

    auto* view = probe.effectVisual;
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->isVisible());
    EXPECT_EQ (probe.dynamicsVisual, nullptr);
    EXPECT_EQ (probe.historyView, nullptr);

    struct Size { int width, height; juce::Rectangle<int> view; };
    // The view keeps 20 px free on either side, so its width is the window's less 40: 940 gives
    // 900, 760 gives 720, 1400 gives 1360. Its top stays at 91 while the height varies.
    const Size sizes[] { { 940, 620, { 20, 91, 900, 230 } }, { 760, 540, { 20, 91, 720, 193 } },
                         { 1400, 900, { 20, 91, 1360, 300 } } };
    for (const auto& size : sizes)
    {
        editor->setSize (size.width, size.height);
        EXPECT_EQ (view->getBounds(), size.view) << size.width;
    }

    // Clicks pass through the view to the editor beneath it.
    editor->setVisible (true);
    // Both start as true so that a false afterwards must have come from the view.
    bool interceptsClicks = true, childrenIntercept = true;
    view->getInterceptsMouseClicks (interceptsClicks, childrenIntercept);
    EXPECT_FALSE (interceptsClicks);
    EXPECT_FALSE (childrenIntercept);
    EXPECT_EQ (editor->getComponentAt (view->getBounds().getCentre()), editor.get());
    // A second point away from the centre, still inside the 1360 x 300 view left by the last size
    // in the loop.
    EXPECT_EQ (editor->getComponentAt (view->getBounds().getCentre() + juce::Point<int> { 200, 50 }), editor.get());
}

TEST (EffectsEditor, AParameterChangeShowsAtTheNextTimerTick)
{
    LirelProcessor processor;
    HostedEditor editor { processor };
    auto* view = EditorProbe { *editor }.effectVisual;
    ASSERT_NE (view, nullptr);
    const auto build = thisBuild();

    // One tick first, so the first snapshot shows the view as it stands after an update with
    // unchanged parameters.
    editor->timerCallback();
    const auto before = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);

    auto* parameter = processor.valueTreeState.getParameter (build.changedId);
    ASSERT_NE (parameter, nullptr);
    // The host call takes a normalised value from 0 to 1, so the plain value is converted through
    // the parameter's own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (build.changedValue));

    // The view takes ownership of the counter. Setting the cached image to null below deletes it,
    // so its count has to be read before that.
    auto* counter = new RepaintCounter();
    view->setCachedComponentImage (counter); // which asks for one repaint itself
    // Taking the count here leaves out the request made by attaching. The tick must then add
    // exactly one.
    const auto requestsBefore = counter->requests;
    editor->timerCallback();
    EXPECT_EQ (counter->requests, requestsBefore + 1);
    view->setCachedComponentImage (nullptr);

    const auto after = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    EXPECT_GT (pixelsThatDiffer (before, after), 200);
}
