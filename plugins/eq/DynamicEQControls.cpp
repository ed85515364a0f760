/*
 * Lets the user pick one bell band and edit its dynamic settings while a meter shows that band's
 * current reduction. The outer panel owns one BandControls per band and stacks them in the same
 * place; selectBand shows one and hides the rest. Attachments carry values between the controls
 * and the parameter tree, and a timer brings captions and meter up to date. The constructor
 * creates all band panels before it selects a band and starts the timer last, since both walk
 * through every panel.
 */
#include "plugins/eq/DynamicEQControls.h"

#include "editor/Theme.h"
#include "editor/ThemeFont.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour onColour { 0xff168174u };
const juce::Colour meterTrackColour { 0xff263b49u };
const juce::Colour meterBarColour { 0xffffb36du };

constexpr int refreshRateHz = 20;
// Caps the printed number as well as the bar: a reduction of 24 dB reads 18.0 dB.
constexpr float meterFullScaleDb = 18.0f;

struct BandKnob
{
    const char* caption;
    // Completes the parameter ID after "d" and the band number: "th" on band 2 gives "d2th".
    const char* suffix;
    const char* tooltip;
};

// The order sets the knob columns from left to right. The constructor reads one entry per knob, so
// there must be at least knobCount of them.
constexpr BandKnob bandKnobs[] {
    { "THRESHOLD", "th", "Detector threshold for this frequency band, in dBFS" },
    { "RATIO", "ratio", "Reduction ratio after the threshold is exceeded" },
    { "RANGE", "range", "Maximum additional dynamic attenuation in decibels" },
    { "ATTACK", "attack", "How quickly the reduction begins" },
    { "RELEASE", "release", "How quickly the reduction recovers" },
};

// Panel geometry, in local pixels.
constexpr int innerLeft = 14;
constexpr int innerTop = 7;
constexpr int titleRowHeight = 25;
constexpr int buttonRowHeight = 26;
// Shared by both layouts: the outer panel fits its band buttons into this width, and each band
// panel starts its DYNAMIC button just after it.
constexpr int bandBlockWidth = 150;
constexpr int bandSlotWidth = 48;
constexpr int buttonInset = 2;
constexpr int keyButtonWidth = 150;
constexpr int minimumMeterWidth = 105;
constexpr int maximumMeterWidth = 165;
constexpr int meterGap = 8;

// Band panel geometry.
constexpr int dynamicButtonWidth = 108;
constexpr int knobColumnInset = 3;
constexpr int knobCaptionHeight = 16;
constexpr int maximumKnobSize = 90;

// Called for the captions on each timer tick, so a button whose text already fits is left alone.
void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}
} // namespace

// Builds the controls of one band. The number counts from 1 because it becomes part of the
// parameter and component IDs. A control whose parameter is absent stays visible but disabled.
DynamicEQControls::BandControls::BandControls (juce::AudioProcessorValueTreeState& parameters, int bandNumber)
{
    const auto band = juce::String (bandNumber);
    const auto prefix = "d" + band;

    dynamicButton.setButtonText ("DYNAMIC OFF");
    dynamicButton.setClickingTogglesState (true);
    dynamicButton.addListener (this);
    dynamicButton.setColour (juce::TextButton::buttonOnColourId, onColour);
    dynamicButton.setTooltip ("Enable downward dynamic EQ for this bell band");
    dynamicButton.setName ("Dynamic EQ band " + band + " on or off");
    dynamicButton.setComponentID (prefix + "on");
    addAndMakeVisible (dynamicButton);

    if (parameters.getParameter (prefix + "on") != nullptr)
        dynamicAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, prefix + "on", dynamicButton);
    else
        dynamicButton.setEnabled (false);

    for (std::size_t i = 0; i < knobCount; ++i)
    {
        const auto& bandKnob = bandKnobs[i];
        const auto id = prefix + bandKnob.suffix;
        auto& label = labels[i];
        auto& knob = knobs[i];

        label.setText (bandKnob.caption, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (visual::themeFont (10.0f, true));
        label.setColour (juce::Label::textColourId, themePalette::themeMuted);
        label.setComponentID (id + ".caption");
        addAndMakeVisible (label);

        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Clockwise from 12 o'clock, 225 to 495 degrees: a 270 degree sweep with its middle at the
        // top.
        knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 21);
        knob.setTooltip (bandKnob.tooltip);
        knob.setName ("Dynamic band " + band + " " + bandKnob.caption);
        knob.setComponentID (id);
        addAndMakeVisible (knob);

        if (auto* parameter = parameters.getParameter (id))
        {
            if (const auto unit = parameter->getLabel(); unit.isNotEmpty())
                knob.setTextValueSuffix (" " + unit);

            // The parameter stores its default normalised to 0 .. 1, while the knob works in real
            // units, hence the conversion. An Alt-click resets the knob as a double-click does.
            knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                            juce::ModifierKeys::altModifier);
            knobAttachments[i] = std::make_unique<KnobAttachment> (*parameter, knob, parameters.undoManager);
        }
        else
        {
            knob.setEnabled (false);
        }
    }

    // The top strip lies over the band buttons; clicks there must reach them.
    setInterceptsMouseClicks (false, true);
    // The attachment may already have switched the button on from the stored value, so the caption
    // set above can be out of date.
    refreshDynamicButton();
}

