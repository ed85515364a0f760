/*
 * Draws the EQ's response curve over a live spectrum and lets the user drag five handles that set
 * frequency and gain. Drawing reads the parameters' current values, while edits go out through the
 * parameter objects, so a dragged handle is shown where its parameter landed and not where the
 * pointer is. A timer drives the analyser and the repaints. dragHandle ties the mouse methods
 * together: it is -1 when no drag is open, and otherwise names the handle whose gestures still
 * have to be ended.
 */
#include "plugins/eq/LirelEQDisplay.h"

#include "core/dsp/ClampOr.h"
#include "editor/ThemeFont.h"
#include "editor/ViewPanel.h"
#include "plugins/eq/EQDisplayAxes.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace
{
// These three arrays are read with the same handle index, in the order eqhandles::bellOf assumes:
// shelves at both ends, bells at 1 to 3.
const char* const freqIds[eqhandles::count] { "lsf", "b1f", "b2f", "b3f", "hsf" };
const char* const gainIds[eqhandles::count] { "lsg", "b1g", "b2g", "b3g", "hsg" };
const juce::Colour handleColours[eqhandles::count] { juce::Colour { 0xff5db9fdu }, juce::Colour { 0xff66e1d4u },
                                                     juce::Colour { 0xfff8d178u }, juce::Colour { 0xffff987cu },
                                                     juce::Colour { 0xffc99affu } };

// The curve's inputs and what they read as when the state lacks them or holds no number: their
// defaults, which the processor plays in place of a value that is no number too.
struct CurveInputSource
{
    const char* id;
    float fallback;
};

// Read by CurveInput value, so the rows must keep that enum's order. Swapping two would still
// compile, but the curve would take one parameter for another.
const CurveInputSource curveInputSources[] {
    { "hp", 0.0f },     { "lsf", 120.0f },  { "lsg", 0.0f },  { "b1f", 300.0f }, { "b1g", 0.0f }, { "b1q", 1.0f },
    { "b2f", 1500.0f }, { "b2g", 0.0f },    { "b2q", 1.0f },  { "b3f", 5000.0f }, { "b3g", 0.0f }, { "b3q", 1.0f },
    { "hsf", 10000.0f }, { "hsg", 0.0f },   { "lp", 0.0f },   { "out", 0.0f }
};

// A handle without a parameter, or with one a host set to no number, sits here.
constexpr float handleFallbackHz = 1000.0f;
constexpr float handleFallbackDb = 0.0f;

// About 42 ms between frames.
constexpr int refreshHz = 24;
constexpr float panelCorner = 12.0f;

const juce::Colour panelTopColour { 0xff101d2au };
const juce::Colour panelBottomColour { 0xff09131du };
const juce::Colour panelOutlineColour { 0xff2a4150u };
const juce::Colour zeroLineColour { 0xff50677au };
const juce::Colour gridColour { 0xff243743u };
const juce::Colour labelColour { 0xff8598a7u };
const juce::Colour curveFillColour { 0x223bd5c7u };
const juce::Colour curveColour { 0xff61e4d5u };
const juce::Colour handleBodyColour { 0xff09131du };

// Covers both ways a value can be unusable: no such parameter, or a stored value that is not
// finite. A relaxed load is enough because no other data depends on it.
float valueOr (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? finiteOr (value->load (std::memory_order_relaxed), fallback) : fallback;
}
} // namespace

// Looks up each parameter once and keeps the pointers, so painting needs no search by id. The
// parameter state and the reductions are not copied and have to outlive the display.
LirelEQDisplay::LirelEQDisplay (const juce::AudioProcessorValueTreeState& parameters, std::function<double()> rateSource,
                                SpectrumTap& spectrumTap, const Reductions& reductions)
    : sampleRateSource (std::move (rateSource)),
      analyser (spectrumTap),
      dynamicReductions (reductions)
{
    for (std::size_t i = 0; i < handles.size(); ++i)
    {
        auto& handle = handles[i];
        handle.freqParameter = parameters.getParameter (freqIds[i]);
        handle.gainParameter = parameters.getParameter (gainIds[i]);
        // The raw values are in Hz and dB and serve reading; the parameter objects above serve
        // gestures and writes.
        handle.freqValue = parameters.getRawParameterValue (freqIds[i]);
        handle.gainValue = parameters.getRawParameterValue (gainIds[i]);
    }

    // Guards the number of rows only, not their order.
    static_assert (std::size (curveInputSources) == static_cast<std::size_t> (CurveInput::count));
    for (std::size_t i = 0; i < curveInputs.size(); ++i)
        curveInputs[i] = parameters.getRawParameterValue (curveInputSources[i].id);

    setComponentID ("eqDisplay");
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    startTimerHz (refreshHz);
}

