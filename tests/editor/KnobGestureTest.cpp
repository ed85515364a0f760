#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"

#include <gtest/gtest.h>

namespace
{
// Counts the host gestures of every parameter, as a host hears them.
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessor& processor)
        : parameters (processor.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    int begins = 0, ends = 0;
};

juce::MouseEvent dragEvent (juce::Slider& knob, juce::Point<float> at, int milliseconds)
{
    const auto start = knob.getLocalBounds().getCentre().toFloat();
    const auto time = juce::Time (1'000'000'000'000 + milliseconds);
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &knob, &knob, time, start, time, 1, false };
}

void beginDrag (juce::Slider& knob)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (dragEvent (knob, centre, 0));
    knob.mouseDrag (dragEvent (knob, centre.translated (0.0f, -20.0f), 10));
}
} // namespace

TEST (KnobGesture, EveryKnobDragIsOneGestureAlsoWhenTheEditorClosesMidDrag)
{
    LirelProcessor processor;
    if (processor.getParameters().isEmpty())
        GTEST_SKIP() << "this module has no knobs";

    GestureCounter gestures { processor };

    {
        HostedEditor editor { processor };
        const EditorProbe probe { *editor };

        for (std::size_t i = 0; i < probe.knobs.size(); ++i)
        {
            auto& knob = *probe.knobs[i];
            beginDrag (knob);
            knob.mouseUp (dragEvent (knob, knob.getLocalBounds().getCentre().toFloat().translated (0.0f, -20.0f), 20));

            EXPECT_EQ (gestures.begins, static_cast<int> (i) + 1) << knob.getName();
            EXPECT_EQ (gestures.ends, static_cast<int> (i) + 1) << knob.getName();
        }
    }

    const auto before = gestures.begins;
    HostedEditor editor { processor };
    beginDrag (*EditorProbe { *editor }.knobs.back());
    EXPECT_EQ (gestures.begins, before + 1);
    EXPECT_EQ (gestures.ends, before);

    editor.close();
    EXPECT_EQ (gestures.begins, before + 1);
    EXPECT_EQ (gestures.ends, before + 1) << "the host must not be left with a touched parameter";
}
