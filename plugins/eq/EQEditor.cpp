#include "editor/LirelEditor.h"

#include "core/BuildKind.h"
#include "core/Preset.h"
#include "core/PresetApplication.h"
#include "editor/ThemeFont.h"
#include "plugins/eq/EQEditorLayout.h"

namespace
{
const juce::Colour soloOnColour { 0xff168174u };

struct SoloChoice
{
    const char* text;
    const char* tooltip;
};

// Index i is the band-solo request the processor receives.
constexpr SoloChoice soloChoices[] {
    { "OFF", "Return to the full EQ" },
    { "LOW", "Audition low shelf range" },
    { "B1", "Audition bell band 1" },
    { "B2", "Audition bell band 2" },
    { "B3", "Audition bell band 3" },
    { "HIGH", "Audition high shelf range" },
};

// The dynamic-band panel shows the bells' dynamics and the detector key.
bool takesKnob (const juce::String& id)
{
    return ! (id.startsWith ("d1") || id.startsWith ("d2") || id.startsWith ("d3") || id == "key");
}
} // namespace

// The EQ's editor build: the shell, with the EQ display, the dynamic-band panel and the band-solo row.
LirelEditor::LirelEditor (LirelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    addHeader();
    presetBox.onChange = [this] { presetChosenEQ(); };
    addKnobs (takesKnob);

    // The display's analyser switches the spectrum tap on for as long as the display exists.
    eqDisplay = std::make_unique<LirelEQDisplay> (owner.valueTreeState, [&owner] { return owner.getSampleRate(); },
                                                  owner.spectrumTap, owner.dynamicReductions);
    eqDisplay->setComponentID ("eqDisplay");
    addAndMakeVisible (*eqDisplay);

    dynamicControls = std::make_unique<DynamicEQControls> (owner.valueTreeState, owner.dynamicReductions);
    dynamicControls->setComponentID ("dynamicControls");
    addAndMakeVisible (*dynamicControls);
    // Its knobs were built before it had a parent; their text boxes take the editor's theme now.
    dynamicControls->sendLookAndFeelChange();
    eqDisplay->onBandSelected = [this] (int bell) { bandSelected (bell); };

    bandSoloLabel.setText ("BAND SOLO", juce::dontSendNotification);
    bandSoloLabel.setColour (juce::Label::textColourId, themePalette::themeMuted);
    bandSoloLabel.setFont (visual::themeFont (10.0f, true));
    bandSoloLabel.setComponentID ("bandSolo");
    addAndMakeVisible (bandSoloLabel);

    for (std::size_t i = 0; i < soloButtons.size(); ++i)
    {
        auto& button = soloButtons[i];
        const auto& choice = soloChoices[i];

        button.setButtonText (choice.text);
        button.setTooltip (choice.tooltip);
        button.setName (choice.text);
        button.setTitle (choice.text);
        button.setComponentID (juce::String ("solo") + choice.text);
        button.setColour (juce::TextButton::buttonOnColourId, soloOnColour);
        // Drawn as one segmented row: the square inner corners leave OFF's 36 px room for its text,
        // which the rounded ones would cut to an ellipsis.
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button.onClick = [this, i] { soloClicked (static_cast<int> (i)); };
        button.setToggleState (i == 0, juce::dontSendNotification);
        addAndMakeVisible (button);
    }

    soloRequest = &owner.soloIndex;

    addBottomRow();
    openWindow();
}

void LirelEditor::resized()
{
    const auto layout = layoutEQEditor (getWidth(), getHeight(), static_cast<int> (knobs.size()));
    placeHeader (layout.header);

    eqDisplay->setBounds (layout.display);
    dynamicControls->setBounds (layout.dynamicControls);
    placeKnobs (layout.knobs);

    helpLabel.setBounds (layout.help);
    bandSoloLabel.setBounds (layout.bandSoloLabel);
    for (std::size_t i = 0; i < soloButtons.size(); ++i)
        soloButtons[i].setBounds (layout.soloButtons[i]);
}

void LirelEditor::soloClicked (int index)
{
    processor.soloIndex.store (index, std::memory_order_relaxed);

    for (std::size_t k = 0; k < soloButtons.size(); ++k)
        soloButtons[k].setToggleState (static_cast<int> (k) == index, juce::dontSendNotification);
}

void LirelEditor::bandSelected (int bell)
{
    if (dynamicControls != nullptr)
        dynamicControls->selectBand (bell);
}

void LirelEditor::presetChosenEQ()
{
    const auto id = presetBox.getSelectedId();
    const auto& presets = getPresets (buildKind);

    if (id > 0 && static_cast<std::size_t> (id) <= presets.size()
        && applyPreset (processor.valueTreeState, presets[static_cast<std::size_t> (id) - 1])
        && dynamicControls != nullptr)
    {
        for (int band = 0; band < 3; ++band)
        {
            const auto* on = processor.valueTreeState.getRawParameterValue ("d" + juce::String (band + 1) + "on");
            if (on != nullptr && on->load() > 0.5f)
            {
                dynamicControls->selectBand (band);
                break;
            }
        }
    }

    presetBox.setSelectedId (0, juce::dontSendNotification);
}
