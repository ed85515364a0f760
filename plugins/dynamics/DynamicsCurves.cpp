/*
 * Computes what a dynamics view shows as numbers and rectangles, without painting. Settings from
 * readCurveSettings go through steadyStateLevels or bandResponseLevels to give one dB value per
 * point, and steadyStatePoints or bandPoints maps those into a plot rectangle such as the one from
 * dynamicsViewLayout. The two routes have different axes, input level against -80 to 0 dB and
 * logarithmic frequency against -24 to 0 dB, so levels from one must not go to the other's point
 * function. reductionBar turns the live reduction into a meter separately.
 */
#include "plugins/dynamics/DynamicsCurves.h"

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/ClampOr.h"
#include "editor/ViewPanel.h"
#include "plugins/dynamics/DynamicsGainComputer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowestLevelDb = -80.0f;
constexpr float deepestCutDb = -24.0f;
constexpr float lowestBandHz = 200.0f;
constexpr float bandSpan = 80.0f; // 16 kHz / 200 Hz

float readOr (const std::atomic<float>* source, float fallback) noexcept
{
    if (source == nullptr)
        return fallback;

    // Relaxed loads set no order between parameters, so one set of settings can mix values from
    // before and after a change.
    return finiteOr (source->load (std::memory_order_relaxed), fallback);
}

// |H (e^jw)| of one section, in double precision; the complex division scales by the larger part
// of the denominator first so that it cannot overflow.
double sectionMagnitude (const BiquadCoefficients& c, double omega) noexcept
{
    const auto cos1 = std::cos (omega), sin1 = std::sin (omega);
    const auto cos2 = std::cos (2.0 * omega), sin2 = std::sin (2.0 * omega);

    const double nr = c.b0 + c.b1 * cos1 + c.b2 * cos2;
    const double ni = -(c.b1 * sin1 + c.b2 * sin2);
    // The leading 1.0 stands for a0, so the coefficients must already be divided by it.
    const double dr = 1.0 + c.a1 * cos1 + c.a2 * cos2;
    const double di = -(c.a1 * sin1 + c.a2 * sin2);

    double hr = 0.0, hi = 0.0;

    if (std::abs (dr) >= std::abs (di))
    {
        const auto ratio = di / dr;
        const auto scale = dr + di * ratio;
        hr = (nr + ni * ratio) / scale;
        hi = (ni - nr * ratio) / scale;
    }
    else
    {
        const auto ratio = dr / di;
        const auto scale = dr * ratio + di;
        hr = (nr * ratio + ni) / scale;
        hi = (ni * ratio - nr) / scale;
    }

    return std::hypot (hr, hi);
}

float fullScaleDb (DynamicsMode mode) noexcept
{
    // A reduction of 12 dB fills half the bar for the de-esser, a third for the compressor and
    // limiter, and 0.15 of it for the gate.
    switch (mode)
    {
        case DynamicsMode::gate:    return 80.0f;
        case DynamicsMode::deEsser: return 24.0f;
        case DynamicsMode::compressor:
        case DynamicsMode::limiter: break;
    }

    return 36.0f;
}
} // namespace

DynamicsCurveSettings readCurveSettings (const DynamicsParameterSources& sources) noexcept
{
    const DynamicsCurveSettings fallback;
    DynamicsCurveSettings settings;

    settings.thresholdDb = readOr (sources.threshold, fallback.thresholdDb);
    settings.ratio = std::max (readOr (sources.ratio, fallback.ratio), 1.0f);
    settings.kneeDb = std::max (readOr (sources.knee, fallback.kneeDb), 0.0f);
    settings.rangeDb = std::max (readOr (sources.range, fallback.rangeDb), 0.0f);
    settings.makeupDb = readOr (sources.makeup, fallback.makeupDb);
    // Mix arrives in percent: 35 becomes 0.35, and a null source reads as 100, fully wet.
    settings.mix = std::clamp (readOr (sources.mix, 100.0f) * 0.01f, 0.0f, 1.0f);
    settings.inputDb = readOr (sources.input, fallback.inputDb);
    settings.ceilingDb = readOr (sources.ceiling, fallback.ceilingDb);
    settings.frequencyHz = readOr (sources.frequency, fallback.frequencyHz);
    settings.q = readOr (sources.q, fallback.q);
    return settings;
}

