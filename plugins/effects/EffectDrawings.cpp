/*
 * Computes the geometry and captions of the four effect views without painting anything.
 * effectViewLayout splits the panel into title, plot and grid, and a plot rectangle then goes to
 * one of the four shape functions, which maps seconds, milliseconds, levels or angles to pixels
 * inside it. Raw parameter values are made finite first, and those used as divisors or table
 * indexes are also bounded. The functions share no state, so each result depends only on its
 * arguments.
 */
#include "plugins/effects/EffectDrawings.h"

#include "core/dsp/ClampOr.h"
#include "editor/ViewPanel.h"
#include "plugins/effects/delay/DelaySettings.h"
#include "plugins/effects/reverb/ReverbSettings.h"
#include "plugins/effects/saturation/SaturationCurve.h"
#include "plugins/effects/width/WidthSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float smallestPanelWidth = 175.0f;
constexpr float smallestPanelHeight = 100.0f;
constexpr float captionHeight = 16.0f;
constexpr float quarterTurn = 1.5707964f;

// A value a host sent that is not finite reads as 0, as a parameter the state lacks does.
float finiteOrZero (float value) noexcept
{
    return finiteOr (value, 0.0f);
}

// A choice truncated toward zero and held to 0 .. last; bounded before the conversion so that it is
// defined for any float.
int choiceIndex (float value, int last) noexcept
{
    // With last = 3, 2.7 gives 2, while -1 and NaN give 0 and 9 gives 3.
    return static_cast<int> (std::clamp (finiteOrZero (value), 0.0f, static_cast<float> (last)));
}

float bottomOf (juce::Rectangle<float> r) noexcept { return r.getY() + r.getHeight(); }
float rightOf (juce::Rectangle<float> r) noexcept { return r.getX() + r.getWidth(); }
} // namespace

juce::String effectTitle (EffectMode mode)
{
    switch (mode)
    {
        case EffectMode::reverb:     return "REVERB - DECAY SHAPE";
        case EffectMode::delay:      return "DELAY - ECHO PATTERN";
        case EffectMode::saturation: return "SATURATION - TRANSFER CURVE";
        // Width leaves the switch for the shared return below, which also gives any value outside
        // the enum a title.
        case EffectMode::width:      break;
    }

    return "WIDTH - STEREO FIELD";
}

EffectViewLayout effectViewLayout (juce::Rectangle<int> bounds) noexcept
{
    EffectViewLayout layout;
    const auto& p = layout.panel = visual::viewPanelBounds (bounds.toFloat());

    // Only a flag: the rectangles below are computed for small panels too, with their sizes held
    // at 0 or more.
    layout.drawsContent = p.getWidth() >= smallestPanelWidth && p.getHeight() >= smallestPanelHeight;

    // Margins are 12 above and below. A panel 100 high leaves 76 inside: the title takes 22, and
    // the plot starts at 40 and is 42 high.
    const float inner = std::max (p.getHeight() - 24.0f, 0.0f);
    const float titleHeight = std::min (inner, 22.0f);
    const float innerWidth = std::max (p.getWidth() - 32.0f, 0.0f);
    layout.title = { p.getX() + 16.0f, p.getY() + 12.0f, innerWidth, titleHeight };
    const auto& q = layout.plot = { p.getX() + 20.0f, p.getY() + 12.0f + titleHeight + 6.0f,
                                    std::max (innerWidth - 8.0f, 0.0f), std::max (inner - titleHeight - 12.0f, 0.0f) };

    for (int i = 1; i <= 3; ++i)
    {
        // Lines at one, two and three quarters, cut to whole pixels: a plot at x 20 and 135 wide
        // gets columns 53, 87 and 121.
        const float quarter = static_cast<float> (i) * 0.25f;
        layout.gridRows[static_cast<std::size_t> (i - 1)] = static_cast<int> (q.getY() + q.getHeight() * quarter);
        layout.gridColumns[static_cast<std::size_t> (i - 1)] = static_cast<int> (q.getX() + q.getWidth() * quarter);
    }

    return layout;
}

juce::Rectangle<float> captionArea (juce::Rectangle<float> plot) noexcept
{
    // The strip lies inside the plot along its lower edge, and shrinks with a plot lower than 16.
    const float height = std::min (plot.getHeight(), captionHeight);
    return { plot.getX(), bottomOf (plot) - height, plot.getWidth(), height };
}

