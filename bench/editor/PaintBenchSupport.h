#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>

// What the paint benchmarks share: JUCE's software renderer into an image, the reference paint every
// view is measured against (a fixed 800-point path filled and stroked), their sizes and their main.
namespace paintbench
{
inline juce::Image softwareImage (int width, int height)
{
    return { juce::Image::ARGB, width, height, true, juce::SoftwareImageType() };
}

inline void ReferencePaint (benchmark::State& state)
{
    const auto width = static_cast<int> (state.range (0)), height = static_cast<int> (state.range (1));
    auto image = softwareImage (width, height);

    juce::Path path;
    for (int i = 0; i < 800; ++i)
    {
        const auto x = static_cast<float> (width) * static_cast<float> (i) / 799.0f;
        const auto y = static_cast<float> (height) * (0.5f + 0.4f * std::sin (0.05f * static_cast<float> (i)));
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    for (auto _ : state)
    {
        juce::Graphics g { image };
        g.setColour (juce::Colours::darkcyan.withAlpha (0.3f));
        g.fillPath (path);
        g.setColour (juce::Colours::cyan);
        g.strokePath (path, juce::PathStrokeType { 1.8f });
    }
}

// Times the component's own paint, or the component with its children, at its size into one image.
inline void timePaint (benchmark::State& state, juce::Component& component)
{
    auto image = softwareImage (component.getWidth(), component.getHeight());
    for (auto _ : state)
    {
        juce::Graphics g { image };
        component.paint (g);
    }
}

inline void timeWholePaint (benchmark::State& state, juce::Component& component)
{
    auto image = softwareImage (component.getWidth(), component.getHeight());
    for (auto _ : state)
    {
        juce::Graphics g { image };
        component.paintEntireComponent (g, true);
    }
}

inline void atDefaultAndMaximumSize (benchmark::internal::Benchmark* bench, int defaultWidth, int defaultHeight,
                                     int maximumWidth, int maximumHeight)
{
    bench->Args ({ defaultWidth, defaultHeight })->Args ({ maximumWidth, maximumHeight })
        ->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
}

// The benchmarks run with JUCE's GUI side initialised, as an editor's paint needs.
inline int runBenchmarks (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace paintbench
