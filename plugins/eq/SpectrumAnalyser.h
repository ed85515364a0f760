#pragma once

#include "plugins/eq/SpectrumTap.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

// The latest window of one ring's samples and its smoothed spectrum.
struct SpectrumTrace
{
    static constexpr int windowSize = 2048;
    static constexpr int numBins = windowSize / 2 + 1;
    static constexpr float floorDb = -120.0f;

    void clear() noexcept;

    std::array<float, windowSize> left {};
    std::array<float, windowSize> right {};
    std::array<float, numBins> levelsDb = filledWith (floorDb);
    std::int32_t writePos = 0; // next sample; the oldest once the window is full
    std::int32_t filled = 0;
    std::int32_t fresh = 0; // arrived since the last analysis
    bool hasFrame = false;

private:
    static std::array<float, numBins> filledWith (float value) noexcept;
};

// Where the spectrum's texts go in a plot: the three legend boxes along its top and the box of
// one dB scale label on its right.
struct SpectrumLegend
{
    juce::Rectangle<float> pre, post, title;
};

SpectrumLegend spectrumLegend (juce::Rectangle<float> plot) noexcept;
juce::Rectangle<float> spectrumScaleLabelBox (juce::Rectangle<float> plot, int levelDb) noexcept;

// The smoothed input and output spectra of the EQ, drawn behind its curve. It lives on the message
// thread as the rings' single consumer; while it exists the processor pushes into them.
class SpectrumAnalyser
{
public:
    explicit SpectrumAnalyser (SpectrumTap& tap);
    ~SpectrumAnalyser();

    // One timer tick: takes what arrived in both rings and analyses each trace. Allocates nothing.
    void update() noexcept;

    // Both traces under the plot's clip, then the legend and the dB scale. Nothing in a plot under 10 px.
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> plot) const;

    // The line a trace is drawn along in a plot; empty before its first spectrum.
    juce::Path tracePath (juce::Rectangle<float> plot, const SpectrumTrace& trace) const;

    const SpectrumTrace& preTrace() const noexcept { return pre; }
    const SpectrumTrace& postTrace() const noexcept { return post; }
    double collectedSampleRate() const noexcept { return sampleRate; }

private:
    static constexpr int fftOrder = 11;
    using Window = std::array<float, SpectrumTrace::windowSize>;

    static Window hannWindow() noexcept;
    static float sumOf (const Window& values) noexcept;

    void analyse (SpectrumTrace& trace) noexcept;
    void transform (const std::array<float, SpectrumTrace::windowSize>& channel, std::int32_t oldest) noexcept;
    void drawTrace (juce::Graphics& g, juce::Rectangle<float> plot, const SpectrumTrace& trace, juce::Colour colour) const;

    SpectrumTap& tap;
    juce::dsp::FFT fft { fftOrder };
    SpectrumTrace pre;
    SpectrumTrace post;
    Window window = hannWindow();
    std::array<float, 2 * SpectrumTrace::windowSize> fftBuffer {};
    float windowSum = sumOf (window);
    double sampleRate;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};
