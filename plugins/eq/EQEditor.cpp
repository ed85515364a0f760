#include "editor/LirelEditor.h"

// The EQ's editor build: the shell, with the EQ display, the dynamic-band panel and the band-solo row.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    addKnobs();
    // The EQ display (eqDisplay), then the dynamic-band panel and the band-solo row, are added here.
    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    // The shell's arrangement until the display and the panel arrive; they bring the EQ's own.
    placeShell (shellLayout());
}
