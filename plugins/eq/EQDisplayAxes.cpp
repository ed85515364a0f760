/*
 * Converts between pixels in the plot and frequency or gain, in both directions. The x pair and
 * the y pair are inverses inside the plot, and both clamp, so a position outside it reads as the
 * nearest edge.
 */
#include "plugins/eq/EQDisplayAxes.h"

#include <cmath>

namespace eqaxes
{
namespace
{
// The natural logarithm of 1000, about 6.91, which scales the logarithm in xForFrequency to a
// fraction of the width.
const float decades = std::log (highestHz / lowestHz);
} // namespace

juce::Rectangle<float> plotArea (juce::Rectangle<int> localBounds) noexcept
{
    const auto bounds = localBounds.toFloat();
    // A display of 800 by 260 leaves a plot of 730 by 210.
    const auto width = juce::jmax (juce::jmax (bounds.getWidth() - 36.0f, 0.0f) - 34.0f, 0.0f);
    const auto height = juce::jmax (juce::jmax (bounds.getHeight() - 28.0f, 0.0f) - 22.0f, 0.0f);
    return { bounds.getX() + 52.0f, bounds.getY() + 14.0f, width, height };
}

float xForFrequency (juce::Rectangle<float> plot, float frequencyHz) noexcept
{
    return plot.getX() + plot.getWidth() * std::log (juce::jlimit (lowestHz, highestHz, frequencyHz) / lowestHz) / decades;
}

float yForGain (juce::Rectangle<float> plot, float gainDb) noexcept
{
    return plot.getY() + (gainSpanDb - juce::jlimit (-gainSpanDb, gainSpanDb, gainDb)) * plot.getHeight() / (2.0f * gainSpanDb);
}

float frequencyForX (juce::Rectangle<float> plot, float x) noexcept
{
    const auto tx = juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth());
    // Halfway across gives 20 times the square root of 1000, about 632 Hz.
    return lowestHz * std::pow (highestHz / lowestHz, tx);
}

float gainForY (juce::Rectangle<float> plot, float y) noexcept
{
    const auto ty = juce::jlimit (0.0f, 1.0f, (y - plot.getY()) / plot.getHeight());
    return gainSpanDb - 2.0f * gainSpanDb * ty;
}

float sweepFrequency (int point, int steps) noexcept
{
    const auto t = static_cast<float> (point) / static_cast<float> (steps);
    return lowestHz * std::pow (highestHz / lowestHz, t);
}

int sweepPointsBelowHalfRate (int steps, double sampleRate) noexcept
{
    const auto halfRate = static_cast<float> (sampleRate * 0.5);
    int points = 0;
    // Frequencies rise with the index, so the first one at or above half the rate ends the count.
    // At 44.1 kHz half is 22050 Hz and all steps + 1 points pass.
    while (points <= steps && sweepFrequency (points, steps) < halfRate)
        ++points;
    return points;
}

int curveSteps (juce::Rectangle<float> plot) noexcept
{
    return juce::jlimit (80, 800, static_cast<int> (plot.getWidth()));
}
} // namespace eqaxes
