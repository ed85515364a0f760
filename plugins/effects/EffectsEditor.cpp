#include "editor/LirelEditor.h"

#include "core/BuildKind.h"

// The effects builds' editor (saturation, reverb, delay, width): the shell with the effect view,
// which reads nothing but the parameter state.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    addKnobs();

    effectVisual = std::make_unique<EffectVisual> (owner.valueTreeState, static_cast<EffectMode> (static_cast<int> (buildKind)));
    effectVisual->setInterceptsMouseClicks (false, false);
    effectVisual->setComponentID ("effectVisual");
    addAndMakeVisible (*effectVisual);

    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    const auto layout = shellLayout();
    placeShell (layout);
    effectVisual->setBounds (layout.familyVisual);
}