DynamicEQControls::BandControls::~BandControls()
{
    // Unregisters the panel while the button still exists, so the button is not left with a
    // dangling listener.
    dynamicButton.removeListener (this);
}

void DynamicEQControls::BandControls::refreshDynamicButton()
{
    setTextIfChanged (dynamicButton, dynamicButton.getToggleState() ? "DYNAMIC ON" : "DYNAMIC OFF");
}

// Puts the DYNAMIC button in the top strip and the knobs in equal columns below. At 500 x 150 with
// five knobs, the strip takes 26 and the knobs' row starts at 28; columns are 100 wide, cells 94,
// and the first 90 pixel knob lands at x 5, y 52. The min and max calls keep sizes from going
// negative in a small panel.
void DynamicEQControls::BandControls::resized()
{
    const auto width = std::max (getWidth(), 0);
    const auto height = std::max (getHeight(), 0);

    const auto strip = std::min (height, buttonRowHeight);
    const auto skipped = std::min (width, bandBlockWidth);
    dynamicButton.setBounds (skipped, buttonInset, std::min (width - skipped, dynamicButtonWidth),
                             std::max (strip - 2 * buttonInset, 0));

    const auto top = strip + std::min (height - strip, buttonInset);
    const auto rowHeight = height - top;
    const auto columnWidth = width / static_cast<int> (knobCount);
    const auto cellWidth = std::max (columnWidth - 2 * knobColumnInset, 0);
    const auto captionHeight = std::min (rowHeight, knobCaptionHeight);
    const auto knobWidth = std::min (cellWidth, maximumKnobSize);
    const auto knobHeight = std::min (rowHeight - captionHeight, maximumKnobSize);

    for (std::size_t i = 0; i < knobCount; ++i)
    {
        const auto cellLeft = columnWidth * static_cast<int> (i) + knobColumnInset;
        labels[i].setBounds (cellLeft, top, cellWidth, captionHeight);
        knobs[i].setBounds (cellLeft + (cellWidth - knobWidth) / 2,
                            top + captionHeight + (rowHeight - captionHeight - knobHeight) / 2,
                            knobWidth, knobHeight);
    }
}

