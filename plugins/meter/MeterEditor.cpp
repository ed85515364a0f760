#include "editor/LirelEditor.h"

#include <algorithm>

namespace
{
// The readout view fills the middle area less this much above and below.
constexpr int viewInset = 6;
} // namespace

// The meter's editor build: the shell with the readout view and the measurement reset.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    addKnobs();

    const auto& readouts = processor.readouts;
    meterVisual = std::make_unique<MeterVisual> (MeterVisual::Readouts { &readouts[0], &readouts[1],
                                                                         &readouts[2], &readouts[3] });
    meterVisual->setComponentID ("meterVisual");
    addAndMakeVisible (*meterVisual);

    resetButton.setButtonText ("RESET MEASUREMENT");
    resetButton.onClick = [this] { resetClicked(); };
    addAndMakeVisible (resetButton);

    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    const auto layout = shellLayout();
    placeShell (layout);

    const auto& middle = layout.middle;
    meterVisual->setBounds (middle.getX(), middle.getY() + viewInset, middle.getWidth(),
                            std::max (middle.getHeight() - 2 * viewInset, 0));
}

void LirelEditor::resetClicked()
{
    // The audio thread takes the request back at its next block; clicks before then make one reset.
    processor.resetRequested.exchange (true);
}
