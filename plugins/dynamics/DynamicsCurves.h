#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <cstdint>

// What the curve view draws; each value is the PluginKind of the build it draws for.
enum class DynamicsMode : std::int32_t
{
    compressor = 2,
    gate = 3,
    deEsser = 4,
    limiter = 5
};

// The raw parameter values the curve view reads; a build leaves the ones it lacks null.
struct DynamicsParameterSources
{
    const std::atomic<float>* threshold = nullptr;
    const std::atomic<float>* ratio = nullptr;
    const std::atomic<float>* knee = nullptr;
    const std::atomic<float>* range = nullptr;
    const std::atomic<float>* makeup = nullptr;
    const std::atomic<float>* mix = nullptr;
    const std::atomic<float>* input = nullptr;
    const std::atomic<float>* ceiling = nullptr;
    const std::atomic<float>* frequency = nullptr;
    const std::atomic<float>* q = nullptr;
};

// One paint's settings. A missing parameter, and a NaN or infinite value a host sent, read as these
// defaults, so no curve coordinate is ever NaN. Mix is a proportion.
struct DynamicsCurveSettings
{
    float thresholdDb = -18.0f;
    float ratio = 1.0f;
    float kneeDb = 0.0f;
    float rangeDb = 0.0f;
    float makeupDb = 0.0f;
    float mix = 1.0f;
    float inputDb = 0.0f;
    float ceilingDb = 0.0f;
    float frequencyHz = 6500.0f;
    float q = 1.0f;
};

// Ratio at least 1, knee and range at least 0, mix within 0 .. 1.
DynamicsCurveSettings readCurveSettings (const DynamicsParameterSources& sources) noexcept;

// The view's areas for its bounds: the panel; the title once the panel is 175 x 100; the plot and
// the reduction bar once the plot is at least 60 x 35. The bar column is 90 px from a 340 px panel.
struct DynamicsViewLayout
{
    juce::Rectangle<float> panel, title, plot, bar;
    bool drawsTitle = false;
    bool drawsPlot = false;
};

DynamicsViewLayout dynamicsViewLayout (juce::Rectangle<float> bounds) noexcept;

inline constexpr int curvePointCount = 201;
using CurveLevels = std::array<float, curvePointCount>;

// The steady-state output level in dB for the inputs -80 .. 0 dB in 0.4 dB steps, through the
// build's own gain computer; the identity in any mode without one.
CurveLevels steadyStateLevels (DynamicsMode mode, const DynamicsCurveSettings& settings) noexcept;

// The input level of steady-state point i.
float steadyStateInputDb (int i) noexcept;

// The response in dB, limited to -24 .. 0, of the de-esser's bell cut by reductionDb, at 201
// frequencies from 200 Hz to 16 kHz on a logarithmic axis (limited to 0.499 of the rate).
CurveLevels bandResponseLevels (const DynamicsCurveSettings& settings, float reductionDb, double sampleRate) noexcept;

// The frequency of band point i at this rate.
float bandFrequencyHz (int i, double sampleRate) noexcept;

using CurvePoints = std::array<juce::Point<float>, curvePointCount>;

// Plot positions: both axes -80 .. 0 dB for the steady state; 200 Hz .. 16 kHz by 0 .. -24 dB for the band.
CurvePoints steadyStatePoints (juce::Rectangle<float> plot, const CurveLevels& levels) noexcept;
CurvePoints bandPoints (juce::Rectangle<float> plot, const CurveLevels& levels) noexcept;

// The whole-pixel x of the threshold line.
int thresholdLineX (juce::Rectangle<float> plot, float thresholdDb) noexcept;

// The reduction bar: full at 80 dB for the gate, 24 dB for the de-esser and 36 dB otherwise. A
// negative or NaN reduction (the processor's initial -200 too) reads as 0 dB.
struct ReductionBar
{
    float reductionDb = 0.0f;
    float fraction = 0.0f;
    juce::Rectangle<float> track, fill, value, caption;
    juce::String text;
};

ReductionBar reductionBar (DynamicsMode mode, juce::Rectangle<float> area, float liveReductionDb);

// The live reduction as drawn: negative and NaN read as 0.
float shownReductionDb (float liveReductionDb) noexcept;
