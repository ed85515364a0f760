/*
 * Draws the curve plot and the reduction bar on their panel. Each paint takes one layout, one copy
 * of the settings and one reduction, and hands them down to the drawing methods, so the parts of a
 * frame agree even while the audio side changes the atomics. The levels, the plot positions and
 * the bar geometry come from the DynamicsCurves functions; the code here adds colours, strokes and
 * labels. The de-esser branches off for its axis labels and its curve, while the other modes share
 * the steady-state drawing.
 */
#include "plugins/dynamics/DynamicsVisual.h"

#include "editor/ThemeFont.h"
#include "editor/ViewPanel.h"

#include <algorithm>

namespace
{
const juce::Colour identityColour { 0xff53646eu };
const juce::Colour trackColour { 0xff223440u };
const juce::Colour valueColour { 0xffd8e6e9u };
const juce::Colour captionColour { 0xff91a8b0u };

constexpr float barCorner = 4.0f;

// The compressor breaks out to the return after the switch, which also gives a title to a value
// that matches no enumerator.
const char* titleFor (DynamicsMode mode) noexcept
{
    switch (mode)
    {
        case DynamicsMode::gate:       return "EXPANSION - CLOSED STATE";
        case DynamicsMode::deEsser:    return "LIVE BAND REDUCTION";
        case DynamicsMode::limiter:    return "LIMITER - IDEAL STEADY STATE";
        case DynamicsMode::compressor: break;
    }

    return "COMPRESSION - STEADY STATE";
}

// JUCE returns null for an identifier the state does not have, which is how a build's absent
// parameters reach the curve settings as defaults.
const std::atomic<float>* rawValue (const juce::AudioProcessorValueTreeState& state, const char* id)
{
    return state.getRawParameterValue (id);
}
} // namespace

// The result points at atomics that belong to the state, so the state must outlive every holder of
// these pointers.
DynamicsParameterSources dynamicsParameterSources (const juce::AudioProcessorValueTreeState& state)
{
    DynamicsParameterSources sources;
    sources.threshold = rawValue (state, "threshold");
    sources.ratio = rawValue (state, "ratio");
    sources.knee = rawValue (state, "knee");
    sources.range = rawValue (state, "range");
    sources.makeup = rawValue (state, "makeup");
    sources.mix = rawValue (state, "mix");
    sources.input = rawValue (state, "input");
    sources.ceiling = rawValue (state, "ceiling");
    sources.frequency = rawValue (state, "freq");
    sources.q = rawValue (state, "q");
    return sources;
}

// Nothing is read here: the view keeps the pointers and the callback, so what they refer to must
// outlive it.
DynamicsVisual::DynamicsVisual (DynamicsMode modeToDraw, const DynamicsParameterSources& parameterSources,
                                const std::atomic<float>* liveReductionSource, std::function<double()> rateSource,
                                juce::Colour accentColour)
    : mode (modeToDraw),
      parameters (parameterSources),
      liveReduction (liveReductionSource),
      sampleRateSource (std::move (rateSource)),
      accent (accentColour)
{
}

DynamicsVisual::~DynamicsVisual() = default;

// Without a source the reduction is 0 dB. Relaxed order is enough because the value stands alone:
// no other data is read on the strength of it.
float DynamicsVisual::liveReductionDb() const noexcept
{
    return shownReductionDb (liveReduction != nullptr ? liveReduction->load (std::memory_order_relaxed) : 0.0f);
}

// Calling an empty std::function throws, so it is tested first.
double DynamicsVisual::sampleRate() const
{
    return sampleRateSource ? sampleRateSource() : 48000.0;
}

void DynamicsVisual::paint (juce::Graphics& g)
{
    const auto layout = dynamicsViewLayout (getLocalBounds().toFloat());

    visual::drawViewPanel (g, layout.panel);

    // The plot depends on the title: a panel too small for the title shows no curve or bar either.
    if (! layout.drawsTitle)
        return;

    g.setColour (viewPalette::title);
    g.setFont (visual::themeFont (11.0f, true));
    g.drawText (titleFor (mode), layout.title, juce::Justification::centredLeft, true);

    if (! layout.drawsPlot)
        return;

    // Loaded once, so that in the de-esser the depth of the curve and the number on the bar cannot
    // differ within a frame.
    const auto reduction = liveReductionDb();
    const auto settings = readCurveSettings (parameters);

    drawGrid (g, layout.plot);

    if (mode == DynamicsMode::deEsser)
        drawBandCurve (g, layout.plot, settings, reduction);
    else
        drawSteadyStateCurve (g, layout.plot, settings);

    drawReductionBar (g, layout.bar, reduction);
}