// A host that closes the window while the button is held never sends the release: the gestures
// would stay open.
LirelEQDisplay::~LirelEQDisplay()
{
    // Does nothing when no drag is open.
    endDragGestures();
}

juce::Rectangle<float> LirelEQDisplay::getPlotArea() const noexcept
{
    return eqaxes::plotArea (getLocalBounds());
}

float LirelEQDisplay::curveInput (CurveInput input) const noexcept
{
    const auto index = static_cast<std::size_t> (input);
    return valueOr (curveInputs[index], curveInputSources[index].fallback);
}

// Gathers one frame's values for the curve. Each is loaded on its own, so a frame can mix values
// from before and after a change; the next repaint reads them all afresh.
EQCurveSettings LirelEQDisplay::curveSettings() const noexcept
{
    EQCurveSettings s;
    s.highPassHz = curveInput (CurveInput::hp);
    s.lowShelfHz = curveInput (CurveInput::lsf);
    s.lowShelfGainDb = curveInput (CurveInput::lsg);

    // The bells repeat frequency, gain and Q in that order.
    for (std::size_t bell = 0; bell < 3; ++bell)
    {
        // Bell 2 (index 1) starts three entries after b1f, at b2f, followed by b2g and b2q.
        const auto first = static_cast<std::size_t> (CurveInput::b1f) + 3 * bell;
        s.bellHz[bell] = curveInput (static_cast<CurveInput> (first));
        s.bellGainDb[bell] = curveInput (static_cast<CurveInput> (first + 1));
        s.bellQ[bell] = curveInput (static_cast<CurveInput> (first + 2));
        s.reductionsDb[bell] = finiteOr (dynamicReductions[bell].load (std::memory_order_relaxed), 0.0f);
    }

    s.highShelfHz = curveInput (CurveInput::hsf);
    s.highShelfGainDb = curveInput (CurveInput::hsg);
    s.lowPassHz = curveInput (CurveInput::lp);
    s.outputDb = curveInput (CurveInput::out);
    return s;
}

double LirelEQDisplay::curveSampleRate() const
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no argument. A missing source passes 0 and leaves the choice of a rate to that
    // function.
    return ::curveSampleRate (sampleRateSource ? sampleRateSource() : 0.0);
}

float LirelEQDisplay::curveLevelDbAt (float frequencyHz) const
{
    // Fetched once, because the curve has to be evaluated at the rate it was designed for.
    const auto rate = curveSampleRate();
    return curveLevelDb (designCurve (curveSettings(), rate), frequencyHz, rate);
}

// Works from the live values, so the handles also follow changes made by the host.
juce::Point<float> LirelEQDisplay::handleCentre (juce::Rectangle<float> plot, int index) const noexcept
{
    const auto& handle = handles[static_cast<std::size_t> (index)];
    return { eqaxes::xForFrequency (plot, valueOr (handle.freqValue, handleFallbackHz)),
             eqaxes::yForGain (plot, valueOr (handle.gainValue, handleFallbackDb)) };
}

juce::Point<float> LirelEQDisplay::handlePosition (int index) const noexcept
{
    return handleCentre (getPlotArea(), index);
}

std::array<juce::Point<float>, eqhandles::count> LirelEQDisplay::handleCentres (juce::Rectangle<float> plot) const noexcept
{
    std::array<juce::Point<float>, eqhandles::count> centres;
    for (int i = 0; i < eqhandles::count; ++i)
        centres[static_cast<std::size_t> (i)] = handleCentre (plot, i);
    return centres;
}

void LirelEQDisplay::timerCallback()
{
    // Runs on every tick, even while the display is hidden; only the repaint depends on being
    // visible.
    analyser.update();
    if (isShowing())
        repaint();
}

// Opens a drag on the nearest handle within reach. The press begins the gestures but sends no
// value, so a click without movement leaves both parameters as they were.
void LirelEQDisplay::mouseDown (const juce::MouseEvent& event)
{
    // A second pointer while a drag is open takes nothing over.
    if (dragHandle != -1)
        return;

    const auto picked = eqhandles::nearest (handleCentres (getPlotArea()), event.position, eqhandles::pressReach);
    if (picked == -1)
        return;

    dragHandle = picked;
    const auto bell = eqhandles::bellOf (picked);
    // Pressing a shelf reports nothing, which leaves the selected band as it is.
    if (bell != -1 && onBandSelected)
        onBandSelected (bell);

    const auto& handle = handles[static_cast<std::size_t> (picked)];
    // The same null tests guard the end of the gestures, so each one begun here gets its end.
    if (handle.freqParameter != nullptr)
        handle.freqParameter->beginChangeGesture();
    if (handle.gainParameter != nullptr)
        handle.gainParameter->beginChangeGesture();
    repaint();
}

