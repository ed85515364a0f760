/*
 * Builds and runs the editor shell: a header with presets and A/B slots, a knob for each accepted
 * parameter, and a bottom row. addHeader has to come before addKnobs, since it installs the theme
 * from which the sliders take their text box colours, and openWindow belongs last, because setting
 * the size makes JUCE lay out the controls. Clicks act on the processor's parameters or compare
 * state, and a timer keeps the buttons in line with that state.
 */
#include "editor/LirelEditor.h"

#include "core/BuildKind.h"
#include "core/CompareState.h"
#include "core/Preset.h"
#include "core/PresetApplication.h"
#include "editor/EditorBuildSettings.h"
#include "editor/ThemeFont.h"

#include <algorithm>

namespace
{
const juce::Colour compareOnColour { 0xff168174u };
const juce::Colour headerTopColour { 0xff183447u };
const juce::Colour headerRuleColour { 0xff2a414cu };

constexpr int parameterNameLength = 64;
constexpr int headerGradientEnd = 85;
constexpr int headerFillHeight = 78;
constexpr int headerRuleY = 77;
constexpr int refreshRateHz = 20;

// A string_view need not end in a null, so the byte count is passed along.
juce::String toString (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace

void LirelEditor::addHeader()
{
    setLookAndFeel (&theme);

    titleLabel.setText (toString (buildInfo.name), juce::dontSendNotification);

    const auto& presets = getPresets (buildKind);
    // Item IDs start at 1 because JUCE keeps 0 for no selection; presetChosen takes the 1 off
    // again.
    for (std::size_t i = 0; i < presets.size(); ++i)
        presetBox.addItem (toString (presets[i].name), static_cast<int> (i) + 1);

    const auto hasPresets = ! presets.empty();
    presetBox.setTextWhenNothingSelected (hasPresets ? "Load preset..." : "No presets");
    presetBox.setTooltip (hasPresets ? "Choose a starting point; adjust it to the recording"
                                     : "The meter has no audio settings to preset");
    presetBox.setEnabled (hasPresets);
    presetBox.onChange = [this] { presetChosen(); };
    presetBox.setComponentID ("presetBox");
    addAndMakeVisible (presetBox);

    slotAButton.setButtonText ("A");
    slotBButton.setButtonText ("B");
    copyButton.setButtonText ("A > B");
    slotAButton.setTooltip ("Listen to setting A");
    slotBButton.setTooltip ("Listen to setting B");
    copyButton.setTooltip ("Copy the current setting to the other slot");
    slotAButton.setComponentID ("slotA");
    slotBButton.setComponentID ("slotB");
    copyButton.setComponentID ("copy");

    // With nothing to compare, the three buttons stay visible but disabled.
    const auto canCompare = ! processor.compareState.getParameters().empty();
    for (auto* button : { &slotAButton, &slotBButton, &copyButton })
    {
        button->setEnabled (canCompare);
        button->setColour (juce::TextButton::buttonOnColourId, compareOnColour);
        addAndMakeVisible (*button);
    }

    slotAButton.onClick = [this] { slotAClicked(); };
    slotBButton.onClick = [this] { slotBClicked(); };
    copyButton.onClick = [this] { copyClicked(); };
    refreshCompareButtons();

    titleLabel.setFont (visual::themeFont (21.0f, true));
    titleLabel.setComponentID ("title");
    addAndMakeVisible (titleLabel);

    subtitleLabel.setText ("CORVANE  /  MIXING & MASTERING", juce::dontSendNotification);
    subtitleLabel.setFont (visual::themeFont (10.0f, true));
    subtitleLabel.setColour (juce::Label::textColourId, themePalette::themeAccent);
    subtitleLabel.setComponentID ("subtitle");
    addAndMakeVisible (subtitleLabel);
}

// An empty takesKnob accepts every ranged parameter. The processor's parameter order becomes the
// knob order, and so decides which layout cell each knob gets.
void LirelEditor::addKnobs (const std::function<bool (const juce::String& id)>& takesKnob)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! takesKnob || takesKnob (ranged->getParameterID()))
                addKnob (*ranged);
}

void LirelEditor::addBottomRow()
{
    helpLabel.setText (toString (editorBuildSettings (buildKind).helpText), juce::dontSendNotification);
    helpLabel.setColour (juce::Label::textColourId, themePalette::themeMuted);
    helpLabel.setFont (visual::themeFont (11.0f, false));
    helpLabel.setComponentID ("help");
    addAndMakeVisible (helpLabel);

    // Laid out in every build; only the meter shows it.
    resetButton.setComponentID ("reset");
    addChildComponent (resetButton);
}

void LirelEditor::openWindow()
{
    const auto& window = editorBuildSettings (buildKind).window;
    setSize (window.width, window.height);
    setResizeLimits (window.minimumWidth, window.minimumHeight, window.maximumWidth, window.maximumHeight);
    setResizable (true, true);
    startTimerHz (refreshRateHz);
}

LirelEditor::~LirelEditor()
{
    // Solo never outlives the editor that shows it.
    if (soloRequest != nullptr)
        soloRequest->store (0, std::memory_order_relaxed);

    // Components must not be left pointing at the theme when it is destroyed.
    setLookAndFeel (nullptr);
}