// The dB labels sit left of and below the plot, so the layout has to leave about 25 px and 15 px
// there.
void DynamicsVisual::drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto x = plot.getX(), y = plot.getY(), w = plot.getWidth(), h = plot.getHeight();
    const auto bottom = plot.getBottom();

    g.setFont (visual::themeFont (9.0f, false));

    for (int level = -80; level <= 0; level += 20)
    {
        // A level of -60 gives 20 / 80 = 0.25: a vertical line a quarter of the width from the
        // left, and a horizontal one a quarter of the height above the bottom, since y grows
        // downward.
        const auto share = static_cast<float> (level + 80) / 80.0f;
        const auto lx = x + w * share;
        const auto ly = bottom - h * share;

        g.setColour (viewPalette::gridLine);
        g.drawVerticalLine (juce::roundToInt (lx), y, bottom);
        g.drawHorizontalLine (juce::roundToInt (ly), x, x + w);

        if (mode != DynamicsMode::deEsser)
        {
            g.setColour (viewPalette::gridLabel);
            g.drawText (juce::String (level), juce::Rectangle<float> { x - 25.0f, ly - 6.0f, 22.0f, 12.0f },
                        juce::Justification::centredRight, false);
            g.drawText (juce::String (level), juce::Rectangle<float> { lx - 14.0f, bottom + 3.0f, 28.0f, 12.0f },
                        juce::Justification::centred, false);
        }
    }

    if (mode != DynamicsMode::deEsser)
        return;

    // The same lines mark 200 Hz .. 16 kHz of the logarithmic axis and 0 .. -24 dB.
    static constexpr const char* frequencyLabels[] { "200", "600", "1.8k", "5.3k", "16k" };
    g.setColour (viewPalette::gridLabel);

    // A quarter of the axis multiplies the frequency by the fourth root of 80, about 2.99, so the
    // inner lines lie near 598, 1789 and 5350 Hz and the labels shorten these.
    for (int i = 0; i <= 4; ++i)
        g.drawText (frequencyLabels[i],
                    juce::Rectangle<float> { x + w * static_cast<float> (i) / 4.0f - 17.0f, bottom + 3.0f, 34.0f, 12.0f },
                    juce::Justification::centred, false);

    // Only the ends are labelled; the horizontal lines between them are 6 dB apart.
    g.drawText ("0", juce::Rectangle<float> { x - 25.0f, y - 6.0f, 22.0f, 12.0f }, juce::Justification::centredRight, false);
    g.drawText ("-24", juce::Rectangle<float> { x - 25.0f, bottom - 6.0f, 22.0f, 12.0f }, juce::Justification::centredRight, false);
}

// Strokes the same path twice, first wide and faint as a glow, then narrow and opaque. The order
// matters, as the glow would otherwise tint the line.
void DynamicsVisual::strokeCurve (juce::Graphics& g, const CurvePoints& points) const
{
    juce::Path curve;
    curve.startNewSubPath (points.front());

    for (std::size_t i = 1; i < points.size(); ++i)
        curve.lineTo (points[i]);

    g.setColour (accent.withAlpha (0.16f));
    g.strokePath (curve, juce::PathStrokeType { 6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    g.setColour (accent);
    g.strokePath (curve, juce::PathStrokeType { 2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

void DynamicsVisual::drawSteadyStateCurve (juce::Graphics& g, juce::Rectangle<float> plot,
                                           const DynamicsCurveSettings& settings) const
{
    // Both axes cover the same range, so output equal to input is the diagonal, and the gap below
    // it shows the reduction.
    juce::Path identity;
    identity.startNewSubPath (plot.getBottomLeft());
    identity.lineTo (plot.getTopRight());

    static constexpr float dashes[] { 4.0f, 4.0f };
    juce::Path dashed;
    // The dashed stroke comes back as an outline, hence the fill instead of a second stroke. The 2
    // is the number of entries in dashes.
    juce::PathStrokeType { 1.0f }.createDashedStroke (dashed, identity, dashes, 2);
    g.setColour (identityColour);
    g.fillPath (dashed);

    {
        // Any part of the curve beyond the axes is cut off here instead of running over the labels
        // and the bar. The saved state gives the old clip back at the end of this scope.
        const juce::Graphics::ScopedSaveState saved { g };
        g.reduceClipRegion (plot.toNearestInt());
        strokeCurve (g, steadyStatePoints (plot, steadyStateLevels (mode, settings)));
    }

    // Drawn outside the clip, and only where the curve bends at the threshold.
    if (mode == DynamicsMode::compressor || mode == DynamicsMode::gate)
    {
        g.setColour (accent.withAlpha (0.5f));
        g.drawVerticalLine (thresholdLineX (plot, settings.thresholdDb), plot.getY(), plot.getBottom());
    }
}

// Sets no clip: the levels are already limited to the axis, so only the width of the stroke can
// reach past the plot.
void DynamicsVisual::drawBandCurve (juce::Graphics& g, juce::Rectangle<float> plot, const DynamicsCurveSettings& settings,
                                    float reductionDb) const
{
    strokeCurve (g, bandPoints (plot, bandResponseLevels (settings, reductionDb, sampleRate())));
}

void DynamicsVisual::drawReductionBar (juce::Graphics& g, juce::Rectangle<float> area, float reductionDb) const
{
    const auto bar = reductionBar (mode, area, reductionDb);

    g.setColour (trackColour);
    g.fillRoundedRectangle (bar.track, barCorner);

    if (bar.fraction > 0.0f)
    {
        // The gradient spans the fill, not the track, so the full accent colour stays at the
        // fill's top edge however large the reduction is.
        g.setGradientFill (juce::ColourGradient { accent, bar.fill.getX(), bar.fill.getY(),
                                                  accent.darker (0.45f), bar.fill.getX(), bar.fill.getBottom(), false });
        g.fillRoundedRectangle (bar.fill, barCorner);
    }

    g.setColour (valueColour);
    g.setFont (visual::themeFont (13.0f, true));
    g.drawText (bar.text, bar.value, juce::Justification::centred, false);

    g.setColour (captionColour);
    g.setFont (visual::themeFont (9.0f, false));
    g.drawText ("REDUCTION", bar.caption, juce::Justification::centred, false);
}
