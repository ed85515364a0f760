#include "editor/LirelEditor.h"

namespace
{
// Only the compressor's processor carries a history ring; the other builds never name it.
template <typename Processor>
std::unique_ptr<CompressionHistoryView> makeHistoryView (Processor& processor)
{
    if constexpr (buildKind == PluginKind::compressor)
        return std::make_unique<CompressionHistoryView> (processor.historyRing);
    else
        return nullptr;
}
} // namespace

// The dynamics builds' editor (limiter, compressor, de-esser, gate): the shell with the curve view,
// and in the compressor the signal history beside it. The views read the audio side only through
// the raw parameter atomics, readouts[0] and the history ring: never a lock.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    addKnobs();

    dynamicsVisual = std::make_unique<DynamicsVisual> (
        static_cast<DynamicsMode> (static_cast<int> (buildKind)), dynamicsParameterSources (owner.valueTreeState),
        &owner.readouts[0], [&owner] { return owner.getSampleRate(); }, themePalette::themeAccent);
    dynamicsVisual->setInterceptsMouseClicks (false, false);
    dynamicsVisual->setComponentID ("dynamicsVisual");
    addAndMakeVisible (*dynamicsVisual);

    historyView = makeHistoryView (owner);
    if (historyView != nullptr)
    {
        historyView->setInterceptsMouseClicks (false, false);
        historyView->setComponentID ("historyView");
        addAndMakeVisible (*historyView);
    }

    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    const auto layout = shellLayout();
    placeShell (layout);

    dynamicsVisual->setBounds (layout.familyVisual);
    if (historyView != nullptr)
        historyView->setBounds (layout.historyView);
}
