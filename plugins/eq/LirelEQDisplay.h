#pragma once

#include "plugins/eq/EQCurve.h"
#include "plugins/eq/EQHandles.h"
#include "plugins/eq/SpectrumAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

// The parameters behind one handle; null where the state has no such parameter.
struct EQHandle
{
    juce::RangedAudioParameter* freqParameter = nullptr;
    juce::RangedAudioParameter* gainParameter = nullptr;
    const std::atomic<float>* freqValue = nullptr;
    const std::atomic<float>* gainValue = nullptr;
};

// The stroke of the response curve and the area between it and the 0 dB line.
struct EQCurvePaths
{
    juce::Path stroke;
    juce::Path fill;
};

// The EQ's graph: grid, live input and output spectra, the summed response of its seven sections
// with the live dynamic reductions, and five handles that drag frequency and gain through the host.
// It reads the audio side only through lock-free values: the raw parameters, the spectrum tap and
// the reductions, and the processor's rate through sampleRateSource.
class LirelEQDisplay : public juce::Component, public juce::Timer
{
public:
    using Reductions = std::array<std::atomic<float>, 3>;

    LirelEQDisplay (const juce::AudioProcessorValueTreeState& parameters, std::function<double()> sampleRateSource,
                    SpectrumTap& spectrumTap, const Reductions& dynamicReductions);
    ~LirelEQDisplay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // 24 times a second: new spectra, then a repaint when showing.
    void timerCallback() override;

    juce::Rectangle<float> getPlotArea() const noexcept;

    // What paint draws, read from the live values now.
    juce::Point<float> handlePosition (int handle) const noexcept;
    EQCurveSettings curveSettings() const noexcept;
    double curveSampleRate() const;
    float curveLevelDbAt (float frequencyHz) const;
    EQCurvePaths responseCurvePaths (juce::Rectangle<float> plot) const;
    int draggedHandle() const noexcept { return dragHandle; }
    const SpectrumAnalyser& spectrum() const noexcept { return analyser; }

    // Called with the bell (0, 1, 2) when a press picks a bell handle, before its gestures open.
    std::function<void (int)> onBandSelected;

private:
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawHandles (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawScaleLabels (juce::Graphics& g, juce::Rectangle<float> plot) const;

    std::array<juce::Point<float>, eqhandles::count> handleCentres (juce::Rectangle<float> plot) const noexcept;
    juce::Point<float> handleCentre (juce::Rectangle<float> plot, int handle) const noexcept;
    void endDragGestures();

    // The raw values the curve reads, in the order of EQCurveSettings; null where missing.
    enum class CurveInput { hp, lsf, lsg, b1f, b1g, b1q, b2f, b2g, b2q, b3f, b3g, b3q, hsf, hsg, lp, out, count };
    float curveInput (CurveInput input) const noexcept;

    std::array<EQHandle, eqhandles::count> handles;
    std::array<const std::atomic<float>*, static_cast<std::size_t> (CurveInput::count)> curveInputs {};
    const std::function<double()> sampleRateSource;
    SpectrumAnalyser analyser;
    const Reductions& dynamicReductions;
    int dragHandle = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirelEQDisplay)
};
