/*
 * Tests the pictures of four effect modes in two stages. Plain functions read values from a
 * parameter state and turn them into geometry and a caption, which are checked against worked
 * numbers. The component is then painted into an image whose pixels are compared with the expected
 * colours and with text rendered here. StateHolder owns the parameter state and is declared before
 * the view that refers to it. Many expected coordinates belong to a 900 x 230 view, whose plot is
 * defaultPlot.
 */
#include "core/ParameterLayout.h"
#include "core/ParameterTables.h"
#include "editor/Theme.h"
#include "editor/ThemeFont.h"
#include "plugins/effects/EffectVisual.h"
#include "plugins/effects/saturation/SaturationCurve.h"
#include "support/ProcessorWithLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using Rect = juce::Rectangle<float>;

// These colours are written out as numbers, so a change to the painted ones has to be repeated
// here. Two of them serve two modes: rightColour marks right echoes and doubler dots, dryColour
// the dry bar and the mono marker.
const juce::Colour panelColour { 0xff101c27u };
const juce::Colour gridColour { 0xff1d2d3au };
const juce::Colour rightColour { 0xfff2b35bu };
const juce::Colour dryColour { 0xffb8cbd3u };

// Plot of a 900 x 230 view, 42 px narrower and 60 px lower than the view. Its right edge is 879
// and its bottom 211, the base line for many y values below.
const Rect defaultPlot { 21.0f, 41.0f, 858.0f, 170.0f };

// A module's parameter state, as the view is handed it.
struct StateHolder
{
    explicit StateHolder (PluginKind kind) : processor (createParameterLayout (parameterTable (kind))) {}

    // Straight into the raw value, as a host's automation or a hostile value lands there.
    void set (const char* id, float value)
    {
        // ASSERT_NE returns from this method only. With an unknown id nothing is stored and the
        // test is marked failed, but the caller carries on.
        auto* raw = state.getRawParameterValue (id);
        ASSERT_NE (raw, nullptr) << id;
        raw->store (value);
    }

    // Must stay declared before state: members are initialised in declaration order, and state is
    // a reference into this object.
    ProcessorWithLayout processor;
    juce::AudioProcessorValueTreeState& state = processor.state;
};

struct ModeCase
{
    PluginKind kind;
    EffectMode mode;
};

// The captions test pairs entry i with expected text i, so the order here is part of that test.
const ModeCase effectModes[] {
    { PluginKind::reverb, EffectMode::reverb },
    { PluginKind::delay, EffectMode::delay },
    { PluginKind::saturation, EffectMode::saturation },
    { PluginKind::width, EffectMode::width },
};

juce::Image paintView (EffectVisual& view, int width, int height)
{
    view.setBounds (0, 0, width, height);
    return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
}

// Compares exactly, so a count of zero means that nothing of another colour was drawn in the area.
int pixelsUnlike (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) != colour ? 1 : 0;
    return count;
}

// The tolerance applies to each channel by itself, and alpha is ignored. It absorbs the rounding
// of blended colours, which may fall differently in the painter and in the expected value.
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// The caption row against a rendering of the same text in the same font and box on the bare
// panel: wherever that rendering shows text, the view shows the same pixel.
void expectCaptionDrawn (const juce::Image& image, const juce::String& caption, Rect plot)
{
    // Same size as the view's image, so a pixel has the same coordinates in both.
    juce::Image reference { juce::Image::ARGB, image.getWidth(), image.getHeight(), true };
    {
        // The inner scope ends the Graphics object before the pixels are read back.
        juce::Graphics g { reference };
        g.fillAll (panelColour);
        g.setFont (visual::themeFont (10.5f, false));
        g.setColour (themePalette::themeMuted);
        g.drawText (caption, captionArea (plot), juce::Justification::centredRight, true);
    }

    // Rounded outwards, so that a pixel only partly inside the caption box is looked at too.
    const auto row = captionArea (plot).getSmallestIntegerContainer();
    int textPixels = 0, matching = 0;
    for (int y = row.getY(); y < row.getBottom(); ++y)
        for (int x = row.getX(); x < row.getRight(); ++x)
            if (const auto expected = reference.getPixelAt (x, y); expected != panelColour)
            {
                // Only pixels where the reference shows text are compared. Grid or curve between
                // the letters is therefore not a mismatch, and neither is extra drawing there.
                ++textPixels;
                matching += isNear (image.getPixelAt (x, y), expected, 1) ? 1 : 0;
            }

    // Demands more than ten text pixels per character, so that a blank reference cannot pass with
    // 0 of 0 matching. For "width 0%" that is more than 80.
    EXPECT_GT (textPixels, 10 * caption.length()) << caption;
    EXPECT_EQ (matching, textPixels) << caption;
}

