#pragma once

#include "core/LirelProcessor.h"
#include "editor/Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The editor of every module: header with presets and A/B compare, one knob per parameter, a help line.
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
    void presetChosen();
    void slotAClicked();
    void slotBClicked();
    void copyClicked();

    void addKnob (juce::RangedAudioParameter& parameter);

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
    std::vector<std::unique_ptr<juce::Label>> knobLabels;
    std::vector<std::unique_ptr<juce::Slider>> knobs;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirelEditor)
};