DecayShape decayShape (juce::Rectangle<float> q, const DecayShapeValues& values)
{
    const float predelay = finiteOrZero (values.predelayMs) * 0.001f;
    // The floor keeps the slope from becoming vertical when the decay is missing or 0.
    const float decay = std::max (finiteOrZero (values.decaySeconds), 0.1f);
    const float mix = finiteOrZero (values.mixPercent) * 0.01f;

    DecayShape shape;
    // Leaves 15 % of the decay free after the -60 dB point and shows at least one second: 2 s with
    // 20 ms predelay spans 2.32 s, 0.5 s alone spans 1 s. The minimum also keeps the division in
    // x() away from zero.
    shape.spanSeconds = std::max (1.15f * decay + predelay, 1.0f);

    const auto x = [&] (float seconds) { return q.getX() + q.getWidth() * seconds / shape.spanSeconds; };
    const float bottom = bottomOf (q);
    // The plot's height stands for 66 dB, so -60 dB lies 6/66 of it above the bottom.
    const float sixtyDown = bottom - q.getHeight() * 6.0f / 66.0f;

    shape.envelope = { { { x (predelay), bottom }, { x (predelay), q.getY() },
                         { x (predelay + decay), sixtyDown }, { x (predelay + decay), bottom } } };
    shape.fillAlpha = std::clamp (mix * 0.25f + 0.1f, 0.0f, 1.0f);
    // The point order matters: points 1 and 2 are the peak and the -60 dB point, and the slope is
    // drawn between them.
    shape.slope = { shape.envelope[1], shape.envelope[2] };
    shape.dryImpulse = { q.getX(), q.getY(), q.getX(), bottom };

    const auto type = static_cast<std::size_t> (reverbTypeFromRaw (finiteOrZero (values.type)));
    shape.caption = juce::String (effectChoiceNames::reverbTypes[type]) + "  /  -60 dB at "
                  + juce::String (predelay + decay, 2) + " s";
    return shape;
}

EchoPattern echoPattern (juce::Rectangle<float> q, const EchoPatternValues& values)
{
    // At least 1 ms, since the window derived from it is a divisor in x().
    const float time = std::max (finiteOrZero (values.timeMs), 1.0f);
    const bool pingPong = finiteOrZero (values.mode) > 0.5f;
    const float rawRightTime = finiteOrZero (values.rightTimePercent);
    const float ratio = rightTimeRatio (rawRightTime * 0.01f);
    const float rightTime = ratio * time;
    const float feedback = finiteOrZero (values.feedbackPercent) * 0.01f;
    float level = finiteOrZero (values.mixPercent) * 0.01f;

    EchoPattern pattern;
    // Eight echoes at the base time fit with half a step to spare: 100 ms gives an 850 ms window
    // with the last one at 800.
    pattern.windowMs = 8.5f * time;

    const float bottom = bottomOf (q);
    const auto x = [&] (float ms) { return q.getX() + q.getWidth() * ms / pattern.windowMs; };
    const auto addBar = [&] (EchoSide side, float ms, float barLevel, float left, float width)
    {
        // Heights cover 48 dB: level 0.5 is about -6 dB and fills 87.5 % of the plot. The floor of
        // 0.0001 keeps the logarithm finite; bars below -48 dB are still added, with no height.
        const float db = 20.0f * std::log10 (std::max (barLevel, 0.0001f));
        const float height = q.getHeight() * std::clamp ((db + 48.0f) / 48.0f, 0.0f, 1.0f);
        pattern.bars.push_back ({ side, ms, barLevel, { left, bottom - height, width, height } });
    };

    addBar (EchoSide::dry, 0.0f, 1.0f, x (0.0f) - 2.0f, 4.0f);

    float pingPongTime = 0.0f;
    // Echo n has the level mix * feedback^(n - 1), so 50 % for both gives 0.5, 0.25, 0.125. A mix
    // of 0 leaves only the dry bar.
    for (int n = 1; n <= 8 && level > 0.0001f; ++n)
    {
        const bool odd = n % 2 == 1;
        if (pingPong)
        {
            // Odd hits add the left time and even hits the right one: 100 ms with a ratio of 0.5
            // lands at 100, 150, 250 and 300 ms. The sum grows even when a hit is outside the
            // window.
            pingPongTime += odd ? time : rightTime;
            if (pingPongTime <= pattern.windowMs)
            {
                if (odd)
                    addBar (EchoSide::left, pingPongTime, level, x (pingPongTime) - 3.0f, 6.0f);
                else
                    addBar (EchoSide::right, pingPongTime, level, x (pingPongTime), 6.0f);
            }
        }
        else
        {
            const float leftEcho = static_cast<float> (n) * time;
            const float rightEcho = static_cast<float> (n) * rightTime;
            // Each side is tested alone, because a longer right time leaves the window earlier
            // than the left. Where both coincide, the bars overlap by 3 pixels and neither hides
            // the other.
            if (leftEcho <= pattern.windowMs)
                addBar (EchoSide::left, leftEcho, level, x (leftEcho) - 3.0f, 6.0f);
            if (rightEcho <= pattern.windowMs)
                addBar (EchoSide::right, rightEcho, level, x (rightEcho), 6.0f);
        }

        level *= feedback;
    }

    // Index 0 means no synced note, so the caption then gives just the time.
    const int note = choiceIndex (values.note, static_cast<int> (effectChoiceNames::syncNotes.size()) - 1);
    pattern.caption = note >= 1 ? juce::String (effectChoiceNames::syncNotes[static_cast<std::size_t> (note)])
                                      + " (host tempo; " + juce::String (time) + " ms without one)"
                                : juce::String (time) + " ms";
    if (ratio != 1.0f)
        pattern.caption << "  /  right " << juce::String (rawRightTime) << "%";
    if (pingPong)
        pattern.caption << "  /  ping-pong";

    return pattern;
}

