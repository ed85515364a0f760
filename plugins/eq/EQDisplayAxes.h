#pragma once

#include <juce_graphics/juce_graphics.h>

// The EQ display's plot and its two axes: 20 Hz to 20 kHz logarithmic across, -24 to +24 dB up.
// Drawing, the spectrum traces and the mouse all map through these, in single precision.
namespace eqaxes
{
inline constexpr float lowestHz = 20.0f;
inline constexpr float highestHz = 20000.0f;
inline constexpr float gainSpanDb = 24.0f;

// The plot inside a display of the given size: 52 px in on the left, 18 on the right, 14 at the
// top and 36 at the bottom, never negative.
juce::Rectangle<float> plotArea (juce::Rectangle<int> localBounds) noexcept;

float xForFrequency (juce::Rectangle<float> plot, float frequencyHz) noexcept;
float yForGain (juce::Rectangle<float> plot, float gainDb) noexcept;
float frequencyForX (juce::Rectangle<float> plot, float x) noexcept;
float gainForY (juce::Rectangle<float> plot, float y) noexcept;

// One sweep across the plot in `steps` equal steps of the logarithmic axis: the frequency of point
// i, and how many points (from 0) lie below half the rate, at most steps + 1.
float sweepFrequency (int point, int steps) noexcept;
int sweepPointsBelowHalfRate (int steps, double sampleRate) noexcept;

// The response curve's steps across a plot: one a pixel, from 80 to 800.
int curveSteps (juce::Rectangle<float> plot) noexcept;
} // namespace eqaxes