DynamicsViewLayout dynamicsViewLayout (juce::Rectangle<float> bounds) noexcept
{
    DynamicsViewLayout layout;
    layout.panel = visual::viewPanelBounds (bounds);

    if (layout.panel.getWidth() < 175.0f || layout.panel.getHeight() < 100.0f)
        return layout;

    const auto cx = layout.panel.getX() + 16.0f;
    const auto cy = layout.panel.getY() + 12.0f;
    const auto cw = std::max (layout.panel.getWidth() - 32.0f, 0.0f);
    const auto ch = std::max (layout.panel.getHeight() - 24.0f, 0.0f);
    const auto titleHeight = std::min (ch, 22.0f);
    layout.title = { cx, cy, cw, titleHeight };
    layout.drawsTitle = true;

    const auto barColumn = layout.panel.getWidth() >= 340.0f ? 90.0f : 60.0f;
    const auto barWidth = std::min (cw, barColumn);
    const auto gap = std::min (cw - barWidth, 16.0f);
    const auto bodyY = cy + titleHeight;
    const auto bodyHeight = ch - titleHeight;

    // 25 px on the left for the level labels, 20 px below for the axis labels.
    layout.plot = { cx + 25.0f, bodyY + 3.0f,
                    std::max (std::max (cw - barWidth - gap - 25.0f, 0.0f) - 5.0f, 0.0f),
                    std::max (std::max (bodyHeight - 3.0f, 0.0f) - 20.0f, 0.0f) };
    layout.bar = { cx + cw - barWidth, bodyY, barWidth, bodyHeight };
    // A 175 px panel keeps its title and bar but leaves the plot 143 - 60 - 16 - 25 - 5 = 37 px,
    // too narrow to draw. The plot first reaches 60 at a panel width of 198.
    layout.drawsPlot = layout.plot.getWidth() >= 60.0f && layout.plot.getHeight() >= 35.0f;
    return layout;
}

float steadyStateInputDb (int i) noexcept
{
    // Steps of 0.4 dB: index 0 is -80, index 50 is -60 and index 200 is 0.
    return static_cast<float> (i) * 80.0f / 200.0f - 80.0f;
}

CurveLevels steadyStateLevels (DynamicsMode mode, const DynamicsCurveSettings& s) noexcept
{
    CurveLevels levels {};

    for (int i = 0; i < curvePointCount; ++i)
    {
        const auto in = steadyStateInputDb (i);
        auto out = in;

        switch (mode)
        {
            case DynamicsMode::compressor:
            {
                const auto reduction = softKneeReduction (in - s.thresholdDb, s.kneeDb, s.ratio);
                // The dry share is added as linear gain, not in dB. With 20 dB of reduction, no
                // makeup and a mix of 0.5, the gain is 0.05 + 0.5 = 0.55, a drop of about 5.2 dB
                // rather than 10. The 1e-9 floor on the next line keeps log10 finite.
                const auto gain = std::pow (10.0f, (s.makeupDb - reduction) / 20.0f) * s.mix + (1.0f - s.mix);
                out = in + 20.0f * std::log10 (std::max (gain, 1e-9f));
                break;
            }
            case DynamicsMode::gate:
                out = in - expanderReduction (s.thresholdDb, in, s.ratio, s.rangeDb);
                break;
            case DynamicsMode::limiter:
                // With 6 dB of input gain and a ceiling of -1, an input of -10 comes out at -4,
                // while -3 would reach 3 and is held at -1.
                out = std::min (s.ceilingDb, in + s.inputDb);
                break;
            case DynamicsMode::deEsser:
                break;
        }

        levels[static_cast<std::size_t> (i)] = out;
    }

    return levels;
}

float bandFrequencyHz (int i, double sampleRate) noexcept
{
    const auto t = static_cast<float> (i) / 200.0f;
    // Equal steps of i are equal frequency ratios: index 100 gives 200 * sqrt(80), about 1789 Hz,
    // and index 200 gives 16 kHz. The cap keeps points below half the sample rate, so at 8 kHz
    // those past 3992 Hz repeat that frequency.
    return std::min (lowestBandHz * std::pow (bandSpan, t), static_cast<float> (0.499 * sampleRate));
}