void LirelEQDisplay::mouseDrag (const juce::MouseEvent& event)
{
    const auto plot = getPlotArea();
    // Written as a negated comparison so that a NaN size is turned away as well as an empty one.
    if (dragHandle == -1 || ! (plot.getWidth() > 0.0f) || ! (plot.getHeight() > 0.0f))
        return;

    // Sent on every event, changed or not; each parameter snaps and limits the value to its own range.
    const auto& handle = handles[static_cast<std::size_t> (dragHandle)];
    // The target is the pointer itself, with no allowance for where the handle was grabbed: after
    // a press 15 pixels off centre, the first drag event brings the handle to the pointer. The
    // host call expects 0 to 1, hence the conversion from Hz.
    if (auto* frequency = handle.freqParameter)
        frequency->setValueNotifyingHost (frequency->convertTo0to1 (eqaxes::frequencyForX (plot, event.position.x)));
    if (auto* gain = handle.gainParameter)
        gain->setValueNotifyingHost (gain->convertTo0to1 (eqaxes::gainForY (plot, event.position.y)));
    repaint();
}

void LirelEQDisplay::mouseUp (const juce::MouseEvent&)
{
    // A press that missed every handle still ends in a release.
    if (dragHandle == -1)
        return;

    endDragGestures();
    repaint();
}

void LirelEQDisplay::endDragGestures()
{
    if (dragHandle == -1)
        return;

    const auto& handle = handles[static_cast<std::size_t> (dragHandle)];
    if (handle.freqParameter != nullptr)
        handle.freqParameter->endChangeGesture();
    if (handle.gainParameter != nullptr)
        handle.gainParameter->endChangeGesture();
    // Clearing the index makes a second call harmless, for instance from the destructor after a
    // normal release.
    dragHandle = -1;
}

// Returns one gain to 0 dB and leaves the frequency alone. The handles are tried in index order
// and the first within reach wins: if handles 0 and 2 both lie inside the 18 pixels, 0 is reset
// even when 2 is closer. The press may therefore have opened its drag on a different handle.
void LirelEQDisplay::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto centres = handleCentres (getPlotArea());

    for (int i = 0; i < eqhandles::count; ++i)
    {
        auto* gain = handles[static_cast<std::size_t> (i)].gainParameter;
        if (gain == nullptr || event.position.getDistanceFrom (centres[static_cast<std::size_t> (i)]) >= eqhandles::doubleClickReach)
            continue;

        // The click's own press has usually opened a drag of this handle: reset inside that
        // gesture rather than nesting a second one.
        const bool inOpenGesture = i == dragHandle;
        if (! inOpenGesture)
            gain->beginChangeGesture();
        gain->setValueNotifyingHost (gain->convertTo0to1 (0.0f));
        if (! inOpenGesture)
            gain->endChangeGesture();
        repaint();
        return;
    }
}

// Paints from back to front. The panel appears as soon as it is large enough, even if no room is
// left for a plot inside it.
void LirelEQDisplay::paint (juce::Graphics& g)
{
    const auto panel = visual::viewPanelBounds (getLocalBounds().toFloat());
    if (panel.getWidth() < 80.0f || panel.getHeight() < 90.0f)
        return;

    g.setGradientFill (juce::ColourGradient { panelTopColour, panel.getTopLeft(), panelBottomColour,
                                              panel.getBottomRight(), false });
    g.fillRoundedRectangle (panel, panelCorner);
    g.setColour (panelOutlineColour);
    g.drawRoundedRectangle (panel, panelCorner, 1.0f);

    const auto plot = getPlotArea();
    if (! (plot.getWidth() > 0.0f) || ! (plot.getHeight() > 0.0f))
        return;

    {
        // Handles at the plot's edges are cut with everything else drawn inside it.
        const juce::Graphics::ScopedSaveState saved { g };
        // The clip takes whole pixels, so the plot's edges are rounded to the nearest one.
        g.reduceClipRegion (juce::roundToInt (plot.getX()), juce::roundToInt (plot.getY()),
                            juce::roundToInt (plot.getWidth()), juce::roundToInt (plot.getHeight()));
        // The order sets what covers what: the grid lies lowest and the handles stay on top of
        // spectrum and curve.
        drawGrid (g, plot);
        analyser.drawSpectrum (g, plot);
        drawResponseCurve (g, plot);
        drawHandles (g, plot);
    }

    // Drawn after the clip is lifted, since the frequency labels lie below the plot and would be
    // cut away.
    drawScaleLabels (g, plot);
}

void LirelEQDisplay::drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    for (const float gainDb : { -24.0f, -18.0f, -12.0f, -6.0f, 0.0f, 6.0f, 12.0f, 18.0f, 24.0f })
    {
        g.setColour (gainDb == 0.0f ? zeroLineColour : gridColour);
        // The line calls take whole pixel positions, so the cast drops the fraction: 100.7 becomes
        // row 100.
        g.drawHorizontalLine (static_cast<int> (eqaxes::yForGain (plot, gainDb)), plot.getX(), plot.getRight());
    }

    g.setColour (gridColour);
    for (const float frequencyHz : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
        g.drawVerticalLine (static_cast<int> (eqaxes::xForFrequency (plot, frequencyHz)), plot.getY(), plot.getBottom());
}