void LirelEditor::addKnob (juce::RangedAudioParameter& parameter)
{
    const auto name = parameter.getName (parameterNameLength);
    const auto id = parameter.getParameterID();

    auto caption = std::make_unique<juce::Label>();
    caption->setText (name, juce::dontSendNotification);
    caption->setJustificationType (juce::Justification::centred);
    caption->setFont (visual::themeFont (11.0f, true));
    caption->setColour (juce::Label::textColourId, themePalette::themeMuted);
    caption->setComponentID (id + ".caption");
    addAndMakeVisible (*caption);

    // Added before its styling: the slider builds its text box then, with colours from the editor's theme.
    auto knob = std::make_unique<juce::Slider>();
    addAndMakeVisible (*knob);
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from twelve o'clock: 225 to 495 degrees, a 270 degree sweep with its
    // gap at the bottom.
    knob->setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 23);
    knob->setName (name);
    knob->setComponentID (id);

    if (const auto unit = parameter.getLabel(); unit.isNotEmpty())
        knob->setTextValueSuffix (" " + unit);

    // The parameter gives its default as a proportion from 0 to 1, while the slider wants real
    // units: 0.5 on a linear 0 to 200 range becomes 100. A single Alt-click resets too.
    knob->setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()),
                                     juce::ModifierKeys::altModifier);

    // It keeps a reference to the slider and removes its listener from it when destroyed, which is
    // why it has to go before the slider does.
    auto attachment = std::make_unique<KnobAttachment> (parameter, *knob, processor.valueTreeState.undoManager);

    // The three vectors stay parallel: index i is one parameter's caption, knob and attachment.
    // Moving the pointers leaves the components where they are in memory, so the attachment's
    // reference to the knob still holds.
    knobLabels.push_back (std::move (caption));
    knobs.push_back (std::move (knob));
    knobAttachments.push_back (std::move (attachment));
}

void LirelEditor::paint (juce::Graphics& g)
{
    const auto width = getWidth();

    g.fillAll (themePalette::themeBackground);

    // The gradient would reach the background colour at y = 85 but the fill stops at 78, so a
    // faint edge remains; the rule covers the fill's last row, 77.
    g.setGradientFill (juce::ColourGradient { headerTopColour, 0.0f, 0.0f,
                                              themePalette::themeBackground, 0.0f,
                                              static_cast<float> (headerGradientEnd), false });
    g.fillRect (0, 0, width, std::min (getHeight(), headerFillHeight));

    g.setColour (headerRuleColour);
    g.drawHorizontalLine (headerRuleY, 0.0f, static_cast<float> (width));
}

ShellLayout LirelEditor::shellLayout() const
{
    return layoutShell (getWidth(), getHeight(), static_cast<int> (knobs.size()), historyView != nullptr);
}

void LirelEditor::placeHeader (const HeaderLayout& header)
{
    subtitleLabel.setBounds (header.subtitle);
    presetBox.setBounds (header.presetBox);
    copyButton.setBounds (header.copy);
    slotBButton.setBounds (header.slotB);
    slotAButton.setBounds (header.slotA);
    titleLabel.setBounds (header.title);
}

// Needs at least as many cells as there are knobs; shellLayout asks for them by passing
// knobs.size().
void LirelEditor::placeKnobs (const std::vector<KnobCell>& cells)
{
    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        knobLabels[i]->setBounds (cells[i].caption);
        knobs[i]->setBounds (cells[i].knob);
    }
}

void LirelEditor::placeShell (const ShellLayout& layout)
{
    placeHeader (layout.header);
    placeKnobs (layout.knobs);

    helpLabel.setBounds (layout.help);
    resetButton.setBounds (layout.reset);
}

// Runs 20 times a second; a view that does not exist is null and skipped.
void LirelEditor::timerCallback()
{
    // The EQ display and the history view run timers of their own.
    for (auto* view : std::initializer_list<juce::Component*> { dynamicsVisual.get(), meterVisual.get(), effectVisual.get() })
        if (view != nullptr)
            view->repaint();

    // A restored state can change the active slot behind the editor's back.
    refreshCompareButtons();
}

// Any active slot but B lights A, and the copy button's text points from the active slot to the
// other. dontSendNotification keeps the state change from counting as a click, which would switch
// slots.
void LirelEditor::refreshCompareButtons()
{
    const auto active = processor.compareState.getActiveSlot();

    slotAButton.setToggleState (active != CompareState::slotB, juce::dontSendNotification);
    slotBButton.setToggleState (active == CompareState::slotB, juce::dontSendNotification);
    copyButton.setButtonText (active == CompareState::slotB ? "B > A" : "A > B");
}

void LirelEditor::presetChosen()
{
    const auto id = presetBox.getSelectedId();
    const auto& presets = getPresets (buildKind);

    // ID 3 loads presets[2]; an ID of 0 or past the end loads nothing.
    if (id > 0 && static_cast<std::size_t> (id) <= presets.size())
        applyPreset (processor.valueTreeState, presets[static_cast<std::size_t> (id) - 1]);

    // Back to the prompt text, so that the same preset can be picked again. It is done silently,
    // or onChange would call this method once more.
    presetBox.setSelectedId (0, juce::dontSendNotification);
}

void LirelEditor::slotAClicked()
{
    // Refreshing right after the switch shows it at once; the next timer tick can be 50 ms away.
    processor.compareState.switchSlot (CompareState::slotA);
    refreshCompareButtons();
}

void LirelEditor::slotBClicked()
{
    processor.compareState.switchSlot (CompareState::slotB);
    refreshCompareButtons();
}

void LirelEditor::copyClicked()
{
    processor.compareState.copyToOtherSlot();
    refreshCompareButtons();
}