CurveLevels bandResponseLevels (const DynamicsCurveSettings& s, float reductionDb, double sampleRate) noexcept
{
    // A NaN rate reads as the lowest usable one.
    const auto fs = sampleRate >= 8000.0 ? sampleRate : 8000.0;
    const auto frequency = s.frequencyHz < lowestBandHz ? lowestBandHz
                                                        : std::min (s.frequencyHz, static_cast<float> (0.45 * fs));
    const auto q = s.q < 0.25f ? 0.25f : std::min (s.q, 8.0f);
    // Reduction counts as positive dB, so the sign flips to make the bell a cut: 6 becomes a gain
    // of -6 dB.
    const auto section = designBiquad (BiquadType::bell, frequency, q, -reductionDb, fs);

    CurveLevels levels {};

    for (int i = 0; i < curvePointCount; ++i)
    {
        const auto omega = juce::MathConstants<double>::twoPi * static_cast<double> (bandFrequencyHz (i, fs)) / fs;
        // The 1e-10 floor keeps log10 away from zero; the resulting -200 dB is then clamped to
        // -24.
        const auto level = static_cast<float> (20.0 * std::log10 (std::max (sectionMagnitude (section, omega), 1e-10)));
        levels[static_cast<std::size_t> (i)] = std::clamp (level, deepestCutDb, 0.0f);
    }

    return levels;
}

CurvePoints steadyStatePoints (juce::Rectangle<float> plot, const CurveLevels& levels) noexcept
{
    CurvePoints points;

    for (int i = 0; i < curvePointCount; ++i)
    {
        const auto out = std::clamp (levels[static_cast<std::size_t> (i)], lowestLevelDb, 0.0f);
        // Pixel y grows downwards, so heights are taken off the bottom edge. An input of -40 dB
        // lands halfway across, and an output of -20 dB three quarters of the way up. Outputs
        // above 0 dB, as makeup gain can give, stay on the top edge.
        points[static_cast<std::size_t> (i)] = { plot.getX() + plot.getWidth() * (steadyStateInputDb (i) + 80.0f) / 80.0f,
                                                 plot.getBottom() - plot.getHeight() * (out + 80.0f) / 80.0f };
    }

    return points;
}

CurvePoints bandPoints (juce::Rectangle<float> plot, const CurveLevels& levels) noexcept
{
    CurvePoints points;

    for (int i = 0; i < curvePointCount; ++i)
    {
        const auto t = static_cast<float> (i) / 200.0f;
        // Relies on bandResponseLevels having clamped the levels to -24 to 0, since nothing is
        // clamped here: -6 dB sits at 18 / 24 of the height. The x step matches the exponent in
        // bandFrequencyHz, which makes the axis logarithmic.
        points[static_cast<std::size_t> (i)] = { plot.getX() + plot.getWidth() * t,
                                                 plot.getBottom() - plot.getHeight() * (levels[static_cast<std::size_t> (i)] + 24.0f) / 24.0f };
    }

    return points;
}

int thresholdLineX (juce::Rectangle<float> plot, float thresholdDb) noexcept
{
    // Must keep the same x mapping as steadyStatePoints, or the line would leave the curve's knee.
    // A threshold of -20 dB falls three quarters across, cut to a whole pixel.
    return static_cast<int> (plot.getX() + plot.getWidth() * (std::clamp (thresholdDb, lowestLevelDb, 0.0f) + 80.0f) / 80.0f);
}

float shownReductionDb (float liveReductionDb) noexcept
{
    // A NaN fails the comparison too and shows as 0.
    return liveReductionDb > 0.0f ? liveReductionDb : 0.0f;
}

ReductionBar reductionBar (DynamicsMode mode, juce::Rectangle<float> area, float liveReductionDb)
{
    ReductionBar bar;
    bar.reductionDb = shownReductionDb (liveReductionDb);

    const auto x = area.getX(), w = area.getWidth();
    const auto top = area.getY() + 4.0f;
    const auto available = std::max (std::max (area.getHeight() - 4.0f, 0.0f) - 8.0f, 0.0f);
    const auto valueHeight = std::min (available, 30.0f);
    const auto rest = available - valueHeight;

    bar.track = { x + 0.33f * w, top + 5.0f, std::max (w - 2.0f * 0.33f * w, 0.0f), std::max (rest - 10.0f, 0.0f) };
    bar.fraction = std::clamp (bar.reductionDb / fullScaleDb (mode), 0.0f, 1.0f);
    // withHeight keeps the top edge, so the fill grows downwards: 12 dB on a compressor covers the
    // top third of the track.
    bar.fill = bar.track.withHeight (std::max (bar.track.getHeight() * bar.fraction, 0.0f));
    bar.value = { x, top + available - valueHeight, w, valueHeight };
    bar.caption = { x, top + rest - std::min (rest, 13.0f), w, std::min (rest, 13.0f) };
    // The text uses the reduction before it is limited to full scale: 40 dB on a compressor fills
    // the bar and still reads 40.0 dB.
    bar.text = juce::String (bar.reductionDb, 1) + " dB";
    return bar;
}