// Builds the curve's line and the area between it and the 0 dB line in one sweep. The filters are
// designed once, then evaluated at each point.
EQCurvePaths LirelEQDisplay::responseCurvePaths (juce::Rectangle<float> plot) const
{
    const auto rate = curveSampleRate();
    const auto curve = designCurve (curveSettings(), rate);
    const auto steps = eqaxes::curveSteps (plot);
    const auto points = eqaxes::sweepPointsBelowHalfRate (steps, rate);
    const auto zeroLine = eqaxes::yForGain (plot, 0.0f);

    EQCurvePaths paths;
    for (int i = 0; i < points; ++i)
    {
        // Divides by steps, not points, so a sweep cut short by the rate ends early instead of
        // stretching: with 100 steps and 80 points the last x is at 79/100 of the width.
        const auto x = plot.getX() + plot.getWidth() * (static_cast<float> (i) / static_cast<float> (steps));
        const auto y = eqaxes::yForGain (plot, curveLevelDb (curve, eqaxes::sweepFrequency (i, steps), rate));

        if (i == 0)
        {
            paths.stroke.startNewSubPath (x, y);
            // The area starts on the 0 dB line, so its first edge rises or falls to the curve.
            paths.fill.startNewSubPath (x, zeroLine);
        }
        else
        {
            paths.stroke.lineTo (x, y);
        }
        paths.fill.lineTo (x, y);
    }

    // Without points both paths stay empty, which drawResponseCurve checks for.
    if (points > 0)
    {
        // Drops straight from the last curve point to the 0 dB line; closing then runs back along
        // that line to the start.
        paths.fill.lineTo (paths.stroke.getCurrentPosition().x, zeroLine);
        paths.fill.closeSubPath();
    }

    return paths;
}

void LirelEQDisplay::drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto paths = responseCurvePaths (plot);
    if (paths.stroke.isEmpty())
        return;

    // The translucent area goes first so that the line stays crisp above it.
    g.setColour (curveFillColour);
    g.fillPath (paths.fill);
    g.setColour (curveColour);
    g.strokePath (paths.stroke, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void LirelEQDisplay::drawHandles (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setFont (visual::themeFont (8.0f, true));

    for (int i = 0; i < eqhandles::count; ++i)
    {
        const auto centre = handleCentre (plot, i);
        // The dragged handle grows from 13 to 16 pixels across.
        const auto radius = i == dragHandle ? 8.0f : 6.5f;
        const auto colour = handleColours[i];
        const auto body = juce::Rectangle<float> { 2.0f * radius, 2.0f * radius }.withCentre (centre);

        g.setColour (colour.withAlpha (0.18f));
        // Expanding by 4 on every side gives a 21 pixel halo around a resting handle.
        g.fillEllipse (body.expanded (4.0f));
        g.setColour (handleBodyColour);
        // The opaque body hides the curve behind the number.
        g.fillEllipse (body);
        g.setColour (colour);
        g.drawEllipse (body, 2.0f);
        // Numbers count all handles from 1, so bell 1 carries a 2 and the high shelf a 5.
        g.drawText (juce::String (i + 1), body, juce::Justification::centred, true);
    }
}

void LirelEQDisplay::drawScaleLabels (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setColour (labelColour);
    g.setFont (visual::themeFont (10.0f, false));

    for (const int gainDb : { -24, -12, 0, 12, 24 })
    {
        // Only positive gains need a sign added: 12 reads +12, 0 stays 0, and -12 brings its own.
        const auto text = (gainDb > 0 ? "+" : "") + juce::String (gainDb);
        // Shifting up by 7, half the box's height, centres the text on its grid line.
        const juce::Rectangle<float> box { 3.0f, eqaxes::yForGain (plot, static_cast<float> (gainDb)) - 7.0f, 30.0f, 14.0f };
        g.drawText (text, box, juce::Justification::centredRight, true);
    }

    const std::pair<float, const char*> frequencyLabels[] { { 20.0f, "20" }, { 100.0f, "100" }, { 500.0f, "500" },
                                                            { 1000.0f, "1k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" },
                                                            { 20000.0f, "20k" } };
    for (const auto& [frequencyHz, text] : frequencyLabels)
    {
        // Half the 44 pixel width is taken off to centre the label under its frequency.
        const juce::Rectangle<float> box { eqaxes::xForFrequency (plot, frequencyHz) - 22.0f, plot.getBottom() + 4.0f, 44.0f, 14.0f };
        g.drawText (text, box, juce::Justification::centred, true);
    }
}
