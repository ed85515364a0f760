/*
 * Gathers stereo frames from two rings into circular windows, turns each full window into smoothed
 * dB levels and draws the levels as a line across the plot. An update drains both rings before it
 * analyses either trace, and drawing only reads what the last update left. Both channels of a
 * trace go through one scratch buffer, so the left result is copied out before the right is
 * transformed. A changed sample rate empties the rings and both traces.
 */
#include "plugins/eq/SpectrumAnalyser.h"

#include "editor/ThemeFont.h"
#include "plugins/eq/EQDisplayAxes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int windowSize = SpectrumTrace::windowSize;
constexpr int numBins = SpectrumTrace::numBins;
constexpr float legendHeight = 14.0f;
constexpr float labelHalfHeight = 7.0f;
constexpr float traceRangeDb = 100.0f;

const juce::Colour preTraceColour { 0x997d95a8u };
const juce::Colour postTraceColour { 0xaa42cbbbu };
const juce::Colour preLegendColour { 0xff9aaebau };
const juce::Colour postLegendColour { 0xff42cbbbu };
const juce::Colour scaleColour { 0xff869dabu };

// Per tick while no samples arrive: 96 dB a second at 24 Hz.
constexpr float decayPerTickDb = 4.0f;
// The share of the gap closed per analysis. From -60 dB towards -20 a level rises to -35.2; from
// -20 towards -60 it falls only to -26.4.
constexpr float riseCoefficient = 0.62f;
constexpr float fallCoefficient = 0.16f;
// As a power this is -120 dB, the same level as SpectrumTrace::floorDb, so the logarithm never
// sees zero.
constexpr float powerFloor = 1.0e-12f;

void takeFrame (SpectrumTrace& trace, const SpectrumFrame& frame) noexcept
{
    const auto position = static_cast<std::size_t> (trace.writePos);
    trace.left[position] = frame.left;
    trace.right[position] = frame.right;
    trace.writePos = (trace.writePos + 1) % windowSize;
    // Both counts stop at the window size: a burst longer than 2048 frames leaves just its last
    // 2048 in the window.
    trace.filled = std::min (trace.filled + 1, windowSize);
    trace.fresh = std::min (trace.fresh + 1, windowSize);
}
} // namespace

// With filled at 0 no analysis runs until a whole new window has arrived, and with hasFrame false
// that analysis replaces the levels instead of easing towards them.
void SpectrumTrace::clear() noexcept
{
    left.fill (0.0f);
    right.fill (0.0f);
    levelsDb.fill (floorDb);
    writePos = 0;
    filled = 0;
    fresh = 0;
    hasFrame = false;
}

std::array<float, SpectrumTrace::numBins> SpectrumTrace::filledWith (float value) noexcept
{
    std::array<float, numBins> values;
    values.fill (value);
    return values;
}

// Width is handed out from the left, so a narrow plot starves the title first and no box gets a
// negative width. A plot 50 wide has room for 42: 26 for pre, 16 for post, 0 for the title.
SpectrumLegend spectrumLegend (juce::Rectangle<float> plot) noexcept
{
    const auto y = plot.getY();
    const auto height = std::min (plot.getHeight(), legendHeight);
    const auto x = plot.getX() + 8.0f;
    const auto room = std::max (plot.getRight() - x, 0.0f);

    const auto preWidth = std::min (room, 26.0f);
    const auto postWidth = std::min (room - preWidth, 32.0f);
    const auto titleWidth = room - preWidth - postWidth;

    return { { x, y, preWidth, height },
             { x + preWidth, y, postWidth, height },
             { x + preWidth + postWidth, y, titleWidth, height } };
}

juce::Rectangle<float> spectrumScaleLabelBox (juce::Rectangle<float> plot, int levelDb) noexcept
{
    const auto level = static_cast<float> (levelDb);
    // Levels run downwards from 0 dB at the top: in a plot 200 high, -25 dB lies 50 below the top
    // edge.
    const auto yLevel = plot.getY() - level * plot.getHeight() / traceRangeDb;
    // Kept inside the plot; on a plot lower than the label the top wins.
    const auto centre = plot.getY() + labelHalfHeight > yLevel ? plot.getY() + labelHalfHeight
                                                               : std::min (plot.getBottom() - labelHalfHeight, yLevel);
    return { plot.getRight() - 32.0f, centre - labelHalfHeight, 30.0f, 2.0f * labelHalfHeight };
}

