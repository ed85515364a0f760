/*
 * Checks the views above the knobs in the dynamics modules: which of them exist, where they sit at
 * three window sizes, and what the curve view does with the processor's readout. The expectations
 * branch on buildKind or on whether a history view was found. The last test renders the curve view
 * twice and compares the images.
 */
#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"

#include "core/BuildKind.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Both flags start as true, so the result is true only if the view itself reports both as off, for
// its own area and for its children.
bool takesNoMouse (const juce::Component& view)
{
    bool clicks = true, childClicks = true;
    view.getInterceptsMouseClicks (clicks, childClicks);
    return ! clicks && ! childClicks;
}

// The knob grid test selects its rows by these counts, so a new count needs rows there as well.
std::size_t expectedKnobs()
{
    if (buildKind == PluginKind::limiter)
        return 4;

    return buildKind == PluginKind::deEsser ? 9 : 10;
}
} // namespace

TEST (DynamicsEditor, BuildsTheCurveViewEverywhereAndTheHistoryOnlyInTheCompressor)
{
    LirelProcessor processor;
    HostedEditor editor { processor };
    const EditorProbe probe { *editor };

    ASSERT_TRUE (probe.isComplete());
    EXPECT_EQ (probe.knobs.size(), expectedKnobs());

    ASSERT_NE (probe.dynamicsVisual, nullptr);
    EXPECT_TRUE (probe.dynamicsVisual->isVisible());
    EXPECT_TRUE (takesNoMouse (*probe.dynamicsVisual));

    if (buildKind == PluginKind::compressor)
    {
        ASSERT_NE (probe.historyView, nullptr);
        EXPECT_TRUE (probe.historyView->isVisible());
        EXPECT_TRUE (takesNoMouse (*probe.historyView));
    }
    else
    {
        EXPECT_EQ (probe.historyView, nullptr);
    }

    // The view reads this build's readout: the processor's initial -200 shows as 0 dB.
    EXPECT_EQ (probe.dynamicsVisual->liveReductionDb(), 0.0f);
    // Written straight into the processor, with no audio and no timer tick, so the view has to
    // fetch the value when it is asked.
    processor.readouts[0].store (7.5f);
    EXPECT_EQ (probe.dynamicsVisual->liveReductionDb(), 7.5f);
    EXPECT_EQ (probe.dynamicsVisual->sampleRate(), processor.getSampleRate());
}

TEST (DynamicsEditor, GivesTheVisualRowToItsViewsAtDefaultMinimumAndMaximumSize)
{
    struct Case { int width, height; Rect history, curve, family; };
    // history and curve apply when there is a history view, family when the curve has the row to
    // itself. At width 940 the history ends at 578, a gap of 8 follows, and the curve runs from
    // 586 to 920, the same right edge as the family rectangle.
    const Case cases[] {
        { 940, 620, { 20, 91, 558, 230 }, { 586, 91, 334, 230 }, { 20, 91, 900, 230 } },
        { 760, 540, { 20, 91, 446, 193 }, { 474, 91, 266, 193 }, { 20, 91, 720, 193 } },
        { 1400, 900, { 20, 91, 843, 300 }, { 871, 91, 509, 300 }, { 20, 91, 1360, 300 } },
    };

    LirelProcessor processor;
    HostedEditor editor { processor };
    const EditorProbe probe { *editor };
    ASSERT_NE (probe.dynamicsVisual, nullptr);

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        const auto size = std::to_string (c.width) + " x " + std::to_string (c.height);

        if (probe.historyView != nullptr)
        {
            EXPECT_EQ (probe.historyView->getBounds(), c.history) << size;
            EXPECT_EQ (probe.dynamicsVisual->getBounds(), c.curve) << size;
        }
        else
        {
            EXPECT_EQ (probe.dynamicsVisual->getBounds(), c.family) << size;
        }
    }
}

TEST (DynamicsEditor, TheDeEssersCurveIsItsBellAlsoWhenItCutsWithAHighShelf)
{
    if (buildKind != PluginKind::deEsser)
        GTEST_SKIP() << "only the de-esser draws a band curve";

    LirelProcessor processor;
    HostedEditor editor { processor };
    auto* view = EditorProbe { *editor }.dynamicsVisual;
    ASSERT_NE (view, nullptr);
    // At 0 dB a bell and a shelf are the same flat line, so a reduction is set first.
    processor.readouts[0].store (12.0f);

    const auto bell = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    processor.valueTreeState.getParameter ("shape")->setValueNotifyingHost (1.0f);
    const auto shelf = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);

    // Compares every second pixel in both directions, and ASSERT stops at the first difference.
    for (int y = 0; y < bell.getHeight(); y += 2)
        for (int x = 0; x < bell.getWidth(); x += 2)
            ASSERT_EQ (bell.getPixelAt (x, y), shelf.getPixelAt (x, y)) << x << ", " << y;
}
