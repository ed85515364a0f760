/*
 * Draws the effects editors' view. A paint takes its layout from the current bounds, draws panel,
 * title and grid, then hands the plot to the one drawing that the mode selects. That drawing reads
 * its raw parameters into a plain values struct, has a geometry function turn them into points,
 * bars and a caption, and only strokes and fills the result. Nothing is kept between paints, so
 * the picture follows the parameters as soon as the component is repainted.
 */
#include "plugins/effects/EffectVisual.h"

#include "editor/Theme.h"
#include "editor/ThemeFont.h"
#include "editor/ViewPanel.h"

namespace
{
const juce::Colour gridColour { 0xff1d2d3au };
// Shared by the right-hand echoes and the doubler's dots, so a change here shows in two drawings.
const juce::Colour rightColour { 0xfff2b35bu };
// Shared by the dry echo bar and the mono marker.
const juce::Colour dryColour { 0xffb8cbd3u };
const juce::Colour diagonalColour { 0xff35505fu };
} // namespace

float effectParameterValue (const juce::AudioProcessorValueTreeState& state, const char* id)
{
    // The raw value is an atomic that may change while the view paints. Relaxed order is enough
    // because the value stands alone; two values of one picture may come from slightly different
    // moments.
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

DecayShapeValues readDecayShapeValues (const juce::AudioProcessorValueTreeState& state)
{
    // The braces fill the struct by position and the fields are all floats, so a swapped pair
    // would still compile. Keep this order equal to the field order of DecayShapeValues.
    return { effectParameterValue (state, "predelay"), effectParameterValue (state, "decay"),
             effectParameterValue (state, "mix"), effectParameterValue (state, "type") };
}

EchoPatternValues readEchoPatternValues (const juce::AudioProcessorValueTreeState& state)
{
    // The time stays in ms and the shares in percent, as the delay's parameter table holds them;
    // the scaling by 0.01 belongs to the engine's settings, not to the view.
    return { effectParameterValue (state, "time"), effectParameterValue (state, "feedback"),
             effectParameterValue (state, "mix"), effectParameterValue (state, "mode"),
             effectParameterValue (state, "rtime"), effectParameterValue (state, "note") };
}

TransferCurveValues readTransferCurveValues (const juce::AudioProcessorValueTreeState& state)
{
    // The id "mode" is the shaper's choice here but stereo or ping-pong in the delay, so a reader
    // only makes sense with its own build's state.
    return { effectParameterValue (state, "mode"), effectParameterValue (state, "drive"),
             effectParameterValue (state, "mix"), effectParameterValue (state, "autogain") };
}

StereoFieldValues readStereoFieldValues (const juce::AudioProcessorValueTreeState& state)
{
    return { effectParameterValue (state, "width"), effectParameterValue (state, "doubler"),
             effectParameterValue (state, "mono") };
}

// Only a reference to the state is kept, so the state must outlive this component.
EffectVisual::EffectVisual (const juce::AudioProcessorValueTreeState& parameterState, EffectMode drawnMode)
    : parameters (parameterState),
      mode (drawnMode)
{
}

EffectVisual::~EffectVisual() = default;

void EffectVisual::paint (juce::Graphics& g)
{
    const auto layout = effectViewLayout (getLocalBounds());

    visual::drawViewPanel (g, layout.panel);

    if (! layout.drawsContent)
        return;

    g.setFont (visual::themeFont (11.0f, true));
    g.setColour (viewPalette::title);
    g.drawText (effectTitle (mode), layout.title, juce::Justification::centredLeft, true);

    const auto& q = layout.plot;
    g.setColour (gridColour);
    // The grid goes down before the drawing, so curves and bars lie over it.
    for (const auto row : layout.gridRows)
        g.drawHorizontalLine (row, q.getX(), q.getRight());
    for (const auto column : layout.gridColumns)
        g.drawVerticalLine (column, q.getY(), q.getBottom());

    switch (mode)
    {
        case EffectMode::reverb:     drawDecayShape (g, q); break;
        case EffectMode::delay:      drawEchoPattern (g, q); break;
        case EffectMode::saturation: drawTransferCurve (g, q); break;
        // The editor casts the build kind straight to EffectMode, so a value outside the
        // enumerators can arrive and needs the default.
        case EffectMode::width:
        default:                     drawStereoField (g, q); break;
    }
}

// Takes the whole plot and finds the bottom strip itself. The drawings call it last, which keeps
// the text on top of their shapes.
void EffectVisual::drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.setFont (visual::themeFont (10.5f, false));
    g.setColour (themePalette::themeMuted);
    g.drawText (text, captionArea (area), juce::Justification::centredRight, true);
}