SpectrumAnalyser::SpectrumAnalyser (SpectrumTap& source)
    : tap (source),
      sampleRate (source.sampleRate.load (std::memory_order_relaxed))
{
    // Frames left in the rings from earlier are dropped before collection is switched on, so they
    // cannot join the first window.
    tap.pre.discard();
    tap.post.discard();
    tap.active.store (true, std::memory_order_relaxed);
}

SpectrumAnalyser::~SpectrumAnalyser()
{
    tap.active.store (false, std::memory_order_relaxed);
}

SpectrumAnalyser::Window SpectrumAnalyser::hannWindow() noexcept
{
    Window values;
    // 2047 is windowSize - 1, which brings the window down to zero at both ends; the two must
    // change together.
    for (int i = 0; i < windowSize; ++i)
        values[static_cast<std::size_t> (i)] = 0.5f - 0.5f * std::cos (static_cast<float> (i) * 6.2831855f / 2047.0f);
    return values;
}

float SpectrumAnalyser::sumOf (const Window& values) noexcept
{
    float sum = 0.0f;
    for (const auto value : values)
        sum += value;
    return sum;
}

void SpectrumAnalyser::update() noexcept
{
    // Written so that a NaN rate counts as a change.
    const auto rate = tap.sampleRate.load (std::memory_order_relaxed);
    if (! (rate == sampleRate))
    {
        sampleRate = rate;
        // Frames taken at the old rate would land in the wrong bins at the new one, so rings and
        // windows are emptied before the drain below.
        tap.pre.discard();
        tap.post.discard();
        pre.clear();
        post.clear();
    }

    tap.pre.drain ([this] (const SpectrumFrame& frame) { takeFrame (pre, frame); });
    tap.post.drain ([this] (const SpectrumFrame& frame) { takeFrame (post, frame); });

    analyse (pre);
    analyse (post);
}

void SpectrumAnalyser::transform (const std::array<float, windowSize>& channel, std::int32_t oldest) noexcept
{
    // The transform works in place, so the buffer still holds the previous channel's result.
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    // Unrolls the circle into time order: with oldest at 2000, i = 48 reads index 0.
    for (std::size_t i = 0; i < static_cast<std::size_t> (windowSize); ++i)
        fftBuffer[i] = channel[(static_cast<std::size_t> (oldest) + i) % static_cast<std::size_t> (windowSize)] * window[i];

    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), true);

    // A full-scale sine reads about 0 dB in its bin: the window's gain out, both sides of the
    // spectrum in, except at DC and at half the rate.
    for (std::size_t k = 0; k < static_cast<std::size_t> (numBins); ++k)
    {
        // A sine of amplitude 1 centred on a bin gives a magnitude of about windowSum / 2, which
        // the factor 2 brings back to 1.
        const auto scale = k == 0 || k == static_cast<std::size_t> (numBins - 1) ? 1.0f : 2.0f;
        const auto amplitude = scale / windowSum * fftBuffer[k];
        fftBuffer[k] = amplitude * amplitude;
    }
}

