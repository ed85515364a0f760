/*
 * Checks that a host hears one gesture begin and one gesture end per knob drag, both when the
 * button is released and when the editor closes first. The counter listens to the processor, so
 * its totals run on across the two editors.
 */
#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"
#include "editor/KnobDrag.h"

#include <gtest/gtest.h>

TEST (KnobGesture, EveryKnobDragIsOneGestureAlsoWhenTheEditorClosesMidDrag)
{
    LirelProcessor processor;
    if (processor.getParameters().isEmpty())
        GTEST_SKIP() << "this module has no knobs";

    knobDrag::GestureCounter gestures { processor };

    {
        HostedEditor editor { processor };
        const EditorProbe probe { *editor };

        for (std::size_t i = 0; i < probe.knobs.size(); ++i)
        {
            auto& knob = *probe.knobs[i];
            knobDrag::beginDrag (knob);
            knob.mouseUp (knobDrag::dragEvent (knob, knob.getLocalBounds().getCentre().toFloat().translated (0.0f, -20.0f), 20));

            // Totals are cumulative: for the third knob i is 2 and both must be 3.
            EXPECT_EQ (gestures.begins, static_cast<int> (i) + 1) << knob.getName();
            EXPECT_EQ (gestures.ends, static_cast<int> (i) + 1) << knob.getName();
        }
    }

    const auto before = gestures.begins;
    HostedEditor editor { processor };
    knobDrag::beginDrag (*EditorProbe { *editor }.knobs.back());
    EXPECT_EQ (gestures.begins, before + 1);
    // With five knobs, the open drag gives 6 begins and still 5 ends.
    EXPECT_EQ (gestures.ends, before);

    editor.close();
    EXPECT_EQ (gestures.begins, before + 1);
    EXPECT_EQ (gestures.ends, before + 1) << "the host must not be left with a touched parameter";
}
