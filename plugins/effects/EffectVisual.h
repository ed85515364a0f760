#pragma once

#include "plugins/effects/EffectDrawings.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A parameter's raw value by identifier, or 0 when the state has no such parameter.
float effectParameterValue (const juce::AudioProcessorValueTreeState& state, const char* id);

DecayShapeValues readDecayShapeValues (const juce::AudioProcessorValueTreeState& state);
EchoPatternValues readEchoPatternValues (const juce::AudioProcessorValueTreeState& state);
TransferCurveValues readTransferCurveValues (const juce::AudioProcessorValueTreeState& state);
StereoFieldValues readStereoFieldValues (const juce::AudioProcessorValueTreeState& state);

// The picture of the effects editors: one drawing computed from the parameters alone, never from
// audio or engine state. It has no timer: the editor repaints it, and every paint looks the
// parameters up afresh.
class EffectVisual : public juce::Component
{
public:
    EffectVisual (const juce::AudioProcessorValueTreeState& parameters, EffectMode mode);
    ~EffectVisual() override;

    void paint (juce::Graphics& g) override;

private:
    void drawDecayShape (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawEchoPattern (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawTransferCurve (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawStereoField (juce::Graphics& g, juce::Rectangle<float> plot) const;
    static void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

    const juce::AudioProcessorValueTreeState& parameters;
    const EffectMode mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectVisual)
};