void EffectVisual::drawDecayShape (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto shape = decayShape (plot, readDecayShapeValues (parameters));

    juce::Path envelope;
    envelope.startNewSubPath (shape.envelope[0]);
    for (std::size_t i = 1; i < shape.envelope.size(); ++i)
        envelope.lineTo (shape.envelope[i]);
    // Closing joins the last point to the first, which gives the fill its fourth edge. Only the
    // slope is stroked below, so the other edges carry no outline.
    envelope.closeSubPath();

    g.setColour (themePalette::themeAccent.withAlpha (shape.fillAlpha));
    g.fillPath (envelope);

    g.setColour (themePalette::themeAccent);
    g.drawLine (shape.slope, 2.0f);
    g.drawLine (shape.dryImpulse, 2.0f);

    drawCaption (g, shape.caption, plot);
}

void EffectVisual::drawEchoPattern (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto pattern = echoPattern (plot, readEchoPatternValues (parameters));

    // Bars are painted in list order, so where two overlap the later echo covers the earlier one.
    for (const auto& bar : pattern.bars)
    {
        g.setColour (bar.side == EchoSide::dry    ? dryColour
                     : bar.side == EchoSide::left ? themePalette::themeAccent
                                                  : rightColour);
        g.fillRect (bar.bounds);
    }

    drawCaption (g, pattern.caption, plot);
}

void EffectVisual::drawTransferCurve (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto curve = transferCurve (plot, readTransferCurveValues (parameters));

    g.setColour (diagonalColour);
    g.drawLine (curve.diagonal, 1.0f);

    juce::Path path;
    path.startNewSubPath (curve.points.front());
    // The first point has already opened the path, so the loop starts at 1: 201 points give 200
    // segments. The path stays open because it is stroked, not filled.
    for (std::size_t i = 1; i < curve.points.size(); ++i)
        path.lineTo (curve.points[i]);

    g.setColour (themePalette::themeAccent);
    g.strokePath (path, juce::PathStrokeType { 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });

    drawCaption (g, curve.caption, plot);
}

void EffectVisual::drawStereoField (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto field = stereoField (plot, readStereoFieldValues (parameters));

    juce::Path sector;
    // JUCE measures these angles in radians clockwise from straight up, so equal angles of
    // opposite sign centre the sector on the vertical. The inner size of 0 brings its tip to the
    // centre of the ellipse.
    sector.addPieSegment (field.sectorBounds, -field.halfAngle, field.halfAngle, 0.0f);
    g.setColour (themePalette::themeAccent.withAlpha (0.25f));
    g.fillPath (sector);
    g.setColour (themePalette::themeAccent);
    g.strokePath (sector, juce::PathStrokeType { 1.5f });

    if (field.drawsDoubler)
    {
        g.setColour (rightColour.withAlpha (field.doublerAlpha));
        for (const auto& dot : field.doublerDots)
            g.fillEllipse (dot);
    }

    if (field.drawsMonoMarker)
    {
        g.setColour (dryColour);
        g.drawLine (field.monoMarker, 3.0f);
    }

    drawCaption (g, field.caption, plot);
}