void SpectrumAnalyser::analyse (SpectrumTrace& trace) noexcept
{
    if (trace.filled < windowSize)
        return;

    // Without new samples the old window would give the same spectrum again, so the levels sink
    // instead: from -20 dB they reach the floor after 25 ticks.
    if (trace.fresh == 0)
    {
        if (trace.hasFrame)
            for (auto& level : trace.levelsDb)
                level = std::max (level - decayPerTickDb, SpectrumTrace::floorDb);
        return;
    }

    trace.fresh = 0;

    std::array<float, numBins> leftPowers;
    // The window is full here, so writePos is also the index of the oldest sample.
    transform (trace.left, trace.writePos);
    std::copy_n (fftBuffer.begin(), numBins, leftPowers.begin());
    transform (trace.right, trace.writePos);

    for (std::size_t k = 0; k < static_cast<std::size_t> (numBins); ++k)
    {
        // The channels are averaged as powers, so a tone in just one of them reads 3 dB lower than
        // the same tone in both.
        auto power = (leftPowers[k] + fftBuffer[k]) * 0.5f;
        power = power > powerFloor ? power : powerFloor; // a NaN power too
        const auto levelDb = 10.0f * std::log10 (power);

        auto& level = trace.levelsDb[k];
        const auto coefficient = ! trace.hasFrame ? 1.0f : levelDb > level ? riseCoefficient : fallCoefficient;
        level = level + (levelDb - level) * coefficient;
    }

    // Set after the loop, because every bin of a first spectrum must still see it false.
    trace.hasFrame = true;
}

juce::Path SpectrumAnalyser::tracePath (juce::Rectangle<float> plot, const SpectrumTrace& trace) const
{
    juce::Path path;
    // The negated test also turns away a NaN rate, before the division by it below.
    if (! trace.hasFrame || ! (sampleRate > 0.0))
        return path;

    const auto steps = std::max (1, static_cast<int> (plot.getWidth()));
    const auto points = eqaxes::sweepPointsBelowHalfRate (steps, sampleRate);
    const auto binsPerHz = static_cast<float> (static_cast<double> (windowSize) / sampleRate);

    for (int i = 0; i < points; ++i)
    {
        const auto t = static_cast<float> (i) / static_cast<float> (steps);
        const auto position = eqaxes::sweepFrequency (i, steps) * binsPerHz;
        // The cap at numBins - 2 keeps k + 1 inside the array. At 48 kHz, 1000 Hz gives position
        // 42.67: bin 42 with a fraction of 0.67.
        const auto bin = static_cast<int> (juce::jlimit (0.0f, static_cast<float> (numBins - 2), position));
        const auto fraction = juce::jlimit (0.0f, 1.0f, position - static_cast<float> (bin));
        const auto k = static_cast<std::size_t> (bin);
        const auto level = (1.0f - fraction) * trace.levelsDb[k] + fraction * trace.levelsDb[k + 1];

        // Levels between -100 and -120 dB rest on the bottom edge.
        const juce::Point<float> point { plot.getX() + plot.getWidth() * t,
                                         plot.getY() + plot.getHeight() * juce::jlimit (0.0f, 1.0f, -level / traceRangeDb) };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    return path;
}

void SpectrumAnalyser::drawTrace (juce::Graphics& g, juce::Rectangle<float> plot, const SpectrumTrace& trace,
                                  juce::Colour colour) const
{
    const auto path = tracePath (plot, trace);
    if (path.isEmpty())
        return;

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.25f));
}

void SpectrumAnalyser::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    if (plot.getWidth() < 10.0f || plot.getHeight() < 10.0f)
        return;

    {
        // The scope ends the clip before the legend and scale are drawn.
        const juce::Graphics::ScopedSaveState saved { g };
        g.reduceClipRegion (juce::roundToInt (plot.getX()), juce::roundToInt (plot.getY()),
                            juce::roundToInt (plot.getWidth()), juce::roundToInt (plot.getHeight()));
        drawTrace (g, plot, pre, preTraceColour);
        drawTrace (g, plot, post, postTraceColour);
    }

    g.setFont (visual::themeFont (9.0f, false));
    const auto legend = spectrumLegend (plot);
    g.setColour (preLegendColour);
    g.drawText ("PRE", legend.pre, juce::Justification::centredLeft, true);
    g.setColour (postLegendColour);
    g.drawText ("POST", legend.post, juce::Justification::centredLeft, true);
    g.setColour (scaleColour);
    g.drawText ("SPECTRUM (dBFS approx.)", legend.title, juce::Justification::centredLeft, true);

    for (const int levelDb : { 0, -25, -50, -75, -100 })
        g.drawText (juce::String (levelDb), spectrumScaleLabelBox (plot, levelDb), juce::Justification::centredRight, true);
}
