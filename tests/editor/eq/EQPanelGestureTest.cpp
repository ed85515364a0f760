/*
 * Counts the gesture begins and ends that the processor reports while dynamics knobs are dragged.
 * A finished drag must give one of each, and closing the editor during a drag must still end the
 * gesture. One counter spans both editors, so the checks compare with counts taken along the way.
 */
#include "editor/HostedEditor.h"
#include "editor/KnobDrag.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Walks editor, panel, band and knob; a null at any step carries through to the throw. Bands are
// numbered from 1.
juce::Slider& panelKnob (LirelEditor& editor, int band, const juce::String& id)
{
    auto* panel = editor.findChildWithID ("dynamicControls");
    auto* bandPanel = panel != nullptr ? panel->findChildWithID ("dynamicBand" + juce::String (band)) : nullptr;
    auto* knob = bandPanel != nullptr ? dynamic_cast<juce::Slider*> (bandPanel->findChildWithID (id)) : nullptr;
    if (knob == nullptr)
        throw std::runtime_error ("no " + id.toStdString());
    return *knob;
}
} // namespace

TEST (EQPanelGesture, APanelKnobDragIsOneGestureAlsoWhenTheEditorClosesMidDrag)
{
    LirelProcessor processor;
    knobDrag::GestureCounter gestures { processor };

    {
        HostedEditor editor { processor };
        for (const auto* id : { "d1th", "d1ratio", "d1range", "d1attack", "d1release" })
        {
            auto& knob = panelKnob (*editor, 1, id);
            const auto before = gestures.begins;
            knobDrag::beginDrag (knob);
            knob.mouseUp (knobDrag::dragEvent (knob, knob.getLocalBounds().getCentre().toFloat().translated (0.0f, -20.0f), 20));
            EXPECT_EQ (gestures.begins, before + 1) << id;
            EXPECT_EQ (gestures.ends, before + 1) << id;
        }
    }

    HostedEditor editor { processor };
    knobDrag::beginDrag (panelKnob (*editor, 3, "d3release"));
    const auto begins = gestures.begins;
    // One gesture is open: after the five finished drags this stands at 6 begins and 5 ends.
    EXPECT_EQ (gestures.ends, begins - 1);

    editor.close();
    EXPECT_EQ (gestures.begins, begins);
    EXPECT_EQ (gestures.ends, begins) << "the host must not be left with a touched parameter";
}