// Refers to the caller's atomic reductions instead of copying them, so they must outlive this
// component.
DynamicEQControls::DynamicEQControls (juce::AudioProcessorValueTreeState& parameters, const Reductions& reductions)
    : dynamicReductions (reductions)
{
    for (std::size_t i = 0; i < bandCount; ++i)
    {
        const auto number = static_cast<int> (i) + 1;
        auto& button = bandButtons[i];

        button.setButtonText ("B" + juce::String (number));
        button.setName ("Select dynamic EQ band " + juce::String (number));
        button.setTooltip ("Adjust dynamic EQ for bell band " + juce::String (number));
        button.setColour (juce::TextButton::buttonOnColourId, onColour);
        button.setComponentID ("band" + juce::String (number));
        // The index is captured by value because the loop variable is gone by the time of a click.
        button.onClick = [this, i] { selectBand (static_cast<int> (i)); };
        addAndMakeVisible (button);

        bands[i] = std::make_unique<BandControls> (parameters, number);
        bands[i]->setComponentID ("dynamicBand" + juce::String (number));
        // Added hidden; selectBand decides which panel becomes visible.
        addChildComponent (*bands[i]);
    }

    keyButton.setClickingTogglesState (true);
    keyButton.setColour (juce::TextButton::buttonOnColourId, onColour);
    keyButton.setTooltip ("Detect from the sidechain input instead of this track. "
                          "In Tessmere, also switch on the slot's sidechain key.");
    keyButton.setName ("Dynamic detector: input or sidechain");
    keyButton.setComponentID ("key");
    // Updates the caption at once on a click; changes that arrive through the attachment are
    // picked up by the timer.
    keyButton.onClick = [this] { refreshKeyButton(); };
    addAndMakeVisible (keyButton);

    if (parameters.getParameter ("key") != nullptr)
        keyAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, "key", keyButton);
    else
        keyButton.setEnabled (false);

    refreshKeyButton();
    selectBand (0);
    startTimerHz (refreshRateHz);
}

DynamicEQControls::~DynamicEQControls()
{
    // No further tick may walk the band panels once their destruction begins.
    stopTimer();
}

// Out-of-range indices are clamped, so -1 selects the first band. The choice lives only in this
// component and is not written to a parameter.
void DynamicEQControls::selectBand (int band)
{
    selectedBand = std::clamp (band, 0, static_cast<int> (bandCount) - 1);

    for (std::size_t k = 0; k < bandCount; ++k)
    {
        const auto chosen = static_cast<int> (k) == selectedBand;
        // Without a notification, the change cannot call onClick and re-enter selectBand.
        bandButtons[k].setToggleState (chosen, juce::dontSendNotification);
        bands[k]->refreshDynamicButton();
        bands[k]->setVisible (chosen);
    }

    // The meter's title and value belong to the selected band, so they must be redrawn now instead
    // of at the next tick.
    repaint();
}

void DynamicEQControls::refreshKeyButton()
{
    setTextIfChanged (keyButton, keyButton.getToggleState() ? "KEY: SIDECHAIN" : "KEY: INPUT");
}

// Parameter changes from outside reach the buttons' toggle states but not their captions, so these
// are compared on each tick, hidden panels included. Only the repaint depends on the component
// being on screen.
void DynamicEQControls::timerCallback()
{
    for (auto& band : bands)
        band->refreshDynamicButton();

    refreshKeyButton();

    if (isShowing())
        repaint();
}

// Reduction is a positive number of decibels. Negative and non-finite values, +inf included, show
// as 0, and larger ones stop at full scale.
float DynamicEQControls::shownReductionDb() const noexcept
{
    // Relaxed order is enough: this single value is only displayed, and no other data depends on
    // it.
    const auto value = dynamicReductions[static_cast<std::size_t> (selectedBand)].load (std::memory_order_relaxed);

    if (! std::isfinite (value) || value < 0.0f)
        return 0.0f;

    return std::min (value, meterFullScaleDb);
}

juce::String DynamicEQControls::meterValueText() const
{
    return juce::String (shownReductionDb(), 1) + " dB";
}

void DynamicEQControls::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> panel { bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                         std::max (bounds.getWidth() - 2.0f, 0.0f),
                                         std::max (bounds.getHeight() - 2.0f, 0.0f) };

    g.setColour (themePalette::themePanel);
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (themePalette::themeOutline);
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);

    // Takes 14 pixels off each side. In a 700 wide panel that leaves 672: up to 120 for the title
    // and the other 552 for the explanation beside it.
    const auto rowWidth = std::max (panel.getWidth() - 28.0f, 0.0f);
    const juce::Rectangle<float> title { panel.getX() + 14.0f, panel.getY() + 8.0f, std::min (rowWidth, 120.0f),
                                         std::min (std::max (panel.getHeight() - 16.0f, 0.0f), 20.0f) };

    g.setColour (themePalette::themeText);
    g.setFont (visual::themeFont (12.0f, true));
    g.drawText ("DYNAMIC EQ", title, juce::Justification::centredLeft, true);

    const auto mode = title.withX (title.getRight()).withWidth (rowWidth - title.getWidth());
    g.setColour (themePalette::themeMuted);
    g.setFont (visual::themeFont (10.0f, false));
    g.drawText (keyButton.getToggleState() ? "Reduce a band while the SIDECHAIN's level in it exceeds the threshold"
                                           : "Reduce a frequency band only when its level exceeds the threshold",
                mode, juce::Justification::centredLeft, true);

    paintMeter (g);
}

