/*
 * Feeds a slider hand-made left-button events in place of real pointer input, and tallies how many
 * parameter gestures begin and end as a result. A test constructs the counter before it drags,
 * calls beginDrag for the press and the first move, and sends the mouse-up itself, so that a drag
 * can also be left open.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Knob drags as the mouse makes them, and the host gestures they cause.
namespace knobDrag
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

    // The parameters keep a raw pointer to this listener, so the processor must outlive the
    // counter.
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

inline juce::MouseEvent dragEvent (juce::Slider& knob, juce::Point<float> at, int milliseconds)
{
    const auto start = knob.getLocalBounds().getCentre().toFloat();
    // With a fixed base, only the offset orders the events: press at 0 ms, move at 10 ms.
    const auto time = juce::Time (1'000'000'000'000 + milliseconds);
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &knob, &knob, time, start, time, 1, false };
}

inline void beginDrag (juce::Slider& knob)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (dragEvent (knob, centre, 0));
    knob.mouseDrag (dragEvent (knob, centre.translated (0.0f, -20.0f), 10));
}
} // namespace knobDrag
