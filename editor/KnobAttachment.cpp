#include "editor/KnobAttachment.h"

KnobAttachment::KnobAttachment (juce::RangedAudioParameter& parameterToControl, juce::Slider& knobToAttach,
                                juce::UndoManager* undoManager)
    : parameter (parameterToControl),
      knob (knobToAttach),
      attachment (parameterToControl, knobToAttach, undoManager)
{
    knob.addListener (this);
}

KnobAttachment::~KnobAttachment()
{
    knob.removeListener (this);

    // The attachment began this gesture and will not see the drag end.
    if (dragging)
        parameter.endChangeGesture();
}