TransferCurve transferCurve (juce::Rectangle<float> q, const TransferCurveValues& values)
{
    const int modeIndex = choiceIndex (values.mode, static_cast<int> (effectChoiceNames::saturationModes.size()) - 1);
    const auto mode = saturationModeFrom (modeIndex);
    const float driveDb = finiteOrZero (values.driveDb);
    const float drive = std::pow (10.0f, driveDb / 20.0f);
    const float mix = finiteOrZero (values.mixPercent) * 0.01f;
    // Scales the driven curve back down: 20 dB is a drive of 10 and a divisor of 5.5. At 0 dB or
    // less the divisor stays 1.
    const float norm = std::max (0.5f * drive + 0.5f, 1.0f);

    TransferCurve curve;
    const float bottom = bottomOf (q);
    curve.diagonal = { q.getX(), bottom, rightOf (q), q.getY() };

    for (std::size_t i = 0; i < static_cast<std::size_t> (transferCurvePointCount); ++i)
    {
        // Steps of 0.015 from -1.5: index 100 is 0 and index 200 is 1.5.
        const float u = 3.0f * static_cast<float> (i) / 200.0f - 1.5f;
        const float shaped = saturationCurve (mode, u * drive);
        // Blends from the dry line to the shaped curve, so a mix of 0 reproduces the diagonal. The
        // clamp keeps points inside the plot.
        const float out = std::clamp (u + mix * (shaped / norm - u), -1.5f, 1.5f);
        curve.inputs[i] = u;
        curve.outputs[i] = out;
        curve.points[i] = { q.getX() + q.getWidth() * (u + 1.5f) / 3.0f, bottom - q.getHeight() * (out + 1.5f) / 3.0f };
    }

    curve.caption = juce::String (effectChoiceNames::saturationModes[static_cast<std::size_t> (modeIndex)])
                  + "  /  drive " + juce::String (driveDb, 1) + " dB";
    // Auto gain is named in the caption only; the plotted curve does not include it.
    if (finiteOrZero (values.autoGain) > 0.5f)
        curve.caption << "  /  auto gain";

    return curve;
}

StereoField stereoField (juce::Rectangle<float> q, const StereoFieldValues& values)
{
    const float widthPercent = finiteOrZero (values.widthPercent);
    const float doublerPercent = finiteOrZero (values.doublerPercent);
    const float mono = finiteOrZero (values.monoHz);
    const float doubler = doublerPercent * 0.01f;

    StereoField field;
    field.centre = { q.getX() + 0.5f * q.getWidth(), bottomOf (q) - 4.0f };
    field.radius = std::min (q.getHeight() - 10.0f, 0.45f * q.getWidth());
    // Half the opening, measured from the vertical: 100 % width gives 45 degrees, and 200 % or
    // more gives 90.
    field.halfAngle = std::clamp (widthPercent * 0.01f * 0.5f, 0.0f, 1.0f) * quarterTurn;

    const float cx = field.centre.x, cy = field.centre.y;
    const float r = field.radius;
    // The square around the full circle, of which the sector is a part.
    field.sectorBounds = { cx - r, cy - r, 2.0f * r, 2.0f * r };

    field.drawsDoubler = doubler > 0.0f;
    field.doublerAlpha = std::clamp (doubler * 0.6f + 0.35f, 0.0f, 1.0f);
    for (std::size_t i = 0; i < field.doublerDots.size(); ++i)
    {
        const float side = i == 0 ? -1.0f : 1.0f;
        // The dots sit 76.5 degrees to either side of the vertical, hence sine for x and cosine
        // for y. Subtracting 6 centres each 12 pixel dot on its point.
        const float angle = side * quarterTurn * 0.85f;
        field.doublerDots[i] = { cx + std::sin (angle) * 0.8f * r - 6.0f, cy - std::cos (angle) * 0.8f * r - 6.0f, 12.0f, 12.0f };
    }

    // The caption reuses this flag, so the marker and its text appear together.
    field.drawsMonoMarker = monoLowEndActive (mono);
    field.monoMarker = { cx, cy, cx, cy - 0.35f * r };

    field.caption = "width " + juce::String (widthPercent) + "%";
    if (field.drawsMonoMarker)
        field.caption << "  /  mono below " << juce::String (mono) << " Hz";
    if (field.drawsDoubler)
        field.caption << "  /  doubler " << juce::String (doublerPercent) << "%";

    return field;
}
