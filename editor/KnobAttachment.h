#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Binds a knob to its parameter both ways, as JUCE's slider attachment does, and ends the host
// gesture of a drag the knob was in when it goes away. JUCE's attachment ends a gesture only at
// drag end, so an editor closed mid-drag would leave the parameter touched in the host. Every knob
// of the suite is attached through this; destroy it before its knob.
class KnobAttachment : private juce::Slider::Listener
{
public:
    KnobAttachment (juce::RangedAudioParameter& parameter, juce::Slider& knob, juce::UndoManager* undoManager = nullptr);
    ~KnobAttachment() override;

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { dragging = true; }
    void sliderDragEnded (juce::Slider*) override { dragging = false; }

    juce::RangedAudioParameter& parameter;
    juce::Slider& knob;
    juce::SliderParameterAttachment attachment;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobAttachment)
};