bool isFinite (Rect r)
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
}

bool isFinite (juce::Point<float> p) { return std::isfinite (p.x) && std::isfinite (p.y); }
bool isFinite (juce::Line<float> l) { return isFinite (l.getStart()) && isFinite (l.getEnd()); }

// Bars span 48 dB: level 1 fills the plot and -48 dB has no height. Level 0.5 is -6.02 dB, so in a
// 170 px plot it gives 170 * 41.98 / 48 = 148.7 px. Level 0 makes log10 minus infinity, which the
// clamp turns into 0.
float barHeight (float level, float plotHeight)
{
    return plotHeight * std::clamp ((20.0f * std::log10 (level) + 48.0f) / 48.0f, 0.0f, 1.0f);
}
} // namespace

TEST (EffectVisual, BelowTheSmallestPanelOnlyThePanelIsDrawn)
{
    struct Case { int width, height; bool content; };
    // The first size is one pixel too narrow and the second one row too low; 177 x 102 just meets
    // both limits.
    const Case cases[] { { 176, 150, false }, { 300, 101, false }, { 177, 102, true } };

    for (const auto& m : effectModes)
    {
        StateHolder holder { m.kind };
        EffectVisual view { holder.state, m.mode };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (effectTitle (m.mode) + " " + juce::String (c.width) + " x " + juce::String (c.height));
            const auto image = paintView (view, c.width, c.height);
            // Inside the rounded corners the panel is one colour unless something is drawn on it.
            const auto inner = image.getBounds().reduced (12);
            // The painted result and the layout's flag are checked against the same expectation,
            // so the two cannot drift apart.
            EXPECT_EQ (pixelsUnlike (image, panelColour, inner) > 0, c.content);
            EXPECT_EQ (effectViewLayout (image.getBounds()).drawsContent, c.content);
        }
    }

    // The margins stay the same down to the smallest size: 177 - 42 = 135 and 102 - 60 = 42.
    const auto smallest = effectViewLayout ({ 0, 0, 177, 102 });
    EXPECT_EQ (smallest.plot, Rect (21.0f, 41.0f, 135.0f, 42.0f));

    StateHolder holder { PluginKind::width };
    EffectVisual view { holder.state, EffectMode::width };
    const auto image = paintView (view, 177, 102);
    EXPECT_EQ (image.getPixelAt (smallest.gridColumns[0], 42), gridColour);
}

