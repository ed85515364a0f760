#include "editor/LirelEditor.h"

// The meter's editor build: the shell with the readout view and the measurement reset.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    addKnobs();
    // The readout view (meterVisual), then the shown reset button, are added here.
    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    // meterVisual will take the middle area below the header, above the bottom row.
    placeShell (shellLayout());
}
