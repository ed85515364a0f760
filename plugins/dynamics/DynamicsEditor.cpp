#include "editor/LirelEditor.h"

// The dynamics builds' editor (limiter, compressor, de-esser, gate): the shell with the curve view,
// and in the compressor the signal history beside it.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    addKnobs();
    // The curve view (dynamicsVisual), then in the compressor the history view (historyView), are added here.
    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    // dynamicsVisual takes the layout's familyVisual, historyView its historyView.
    placeShell (shellLayout());
}
