#pragma once

#include "plugins/dynamics/DynamicsCurves.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The raw parameter values of a build's state, looked up by the identifiers the curves read.
DynamicsParameterSources dynamicsParameterSources (const juce::AudioProcessorValueTreeState& state);

// The curve view of the dynamics editors: the steady-state curve of the build's gain computer (or,
// in the de-esser, its bell's response with the live cut) and a bar with the live reduction. It has
// no timer: the editor repaints it, and every paint reads the parameters and the readout afresh.
class DynamicsVisual : public juce::Component
{
public:
    DynamicsVisual (DynamicsMode mode, const DynamicsParameterSources& parameters,
                    const std::atomic<float>* liveReduction, std::function<double()> sampleRateSource,
                    juce::Colour accent);
    ~DynamicsVisual() override;

    void paint (juce::Graphics& g) override;

    // The reduction the bar shows now.
    float liveReductionDb() const noexcept;

    // The rate the band curve is computed at: the source's, or 48000 without one.
    double sampleRate() const;

private:
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawSteadyStateCurve (juce::Graphics& g, juce::Rectangle<float> plot, const DynamicsCurveSettings& settings) const;
    void drawBandCurve (juce::Graphics& g, juce::Rectangle<float> plot, const DynamicsCurveSettings& settings,
                        float reductionDb) const;
    void drawReductionBar (juce::Graphics& g, juce::Rectangle<float> area, float reductionDb) const;
    void strokeCurve (juce::Graphics& g, const CurvePoints& points) const;

    const DynamicsMode mode;
    const DynamicsParameterSources parameters;
    const std::atomic<float>* const liveReduction;
    const std::function<double()> sampleRateSource;
    const juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsVisual)
};