TEST (EffectVisual, PlotAndQuarterGridLandOnWholePixelsAtTheEditorsSizes)
{
    struct Case { int width, height; Rect plot; std::array<int, 3> rows, columns; };
    // Grid lines sit at the quarters of the plot, rounded down to whole pixels. For the first case
    // the rows are 41 + 42.5 = 83.5, drawn at 83, then 126, then 168.5, drawn at 168.
    const Case cases[] {
        { 900, 230, defaultPlot, { 83, 126, 168 }, { 235, 450, 664 } },
        { 720, 193, { 21.0f, 41.0f, 678.0f, 133.0f }, { 74, 107, 140 }, { 190, 360, 529 } },
        { 1360, 300, { 21.0f, 41.0f, 1318.0f, 240.0f }, { 101, 161, 221 }, { 350, 680, 1009 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = effectViewLayout ({ 0, 0, c.width, c.height });
        EXPECT_EQ (layout.panel, Rect (1.0f, 1.0f, static_cast<float> (c.width - 2), static_cast<float> (c.height - 2)));
        EXPECT_EQ (layout.title, Rect (17.0f, 13.0f, static_cast<float> (c.width - 34), 22.0f));
        EXPECT_EQ (layout.plot, c.plot);
        EXPECT_EQ (layout.gridRows, c.rows);
        EXPECT_EQ (layout.gridColumns, c.columns);
    }

    // The caption takes the lowest 16 px of the plot, from 211 - 16 = 195. A plot of less than 16
    // px gives up its whole height instead.
    EXPECT_EQ (captionArea (defaultPlot), Rect (21.0f, 195.0f, 858.0f, 16.0f));
    EXPECT_EQ (captionArea ({ 0.0f, 0.0f, 50.0f, 10.0f }), Rect (0.0f, 0.0f, 50.0f, 10.0f));
}

TEST (EffectVisual, TitlesFollowTheModeAndAnyOtherModeDrawsTheStereoField)
{
    EXPECT_EQ (effectTitle (EffectMode::reverb), "REVERB - DECAY SHAPE");
    EXPECT_EQ (effectTitle (EffectMode::delay), "DELAY - ECHO PATTERN");
    EXPECT_EQ (effectTitle (EffectMode::saturation), "SATURATION - TRANSFER CURVE");
    EXPECT_EQ (effectTitle (EffectMode::width), "WIDTH - STEREO FIELD");
    EXPECT_EQ (effectTitle (static_cast<EffectMode> (0)), "WIDTH - STEREO FIELD");

    // A delay state has none of the width's parameters: each reads 0, and the sector closes.
    StateHolder holder { PluginKind::delay };
    const auto values = readStereoFieldValues (holder.state);
    EXPECT_EQ (values.widthPercent, 0.0f);
    EXPECT_EQ (values.doublerPercent, 0.0f);
    EXPECT_EQ (values.monoHz, 0.0f);
    // An id the state does not know reads as 0 instead of failing, which is what lets a view run
    // on another effect's state.
    EXPECT_EQ (effectParameterValue (holder.state, "no such id"), 0.0f);

    // Mode 0 on a delay state combines both fallbacks: the stereo field is drawn, and its missing
    // width reads as 0.
    EffectVisual view { holder.state, static_cast<EffectMode> (0) };
    const auto image = paintView (view, 900, 230);
    expectCaptionDrawn (image, "width 0%", defaultPlot);
}

TEST (EffectVisual, CaptionsAtTheDefaultsAreDrawnRightAlignedOverThePlot)
{
    // In the order of effectModes.
    const juce::String expected[] { "Plate  /  -60 dB at 1.62 s", "375 ms", "Tube  /  drive 0.0 dB  /  auto gain",
                                    "width 100%" };

    for (std::size_t i = 0; i < std::size (effectModes); ++i)
    {
        const auto& m = effectModes[i];
        StateHolder holder { m.kind };
        EffectVisual view { holder.state, m.mode };

        juce::String caption;
        // The caption is first computed by the mode's own functions and compared as text; the
        // painted row is then checked against that text.
        switch (m.mode)
        {
            case EffectMode::reverb:     caption = decayShape (defaultPlot, readDecayShapeValues (holder.state)).caption; break;
            case EffectMode::delay:      caption = echoPattern (defaultPlot, readEchoPatternValues (holder.state)).caption; break;
            case EffectMode::saturation: caption = transferCurve (defaultPlot, readTransferCurveValues (holder.state)).caption; break;
            case EffectMode::width:      caption = stereoField (defaultPlot, readStereoFieldValues (holder.state)).caption; break;
        }

        EXPECT_EQ (caption, expected[i]);
        expectCaptionDrawn (paintView (view, 900, 230), expected[i], defaultPlot);
    }
}

TEST (EffectVisual, DecayShapeSpansAtLeastOneSecondAndEndsAtTheSixtyDecibelPoint)
{
    // 250 ms of delay before a 0.2 s decay puts the -60 dB point at 0.45 s. The span would be 1.15
    // * 0.2 + 0.25 = 0.48 s and is raised to 1 s.
    const auto shortest = decayShape (defaultPlot, { 250.0f, 0.2f, 100.0f, 3.0f });
    EXPECT_EQ (shortest.spanSeconds, 1.0f);
    EXPECT_EQ (shortest.caption, "Spring  /  -60 dB at 0.45 s");

    const auto plate = decayShape (defaultPlot, { 20.0f, 1.6f, 25.0f, 1.0f });
    EXPECT_NEAR (plate.spanSeconds, 1.15f * 1.6f + 0.02f, 1e-6f);
    const float bottom = 211.0f;
    // Time runs linearly from the plot's left edge. The span is 1.86 s, so the 0.02 s onset lies
    // about 9 px in, at x = 30.2, and the -60 dB point at 1.62 s comes out near x = 768.
    EXPECT_NEAR (plate.envelope[1].x, 21.0f + 858.0f * 0.02f / plate.spanSeconds, 1e-3f);
    EXPECT_EQ (plate.envelope[1].y, 41.0f);
    EXPECT_NEAR (plate.envelope[2].x, 21.0f + 858.0f * 1.62f / plate.spanSeconds, 1e-3f);
    // The plot's height stands for 66 dB, so -60 dB lies 6 dB above the bottom: 170 * 6 / 66 =
    // 15.5 px.
    EXPECT_NEAR (plate.envelope[2].y, bottom - 170.0f * 6.0f / 66.0f, 1e-4f);
    EXPECT_EQ (plate.envelope[0].y, bottom);
    EXPECT_EQ (plate.envelope[3].y, bottom);
    EXPECT_NEAR (plate.fillAlpha, 0.1625f, 1e-6f);
    EXPECT_EQ (plate.dryImpulse, juce::Line<float> (21.0f, 41.0f, 21.0f, bottom));

    // The type is truncated and held to the four names; a decay below 0.1 s draws as 0.1 s.
    EXPECT_TRUE (decayShape (defaultPlot, { 0.0f, 0.0f, 0.0f, 2.9f }).caption.startsWith ("Hall  /  -60 dB at 0.10"));
    // Type 7 is held to the last name. Above, 2.9 is cut to 2 and not rounded to 3; below, -0.5
    // ends at 0.
    EXPECT_TRUE (decayShape (defaultPlot, { 0.0f, 1.0f, 0.0f, 7.0f }).caption.startsWith ("Spring"));
    EXPECT_TRUE (decayShape (defaultPlot, { 0.0f, 1.0f, 0.0f, -0.5f }).caption.startsWith ("Room"));
}

TEST (EffectVisual, EchoBarsFollowTheRoutingUpToTheWindowsEnd)
{
    struct Bar { EchoSide side; float timeMs; };
    struct Case
    {
        const char* name;
        EchoPatternValues values;
        float windowMs;
        std::vector<Bar> bars;
    };

    const auto dry = Bar { EchoSide::dry, 0.0f };
    const auto left = [] (float ms) { return Bar { EchoSide::left, ms }; };
    const auto right = [] (float ms) { return Bar { EchoSide::right, ms }; };

    // The values are time in ms, feedback, mix, ping-pong, right time in percent and sync. In
    // these cases the window is 8.5 times the time, for example 8.5 * 2000 = 17000 ms. In the
    // first case the right side stops at 16000 ms, since its fifth echo at 20000 would lie
    // outside, while the left goes on to its eighth. Ping-pong adds 100 and 50 ms in turn: 100,
    // 150, 250, 300.
    const Case cases[] {
        { "stereo, right at 200 %", { 2000.0f, 95.0f, 100.0f, 0.0f, 200.0f, 0.0f }, 17000.0f,
          { dry, left (2000), right (4000), left (4000), right (8000), left (6000), right (12000), left (8000),
            right (16000), left (10000), left (12000), left (14000), left (16000) } },
        { "ping-pong, right at 50 %", { 100.0f, 50.0f, 100.0f, 1.0f, 50.0f, 0.0f }, 850.0f,
          { dry, left (100), right (150), left (250), right (300), left (400), right (450), left (550), right (600) } },
        { "no feedback", { 375.0f, 0.0f, 25.0f, 0.0f, 100.0f, 0.0f }, 3187.5f, { dry, left (375), right (375) } },
        { "no mix", { 375.0f, 30.0f, 0.0f, 0.0f, 100.0f, 0.0f }, 3187.5f, { dry } },
        { "sync draws the free time", { 375.0f, 0.0f, 100.0f, 0.0f, 100.0f, 6.0f }, 3187.5f, { dry, left (375), right (375) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto pattern = echoPattern (defaultPlot, c.values);
        EXPECT_EQ (pattern.windowMs, c.windowMs);
        ASSERT_EQ (pattern.bars.size(), c.bars.size());

        // Order counts as well as content: a left echo comes before the right echo of the same
        // repeat, even when its time is later or equal.
        for (std::size_t i = 0; i < c.bars.size(); ++i)
        {
            const auto& bar = pattern.bars[i];
            EXPECT_EQ (bar.side, c.bars[i].side) << i;
            EXPECT_EQ (bar.timeMs, c.bars[i].timeMs) << i;

            const float x = 21.0f + 858.0f * bar.timeMs / pattern.windowMs;
            // Dry and left bars are centred on their time, while a right bar starts at it. A left
            // and a right echo at the same time thus overlap by 3 px and leave 3 px of each
            // uncovered.
            const float offset = bar.side == EchoSide::dry ? -2.0f : bar.side == EchoSide::left ? -3.0f : 0.0f;
            EXPECT_NEAR (bar.bounds.getX(), x + offset, 1e-3f) << i;
            EXPECT_EQ (bar.bounds.getWidth(), bar.side == EchoSide::dry ? 4.0f : 6.0f) << i;
            EXPECT_NEAR (bar.bounds.getBottom(), 211.0f, 1e-4f) << i;
        }
    }

    // Ping-pong at 50 % feedback: every bar 6.02 dB below the one before.
    const auto pingPong = echoPattern (defaultPlot, cases[1].values);
    EXPECT_EQ (pingPong.bars[0].bounds.getHeight(), 170.0f);
    // Bar 1, the first echo, is still at full level, hence the exponent i - 1. The eighth has
    // 0.5^7, or -42.1 dB. A ninth at 700 ms would fit the window, but at 0.5^8, or -48.2 dB, it
    // would have no height.
    for (std::size_t i = 1; i < pingPong.bars.size(); ++i)
        EXPECT_NEAR (pingPong.bars[i].bounds.getHeight(), barHeight (std::pow (0.5f, static_cast<float> (i - 1)), 170.0f), 1e-3f) << i;
    EXPECT_NEAR (20.0f * std::log10 (pingPong.bars[2].level / pingPong.bars[1].level), -6.02f, 0.01f);
}

TEST (EffectVisual, EchoBarsAreDrawnInTheirSidesColours)
{
    StateHolder holder { PluginKind::delay };
    holder.set ("time", 100.0f);
    // The right side at 150 % puts its first echo at 150 ms, clear of the left one at 100 ms. At
    // equal times the two bars would overlap.
    holder.set ("rtime", 150.0f);
    holder.set ("feedback", 50.0f);
    holder.set ("mix", 100.0f);
    EffectVisual view { holder.state, EffectMode::delay };
    const auto image = paintView (view, 900, 230);

    const auto pattern = echoPattern (defaultPlot, readEchoPatternValues (holder.state));
    // Probes the middle of the bar's width at y = 100, a height that the three probed bars all
    // reach.
    const auto probe = [&] (const EchoBar& bar) { return image.getPixelAt (juce::roundToInt (bar.bounds.getCentreX()), 100); };
    EXPECT_EQ (pattern.bars[0].side, EchoSide::dry);
    EXPECT_EQ (probe (pattern.bars[0]), dryColour);
    EXPECT_EQ (pattern.bars[1].side, EchoSide::left);
    EXPECT_EQ (probe (pattern.bars[1]), themePalette::themeAccent);
    EXPECT_EQ (pattern.bars[2].side, EchoSide::right);
    EXPECT_EQ (probe (pattern.bars[2]), rightColour);
}

TEST (EffectVisual, EchoCaptionNamesTheSyncTheRightTimeAndThePingPong)
{
    struct Case { EchoPatternValues values; const char* caption; };
    // Sync 9 is held to the last division and 0.9 is cut to 0, which means no sync. A time of 0.2
    // ms is raised to 1 ms, and a right side at 100 % is left out of the caption. Times show up to
    // six significant digits, so 333.3333 reads 333.333.
    const Case cases[] {
        { { 375.0f, 30.0f, 25.0f, 1.0f, 150.0f, 2.0f }, "1/4 (host tempo; 375 ms without one)  /  right 150%  /  ping-pong" },
        { { 375.0f, 30.0f, 25.0f, 0.0f, 100.0f, 6.0f }, "1/16 (host tempo; 375 ms without one)" },
        { { 333.3333f, 30.0f, 25.0f, 0.0f, 100.0f, 9.0f }, "1/16 (host tempo; 333.333 ms without one)" },
        { { 0.2f, 30.0f, 25.0f, 0.0f, 250.0f, 0.9f }, "1 ms  /  right 250%" },
        { { 375.0f, 30.0f, 25.0f, 0.0f, 100.0f, 0.0f }, "375 ms" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (echoPattern (defaultPlot, c.values).caption, c.caption);
}

TEST (EffectVisual, TransferCurveIsTheSaturationCurveAtEveryPoint)
{
    for (const auto mode : { SaturationMode::tube, SaturationMode::tape, SaturationMode::clip })
    {
        const float modeValue = static_cast<float> (mode);
        const auto curve = transferCurve (defaultPlot, { modeValue, 12.0f, 70.0f, 1.0f });
        // 12 dB is a factor of 3.98.
        const float drive = std::pow (10.0f, 12.0f / 20.0f);
        // With auto gain on, the wet signal is divided by the mean of the drive and 1, here about
        // 2.49, which takes back part of the added level.
        const float norm = 0.5f * drive + 0.5f;

        for (std::size_t i = 0; i < curve.outputs.size(); ++i)
        {
            const float u = curve.inputs[i];
            // 200 steps of 0.015 run from -1.5 to 1.5, with point 100 at 0. The comparisons are
            // exact, so this and the next formula must keep the order of their float operations.
            ASSERT_EQ (u, 3.0f * static_cast<float> (i) / 200.0f - 1.5f);
            const float expected = std::clamp (u + 0.7f * (saturationCurve (mode, u * drive) / norm - u), -1.5f, 1.5f);
            ASSERT_EQ (curve.outputs[i], expected) << static_cast<int> (mode) << " " << i;
            // Output -1.5 lies on the plot's bottom at 211 and 1.5 on its top at 41, so silence
            // sits at 126.
            ASSERT_EQ (curve.points[i].y, 211.0f - 170.0f * (expected + 1.5f) / 3.0f);
        }
    }

    // Clip at 0 dB and full mix is the cubic itself, meeting its limits at the input's ends.
    const auto clip = transferCurve (defaultPlot, { 2.0f, 0.0f, 100.0f, 0.0f });
    // At the ends u = 1.5, and 1.5 - 3.375 / 6.75 = 1.0, which is why the first and last outputs
    // are exactly -1 and 1.
    for (std::size_t i = 0; i < clip.outputs.size(); ++i)
    {
        const float u = clip.inputs[i];
        EXPECT_NEAR (clip.outputs[i], u - u * u * u / 6.75f, 1e-6f) << i;
    }
    EXPECT_EQ (clip.outputs.front(), -1.0f);
    EXPECT_EQ (clip.outputs.back(), 1.0f);
    EXPECT_EQ (clip.caption, "Clip  /  drive 0.0 dB");

    // No mix leaves the diagonal.
    const auto dry = transferCurve (defaultPlot, { 0.0f, 24.0f, 0.0f, 1.0f });
    // Equal to the last bit, although drive is 24 dB: at mix 0 the wet part is multiplied away.
    EXPECT_EQ (dry.outputs, dry.inputs);
    EXPECT_EQ (dry.points.front(), dry.diagonal.getStart());
    EXPECT_EQ (dry.points.back(), dry.diagonal.getEnd());
    EXPECT_EQ (dry.caption, "Tube  /  drive 24.0 dB  /  auto gain");
}

TEST (EffectVisual, StereoFieldOpensWithTheWidthAndMarksTheMonoLowEnd)
{
    const auto closed = stereoField (defaultPlot, { 0.0f, 0.0f, 0.0f });
    const auto normal = stereoField (defaultPlot, { 100.0f, 0.0f, 0.0f });
    const auto widest = stereoField (defaultPlot, { 200.0f, 0.0f, 0.0f });
    // The half angle grows in proportion to the width, pi / 4 for each 100 %, so 200 % opens the
    // sector to a half disc.
    EXPECT_EQ (closed.halfAngle, 0.0f);
    EXPECT_NEAR (normal.halfAngle, juce::MathConstants<float>::pi / 4.0f, 1e-6f);
    EXPECT_NEAR (widest.halfAngle, juce::MathConstants<float>::pi / 2.0f, 1e-6f);
    // The centre is 4 px above the plot's bottom at 211. With a radius of 160 the top of the
    // sector is at y = 47, still inside the plot, which starts at 41.
    EXPECT_EQ (widest.centre, juce::Point<float> (450.0f, 207.0f));
    EXPECT_EQ (widest.radius, 160.0f);

    // Drawn: a line straight up at 0 %, a half disc at 200 %.
    StateHolder holder { PluginKind::width };
    EffectVisual view { holder.state, EffectMode::width };
    holder.set ("width", 0.0f);
    auto image = paintView (view, 900, 230);
    // The 1.5 px outline around x = 450 covers three quarters of each of its two pixels.
    for (const int x : { 449, 450 })
        EXPECT_TRUE (isNear (image.getPixelAt (x, 127), panelColour.interpolatedWith (themePalette::themeAccent, 0.75f), 4)) << x;
    // Two pixels either side of the line the bare panel has to show, so the closed sector has no
    // fill and the outline is no wider than expected.
    for (const int x : { 447, 452 })
        EXPECT_EQ (image.getPixelAt (x, 127), panelColour) << x;

    holder.set ("width", 200.0f);
    image = paintView (view, 900, 230);
    // The first two probes lie almost level with the centre, 130 px out and 7 px up, where only a
    // sector opened to nearly 90 degrees reaches. The third lies near the top. All three avoid the
    // grid lines.
    const auto fill = themePalette::themeAccent.withAlpha (0.25f);
    EXPECT_TRUE (isNear (image.getPixelAt (320, 200), panelColour.overlaidWith (fill)));
    EXPECT_TRUE (isNear (image.getPixelAt (580, 200), panelColour.overlaidWith (fill)));
    EXPECT_TRUE (isNear (image.getPixelAt (440, 60), panelColour.overlaidWith (fill)));

    struct Case { StereoFieldValues values; bool marker, doubler; const char* caption; };
    // The values are width, doubler and mono. The marker needs at least 20 Hz, so 19 and 20 pin
    // the limit, and parts that are not drawn are not named in the caption either.
    const Case cases[] {
        { { 100.0f, 0.0f, 19.0f }, false, false, "width 100%" },
        { { 100.0f, 0.0f, 20.0f }, true, false, "width 100%  /  mono below 20 Hz" },
        { { 150.0f, 40.0f, 120.0f }, true, true, "width 150%  /  mono below 120 Hz  /  doubler 40%" },
    };

    for (const auto& c : cases)
    {
        const auto field = stereoField (defaultPlot, c.values);
        EXPECT_EQ (field.drawsMonoMarker, c.marker) << c.caption;
        EXPECT_EQ (field.drawsDoubler, c.doubler) << c.caption;
        EXPECT_EQ (field.caption, c.caption);
    }

    const auto doubled = stereoField (defaultPlot, { 150.0f, 40.0f, 120.0f });
    // The dots grow more solid with the doubler: 0.59 at 40 % here, and 0.95 at 100 % in the
    // painted check below.
    EXPECT_NEAR (doubled.doublerAlpha, 0.59f, 1e-6f);
    // The marker rises 56 px from the centre, 0.35 of the 160 px radius.
    EXPECT_EQ (doubled.monoMarker, juce::Line<float> (450.0f, 207.0f, 450.0f, 207.0f - 56.0f));
    // The dots sit at 0.85 of a right angle either side of vertical, 76.5 degrees, and 128 px out,
    // 0.8 of the radius. Angles count from straight up, so sine gives x and cosine gives y.
    const float angle = 1.5707964f * 0.85f;
    EXPECT_NEAR (doubled.doublerDots[1].getCentreX(), 450.0f + std::sin (angle) * 128.0f, 1e-3f);
    EXPECT_NEAR (doubled.doublerDots[1].getCentreY(), 207.0f - std::cos (angle) * 128.0f, 1e-3f);
    EXPECT_NEAR (doubled.doublerDots[0].getCentreX(), 450.0f - std::sin (angle) * 128.0f, 1e-3f);

    // The marker and the dots as painted.
    holder.set ("width", 100.0f);
    holder.set ("doubler", 100.0f);
    holder.set ("mono", 20.0f);
    image = paintView (view, 900, 230);
    EXPECT_EQ (image.getPixelAt (450, 190), dryColour);
    // The position comes from the field computed at width 150 % while the view is painted at 100
    // %, so the dots must not move with the width. At 100 % the sector ends at 45 degrees, which
    // leaves the dot on bare panel and fixes the colour it blends with.
    EXPECT_TRUE (isNear (image.getPixelAt (juce::roundToInt (doubled.doublerDots[1].getCentreX()),
                                           juce::roundToInt (doubled.doublerDots[1].getCentreY())),
                         panelColour.overlaidWith (rightColour.withAlpha (0.95f))));
}

TEST (EffectVisual, NonFiniteValuesDrawAFinitePicture)
{
    const float hostile[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };

    for (const auto& m : effectModes)
    {
        StateHolder holder { m.kind };
        EffectVisual view { holder.state, m.mode };

        for (const auto value : hostile)
        {
            SCOPED_TRACE (effectTitle (m.mode) + " " + juce::String (value));
            // Overwrites the raw value of each parameter that has an id, so no finite value is
            // left to hide a missing check.
            for (auto* parameter : holder.processor.getParameters())
                if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                    holder.set (withID->paramID.toRawUTF8(), value);

            // All four geometry functions run on each state. For three of them the state is
            // another effect's, so ids it lacks read as 0 while shared ones bring in the
            // non-finite value.
            const auto decay = decayShape (defaultPlot, readDecayShapeValues (holder.state));
            for (const auto& point : decay.envelope)
                EXPECT_TRUE (isFinite (point));
            EXPECT_TRUE (isFinite (decay.slope));
            EXPECT_TRUE (std::isfinite (decay.fillAlpha));

            const auto echoes = echoPattern (defaultPlot, readEchoPatternValues (holder.state));
            EXPECT_TRUE (std::isfinite (echoes.windowMs));
            for (const auto& bar : echoes.bars)
                EXPECT_TRUE (isFinite (bar.bounds));

            const auto curve = transferCurve (defaultPlot, readTransferCurveValues (holder.state));
            for (const auto& point : curve.points)
                EXPECT_TRUE (isFinite (point));

            const auto field = stereoField (defaultPlot, readStereoFieldValues (holder.state));
            EXPECT_TRUE (isFinite (field.sectorBounds));
            EXPECT_TRUE (std::isfinite (field.halfAngle));
            EXPECT_TRUE (isFinite (field.monoMarker));
            for (const auto& dot : field.doublerDots)
                EXPECT_TRUE (isFinite (dot));

            // Read as 0, as the defaults of an unknown parameter are.
            EXPECT_FALSE (decay.caption.containsIgnoreCase ("nan") || decay.caption.containsIgnoreCase ("inf"));
            // A caption can show a non-finite number even when the geometry is finite, so the text
            // is searched separately.
            EXPECT_FALSE (echoes.caption.containsIgnoreCase ("nan") || echoes.caption.containsIgnoreCase ("inf"));
            EXPECT_FALSE (curve.caption.containsIgnoreCase ("nan") || curve.caption.containsIgnoreCase ("inf"));
            EXPECT_FALSE (field.caption.containsIgnoreCase ("nan") || field.caption.containsIgnoreCase ("inf"));

            // No pixels are compared here: painting only has to run to its end with these values
            // in the state.
            [[maybe_unused]] const auto image = paintView (view, 900, 230);
        }
    }
}