// Stacks title, value, gap and bar from the top, 59 pixels in full. Each row takes at most what is
// left, so at the minimum height of 40 the title and value use everything and the bar has no
// height.
void DynamicEQControls::paintMeter (juce::Graphics& g) const
{
    if (meterArea.getWidth() < 55 || meterArea.getHeight() < 40)
        return;

    auto area = meterArea.toFloat();

    g.setColour (themePalette::themeMuted);
    g.setFont (visual::themeFont (10.0f, true));
    g.drawText ("B" + juce::String (selectedBand + 1) + " REDUCTION",
                area.removeFromTop (std::min (area.getHeight(), 20.0f)), juce::Justification::centred, true);

    const auto reduction = shownReductionDb();
    g.setColour (themePalette::themeText);
    g.setFont (visual::themeFont (18.0f, true));
    g.drawText (meterValueText(), area.removeFromTop (std::min (area.getHeight(), 27.0f)),
                juce::Justification::centred, true);

    area.removeFromTop (std::min (area.getHeight(), 3.0f));
    auto row = area.removeFromTop (std::min (area.getHeight(), 9.0f));
    row = row.withTrimmedLeft (std::min (row.getWidth(), 8.0f));
    row = row.withTrimmedRight (std::min (row.getWidth(), 8.0f));

    g.setColour (meterTrackColour);
    g.fillRoundedRectangle (row, 4.5f);
    g.setColour (meterBarColour);
    // The bar grows in proportion to the reduction: 9 dB fills half the track, 44.5 of 89 pixels.
    g.fillRoundedRectangle (row.withWidth (std::max (row.getWidth() * reduction / meterFullScaleDb, 0.0f)), 4.5f);
}

// Places everything inside the margins. At 728 x 220 the usable area is 700 x 206: the key button
// starts at x 564, the meter is 116 wide at x 598, y 58, and the band panels get 576 x 181.
void DynamicEQControls::resized()
{
    const auto width = std::max (getWidth() - 2 * innerLeft, 0);
    const auto height = std::max (getHeight() - 2 * innerTop, 0);

    const auto titleRow = std::min (height, titleRowHeight);
    const auto buttonRow = std::min (height - titleRow, buttonRowHeight);
    const auto rowTop = innerTop + titleRow;
    const auto buttonTop = rowTop + buttonInset;
    const auto buttonHeight = std::max (buttonRow - 2 * buttonInset, 0);

    const auto block = std::min (width, bandBlockWidth);
    // Width still free in the block. Subtracting it from the block gives the next button's
    // position: x 16, then 64. Once it runs out, further buttons get zero width.
    auto left = block;
    for (std::size_t k = 0; k < bandCount; ++k)
    {
        const auto slot = std::min (left, bandSlotWidth);
        bandButtons[k].setBounds (innerLeft + block - left + buttonInset, buttonTop,
                                  std::max (slot - 2 * buttonInset, 0), buttonHeight);
        left -= slot;
    }

    const auto keyWidth = std::min (width - block, keyButtonWidth);
    keyButton.setBounds (innerLeft + width - keyWidth, buttonTop, keyWidth, buttonHeight);

    const auto meterWidth = std::min (width, std::clamp (width / 6, minimumMeterWidth, maximumMeterWidth));
    meterArea = { innerLeft + width - meterWidth, rowTop + buttonRow, meterWidth, height - titleRow - buttonRow };

    const auto bandWidth = width - meterWidth - std::min (width - meterWidth, meterGap);
    // The panels start level with the band buttons, not below them, because their own top strip
    // holds the DYNAMIC button. They share one rectangle since only the selected one is visible.
    for (auto& band : bands)
        band->setBounds (innerLeft, rowTop, bandWidth, height - titleRow);
}
