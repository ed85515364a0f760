#pragma once

#include "core/LirelProcessor.h"
#include "editor/CompressionHistoryView.h"
#include "editor/KnobAttachment.h"
#include "editor/ShellLayout.h"
#include "editor/Theme.h"
#include "plugins/dynamics/DynamicsVisual.h"
#include "plugins/effects/EffectVisual.h"
#include "plugins/eq/DynamicEQControls.h"
#include "plugins/eq/LirelEQDisplay.h"
#include "plugins/meter/MeterVisual.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The editor of every module: header with presets and A/B compare, one knob per parameter, the
// family's views, a help line. LirelEditor.cpp holds the shell every build shares; the constructor
// and resized() come from the family's editor build file (plugins/eq/EQEditor.cpp,
// plugins/dynamics/DynamicsEditor.cpp, plugins/effects/EffectsEditor.cpp, plugins/meter/MeterEditor.cpp),
// which runs the shell steps below and adds its views between the knobs and the bottom row.
class LirelEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit LirelEditor (LirelProcessor& owner);
    ~LirelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Mirrors the compare state's active slot on the A, B and copy buttons.
    void refreshCompareButtons();

private:
    // The shell's construction steps, in the order a family's constructor runs them.
    void addHeader();
    // One knob per parameter the build takes, in parameter order.
    void addKnobs (const std::function<bool (const juce::String& id)>& takesKnob = {});
    void addBottomRow();
    void openWindow();

    void addKnob (juce::RangedAudioParameter& parameter);

    // The shell's areas at the editor's size; the visual row splits when the build shows a history view.
    ShellLayout shellLayout() const;
    void placeShell (const ShellLayout& layout);
    void placeHeader (const HeaderLayout& header);
    void placeKnobs (const std::vector<KnobCell>& cells);

    void presetChosen();

    // The EQ build's band solo, display-to-panel route and preset handler.
    void soloClicked (int index);
    void bandSelected (int bell);
    void presetChosenEQ();
    void slotAClicked();
    void slotBClicked();
    void copyClicked();
    void resetClicked(); // the meter's measurement reset

    LirelProcessor& processor;
    visual::Theme theme;
    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::Label helpLabel;
    juce::TextButton resetButton;
    juce::TextButton slotAButton;
    juce::TextButton slotBButton;
    juce::TextButton copyButton;
    juce::ComboBox presetBox;

    // The EQ build's band-solo row and dynamic-band panel; the other builds leave them unused and
    // soloRequest null. soloRequest is the processor's band-solo index, the one processor value the
    // editor writes directly, and it is set back to 0 before anything else when the editor closes.
    std::atomic<std::int32_t>* soloRequest = nullptr;
    juce::Label bandSoloLabel;
    std::array<juce::TextButton, 6> soloButtons;
    std::unique_ptr<DynamicEQControls> dynamicControls;

    // The family views. A build sets only its own and the others stay null for the editor's life, so
    // the shell tells the builds apart by these, never by kind. Declared in this order so that they
    // are destroyed in the reverse one. Each takes its view's own type when that view is written.
    std::unique_ptr<LirelEQDisplay> eqDisplay;                 // the EQ
    std::unique_ptr<DynamicsVisual> dynamicsVisual;            // limiter, compressor, de-esser, gate
    std::unique_ptr<MeterVisual> meterVisual;                  // the meter
    std::unique_ptr<CompressionHistoryView> historyView;       // the compressor, beside its dynamicsVisual
    std::unique_ptr<EffectVisual> effectVisual;                // saturation, reverb, delay, width

    std::vector<std::unique_ptr<juce::Label>> knobLabels;
    std::vector<std::unique_ptr<juce::Slider>> knobs;
    std::vector<std::unique_ptr<KnobAttachment>> knobAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirelEditor)
};
