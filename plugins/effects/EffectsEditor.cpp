#include "editor/LirelEditor.h"

// The effects builds' editor (saturation, reverb, delay, width): the shell with the effect view.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    addKnobs();
    // The effect view (effectVisual) is added here.
    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    // effectVisual takes the whole visual row, the layout's familyVisual.
    placeShell (shellLayout());
}
