#pragma once

#include "editor/KnobAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The strip under the EQ display that sets up the three dynamic bells: band choice, detector key,
// the chosen bell's switch and five knobs, and a meter of the reduction that bell takes right now.
// All three bells' controls exist at once in the same place; only the chosen one is visible.
class DynamicEQControls : public juce::Component, public juce::Timer
{
public:
    using Reductions = std::array<std::atomic<float>, 3>;

    // One bell's switch and knobs, bound to "d<n>on" and "d<n>th" .. "d<n>release"; a control
    // whose parameter the state lacks stays disabled.
    class BandControls : public juce::Component, private juce::Button::Listener
    {
    public:
        BandControls (juce::AudioProcessorValueTreeState& parameters, int bandNumber);
        ~BandControls() override;

        void resized() override;

        // Brings the switch's text in line with its toggle state.
        void refreshDynamicButton();

    private:
        void buttonClicked (juce::Button*) override { refreshDynamicButton(); }
        void buttonStateChanged (juce::Button*) override { refreshDynamicButton(); }

        static constexpr std::size_t knobCount = 5;

        juce::TextButton dynamicButton;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> dynamicAttachment;
        std::array<juce::Label, knobCount> labels;
        std::array<juce::Slider, knobCount> knobs;
        std::array<std::unique_ptr<KnobAttachment>, knobCount> knobAttachments;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControls)
    };

    // The reductions are the processor's, in dB, written by the audio thread.
    DynamicEQControls (juce::AudioProcessorValueTreeState& parameters, const Reductions& dynamicReductions);
    ~DynamicEQControls() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows bell 0, 1 or 2; any index is clamped to those.
    void selectBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }

    // Brings the key button's text in line with its toggle state.
    void refreshKeyButton();

    // 20 times a second: texts in step with automation, presets and A/B, then a repaint when showing.
    void timerCallback() override;

    juce::Rectangle<int> getMeterArea() const noexcept { return meterArea; }

    // The chosen bell's reduction as the meter shows it: 0 to 18 dB, 0 for anything unusable.
    float shownReductionDb() const noexcept;
    // Its text, with one decimal: "4.6 dB".
    juce::String meterValueText() const;

private:
    void paintMeter (juce::Graphics& g) const;

    static constexpr std::size_t bandCount = 3;

    const Reductions& dynamicReductions;
    std::array<juce::TextButton, bandCount> bandButtons;
    std::array<std::unique_ptr<BandControls>, bandCount> bands;
    juce::TextButton keyButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> keyAttachment;
    juce::Rectangle<int> meterArea;
    int selectedBand = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicEQControls)
};
