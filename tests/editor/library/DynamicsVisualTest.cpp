/*
 * Checks the layout, curve and bar functions behind a dynamics display against worked numbers,
 * then paints the component into an image and probes its pixels. Raw atomic parameters pass
 * through readCurveSettings to levels in dB, then to plot points and finally to painted colours.
 * Curve tests compare with the engine's own gain functions and filter design, while paint tests
 * ask the layout and point functions where to look. Views are given pointers to the atomics, so
 * these are declared before the view that reads them.
 */
#include "core/dsp/BiquadDesigner.h"
#include "editor/Theme.h"
#include "editor/ViewPanel.h"
#include "plugins/dynamics/DynamicsGainComputer.h"
#include "plugins/dynamics/DynamicsVisual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{
using Rect = juce::Rectangle<float>;

// The raw values of every parameter the curves read, as a build's state holds them.
struct Parameters
{
    // Mix is in percent here, 100 being fully wet, while DynamicsCurveSettings holds a fraction
    // from 0 to 1.
    std::atomic<float> threshold { -18.0f }, ratio { 1.0f }, knee { 0.0f }, range { 0.0f }, makeup { 0.0f },
        mix { 100.0f }, input { 0.0f }, ceiling { 0.0f }, frequency { 6500.0f }, q { 1.0f };

    // The result is filled by position, so the ten pointers must keep the order of its members.
    // They point into this object, which has to outlive their readers.
    DynamicsParameterSources sources() const
    {
        return { &threshold, &ratio, &knee, &range, &makeup, &mix, &input, &ceiling, &frequency, &q };
    }

    void setAll (float value)
    {
        for (auto* p : { &threshold, &ratio, &knee, &range, &makeup, &mix, &input, &ceiling, &frequency, &q })
            p->store (value);
    }
};

// At scale 1.0 one image pixel is one component unit, so layout coordinates serve directly as
// pixel positions.
juce::Image paintView (DynamicsVisual& view, int width, int height)
{
    view.setBounds (0, 0, width, height);
    return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
}

// The area is clipped to the image, so one that lies wholly outside reads as bare panel.
bool differsFromPanel (const juce::Image& image, Rect area)
{
    const auto panel = viewPalette::panel;
    const auto box = area.toNearestInt().getIntersection (image.getBounds());

    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (image.getPixelAt (x, y) != panel)
                return true;

    return false;
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}
} // namespace

TEST (DynamicsVisual, DrawsPanelThenTitleThenPlotAndBarAsItGrows)
{
    struct Case { int width, height; bool title, plot; };
    // The sizes approach both limits by one pixel. The title needs 177 x 102, so 176 x 150 fails
    // on width alone and 177 x 101 on height alone; the plot and bar need 200 x 106.
    const Case cases[] {
        { 176, 101, false, false },
        { 176, 150, false, false },
        { 177, 101, false, false },
        { 177, 102, true, false },
        { 199, 106, true, false },
        { 200, 105, true, false },
        { 200, 106, true, true },
    };

    Parameters parameters;
    std::atomic<float> reduction { 10.0f };
    DynamicsVisual view { DynamicsMode::compressor, parameters.sources(), &reduction, {}, themePalette::themeAccent };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        const auto layout = dynamicsViewLayout ({ 0, 0, static_cast<float> (c.width), static_cast<float> (c.height) });
        EXPECT_EQ (layout.drawsTitle, c.title);
        EXPECT_EQ (layout.drawsPlot, c.plot);

        const auto image = paintView (view, c.width, c.height);
        const Rect titleArea { 17.0f, 13.0f, 140.0f, 22.0f };
        // Starts at y = 36, below the title area's last row, so title pixels cannot pass for a
        // plot.
        const Rect bodyArea { 17.0f, 36.0f, static_cast<float> (c.width) - 34.0f, static_cast<float> (c.height) - 50.0f };
        EXPECT_EQ (differsFromPanel (image, titleArea), c.title);
        EXPECT_EQ (differsFromPanel (image, bodyArea), c.plot);
    }

    const auto smallest = dynamicsViewLayout ({ 0, 0, 200, 106 });
    EXPECT_EQ (smallest.plot.getWidth(), 60.0f);
    EXPECT_EQ (smallest.plot.getHeight(), 35.0f);
}

TEST (DynamicsVisual, LaysOutPlotAndBarInTheEditorsVisualRows)
{
    // Beside the 60 px bar the plot is 140 px narrower than the view: 334 - 140 = 194. Beside the
    // 90 px bar it is 170 px narrower: 900 - 170 = 730.
    const auto beside = dynamicsViewLayout ({ 0, 0, 334, 230 });
    EXPECT_EQ (beside.plot, Rect (42, 38, 194, 159));
    EXPECT_EQ (beside.bar.getWidth(), 60.0f);

    const auto family = dynamicsViewLayout ({ 0, 0, 900, 230 });
    EXPECT_EQ (family.plot, Rect (42, 38, 730, 159));
    EXPECT_EQ (family.bar, Rect (793, 35, 90, 182));

    // The bar widens from 60 to 90 px at a view width of 342, so 341 and 342 pin the switch.
    EXPECT_EQ (dynamicsViewLayout ({ 0, 0, 341, 230 }).bar.getWidth(), 60.0f);
    EXPECT_EQ (dynamicsViewLayout ({ 0, 0, 342, 230 }).bar.getWidth(), 90.0f);
    EXPECT_EQ (dynamicsViewLayout ({ 0, 0, 509, 300 }).bar.getWidth(), 90.0f);
}

TEST (DynamicsVisual, SteadyStateCurvesAreTheEnginesOwnGainComputers)
{
    struct Case
    {
        const char* name;
        DynamicsMode mode;
        DynamicsCurveSettings settings;
        // Rebuilds one curve point from the engine's gain functions. The compressor mixes linear
        // gains, not decibels, and the sum is floored at 1e-9 (-180 dB) so that log10 does not see
        // zero. Results are compared exactly, so the order of the float operations matters as much
        // as the formula.
        float expected (float in) const
        {
            const auto& s = settings;
            switch (mode)
            {
                case DynamicsMode::compressor:
                {
                    const auto gain = std::pow (10.0f, (s.makeupDb - softKneeReduction (in - s.thresholdDb, s.kneeDb, s.ratio)) / 20.0f);
                    return in + 20.0f * std::log10 (std::max (gain * s.mix + (1.0f - s.mix), 1e-9f));
                }
                case DynamicsMode::gate:    return in - expanderReduction (s.thresholdDb, in, s.ratio, s.rangeDb);
                case DynamicsMode::limiter: return std::min (s.ceilingDb, in + s.inputDb);
                case DynamicsMode::deEsser: break;
            }
            return in;
        }
    };

    // Starts from the struct's defaults, so a case names only the fields it changes.
    const auto settings = [] (auto&& change) { DynamicsCurveSettings s; change (s); return s; };
    const Case cases[] {
        { "compressor", DynamicsMode::compressor, settings ([] (auto& s) { s.ratio = 4.0f; s.kneeDb = 6.0f; }) },
        { "compressor with makeup and half mix", DynamicsMode::compressor,
          settings ([] (auto& s) { s.ratio = 8.0f; s.thresholdDb = -40.0f; s.makeupDb = 6.0f; s.mix = 0.5f; }) },
        { "gate", DynamicsMode::gate, settings ([] (auto& s) { s.thresholdDb = -45.0f; s.ratio = 4.0f; s.rangeDb = 20.0f; }) },
        { "limiter", DynamicsMode::limiter, settings ([] (auto& s) { s.inputDb = 6.0f; s.ceilingDb = -1.0f; }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto levels = steadyStateLevels (c.mode, c.settings);

        for (int i = 0; i < curvePointCount; ++i)
            ASSERT_EQ (levels[static_cast<std::size_t> (i)], c.expected (steadyStateInputDb (i))) << "point " << i;
    }

    // The last input is 0 dB, 18 dB over a threshold of -18 dB and past the knee. Ratio 4 takes
    // off 18 * 3 / 4 = 13.5 dB.
    EXPECT_FLOAT_EQ (steadyStateLevels (cases[0].mode, cases[0].settings).back(), -13.5f);
    // Point 50 is -60 dB in, 15 dB under the gate's threshold. The cut is held to the 20 dB range,
    // which gives -80 dB.
    EXPECT_FLOAT_EQ (steadyStateLevels (cases[2].mode, cases[2].settings)[50], -80.0f);
    const auto limiter = steadyStateLevels (cases[3].mode, cases[3].settings);
    EXPECT_FLOAT_EQ (limiter.front(), -74.0f);
    for (int i = 0; i < curvePointCount; ++i)
    {
        // From -7 dB in, the 6 dB input gain reaches the ceiling, so the output is the ceiling
        // value itself and can be compared exactly.
        if (steadyStateInputDb (i) >= -7.0f)
        {
            EXPECT_EQ (limiter[static_cast<std::size_t> (i)], -1.0f) << "point " << i;
        }
    }

    // Ratio 1, mix 0 and the gate's range 0 leave the identity.
    for (auto [mode, change] : { std::pair { DynamicsMode::compressor, +[] (DynamicsCurveSettings& s) { s.ratio = 1.0f; } },
                                 std::pair { DynamicsMode::compressor, +[] (DynamicsCurveSettings& s) { s.ratio = 20.0f; s.makeupDb = 12.0f; s.mix = 0.0f; } },
                                 std::pair { DynamicsMode::gate, +[] (DynamicsCurveSettings& s) { s.ratio = 8.0f; s.rangeDb = 0.0f; } } })
    {
        // The unary plus turns the lambdas in the list into function pointers, giving the pairs
        // one common type. The second entry has 12 dB of makeup at mix 0: makeup acts on the wet
        // part only, so it must vanish too.
        DynamicsCurveSettings s;
        change (s);
        const auto levels = steadyStateLevels (mode, s);
        for (int i = 0; i < curvePointCount; ++i)
            EXPECT_FLOAT_EQ (levels[static_cast<std::size_t> (i)], steadyStateInputDb (i));
    }
}

TEST (DynamicsVisual, BandCurveIsTheDeEssersBellWithTheLiveCut)
{
    DynamicsCurveSettings settings;
    const auto levels = bandResponseLevels (settings, 24.0f, 48000.0);
    const auto lowest = std::min_element (levels.begin(), levels.end()) - levels.begin();
    // Point 159 is the nearest to the bell's centre but not right on it, so the level stops just
    // short of the 24 dB cut.
    EXPECT_EQ (lowest, 159);
    EXPECT_NEAR (levels[159], -23.998f, 0.0005f);

    const auto flat = bandResponseLevels (settings, 0.0f, 48000.0);
    for (const auto level : flat)
        EXPECT_NEAR (level, 0.0f, 1e-5f);

    // Before the host sets a rate the curve runs at 8000 Hz, "freq" limited to 3600 Hz.
    const auto unset = bandResponseLevels (settings, 24.0f, 0.0);
    EXPECT_EQ (unset, bandResponseLevels ([] { DynamicsCurveSettings s; s.frequencyHz = 3600.0f; return s; }(), 24.0f, 8000.0));
    // Frequencies stop at 3992 Hz, 0.499 of the 8000 Hz rate and just under Nyquist. Point 136 is
    // the last one below that, so the points from 137 on share one frequency and one level, and
    // the curve ends flat.
    EXPECT_LT (bandFrequencyHz (136, 8000.0), 3992.0f);
    for (int i = 137; i < curvePointCount; ++i)
    {
        EXPECT_EQ (bandFrequencyHz (i, 8000.0), 3992.0f) << i;
        EXPECT_EQ (unset[static_cast<std::size_t> (i)], unset[137]) << i;
    }
    EXPECT_NE (unset[136], unset[137]);

    // Each point is the bell the engine designs, evaluated at the point's frequency.
    const auto section = designBiquad (BiquadType::bell, 6500.0f, 1.0f, -12.0f, 48000.0);
    const auto twelve = bandResponseLevels (settings, 12.0f, 48000.0);
    for (int i = 0; i < curvePointCount; i += 20)
    {
        // Here z is one sample of delay, e^(-jw) with w = 2 * pi * f / rate, so both halves of the
        // transfer function are plain polynomials in z.
        const std::complex<double> z = std::polar (1.0, -juce::MathConstants<double>::twoPi * bandFrequencyHz (i, 48000.0) / 48000.0);
        const auto coefficient = [] (float c) { return static_cast<double> (c); };
        const auto h = (coefficient (section.b0) + coefficient (section.b1) * z + coefficient (section.b2) * z * z)
                     / (1.0 + coefficient (section.a1) * z + coefficient (section.a2) * z * z);
        EXPECT_NEAR (twelve[static_cast<std::size_t> (i)], 20.0 * std::log10 (std::abs (h)), 1e-4) << i;
    }
}

TEST (DynamicsVisual, BarFillsToItsModesFullScaleAndReadsNegativeOrNaNAsZero)
{
    const Rect area { 0, 0, 60, 182 };
    // Half-full bars reveal each full scale: 40 / 0.5 = 80 dB for the gate, 24 dB for the de-esser
    // and 36 dB for the limiter.
    EXPECT_FLOAT_EQ (reductionBar (DynamicsMode::gate, area, 40.0f).fraction, 0.5f);
    EXPECT_FLOAT_EQ (reductionBar (DynamicsMode::deEsser, area, 12.0f).fraction, 0.5f);
    EXPECT_FLOAT_EQ (reductionBar (DynamicsMode::limiter, area, 18.0f).fraction, 0.5f);

    // Past full scale the fill stops at the track's size, but the text still gives the whole 45.0
    // dB.
    const auto full = reductionBar (DynamicsMode::compressor, area, 45.0f);
    EXPECT_FLOAT_EQ (full.fraction, 1.0f);
    EXPECT_EQ (full.fill, full.track);
    EXPECT_EQ (full.text, "45.0 dB");

    for (const auto shown : { -200.0f, std::numeric_limits<float>::quiet_NaN(), -3.0f })
    {
        const auto bar = reductionBar (DynamicsMode::compressor, area, shown);
        EXPECT_EQ (bar.text, "0.0 dB") << shown;
        EXPECT_EQ (bar.fraction, 0.0f) << shown;
    }

    // The fill's gradient runs from the accent down to the accent darkened.
    Parameters parameters;
    std::atomic<float> reduction { 36.0f };
    DynamicsVisual view { DynamicsMode::compressor, parameters.sources(), &reduction, {}, themePalette::themeAccent };
    const auto image = paintView (view, 900, 230);
    const auto track = reductionBar (DynamicsMode::compressor, dynamicsViewLayout ({ 0, 0, 900, 230 }).bar, 36.0f).track;
    const auto middle = juce::roundToInt (track.getCentreX());
    EXPECT_LE (colourDistance (image.getPixelAt (middle, juce::roundToInt (track.getY()) + 1), themePalette::themeAccent), 12);
    EXPECT_LE (colourDistance (image.getPixelAt (middle, juce::roundToInt (track.getBottom()) - 2), juce::Colour { 0xff309284u }), 20);
}

TEST (DynamicsVisual, PaintDrawsTheCurvePoints)
{
    Parameters parameters;
    // Ratio 4 bends the curve above the -18 dB threshold; at ratio 1 it would lie on the identity
    // line.
    parameters.ratio.store (4.0f);
    std::atomic<float> reduction { 0.0f };
    DynamicsVisual view { DynamicsMode::compressor, parameters.sources(), &reduction, {}, themePalette::themeAccent };
    const auto image = paintView (view, 900, 230);

    const auto plot = dynamicsViewLayout ({ 0, 0, 900, 230 }).plot;
    const auto points = steadyStatePoints (plot, steadyStateLevels (DynamicsMode::compressor, readCurveSettings (parameters.sources())));

    for (const auto i : { 20, 100, 190 })
    {
        const auto p = points[static_cast<std::size_t> (i)];
        // Pixel row n covers y from n to n + 1, so half a pixel comes off before rounding to hit
        // the row that contains the point.
        EXPECT_LE (colourDistance (image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y - 0.5f)), themePalette::themeAccent), 40) << i;
    }

    // Below the bent part of the curve lies only the dashed identity and grid.
    const auto high = points[195];
    EXPECT_GT (colourDistance (image.getPixelAt (juce::roundToInt (high.x), juce::roundToInt (high.y) - 12), themePalette::themeAccent), 200);
}

TEST (DynamicsVisual, NonFiniteParametersDrawTheMissingParameterPicture)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    std::atomic<float> reduction { 6.0f };

    for (const auto mode : { DynamicsMode::compressor, DynamicsMode::gate, DynamicsMode::deEsser, DynamicsMode::limiter })
    {
        // With null sources this view paints the fallback picture that the others must match. Both
        // kinds read the same finite reduction, so the bar cannot differ.
        DynamicsVisual missing { mode, {}, &reduction, {}, themePalette::themeAccent };
        const auto expected = paintView (missing, 600, 230);

        for (const auto value : { nan, inf, -inf })
        {
            SCOPED_TRACE (std::to_string (static_cast<int> (mode)) + " at " + std::to_string (value));
            Parameters parameters;
            parameters.setAll (value);

            const auto settings = readCurveSettings (parameters.sources());
            const auto fallback = readCurveSettings ({});
            // Equality also rules out NaN, which is not equal even to itself.
            EXPECT_EQ (settings.thresholdDb, fallback.thresholdDb);
            EXPECT_EQ (settings.frequencyHz, 6500.0f);
            EXPECT_EQ (settings.q, 1.0f);
            EXPECT_EQ (settings.mix, 1.0f);

            for (const auto& p : steadyStatePoints ({ 42, 38, 500, 159 }, steadyStateLevels (mode, settings)))
                ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));

            DynamicsVisual view { mode, parameters.sources(), &reduction, {}, themePalette::themeAccent };
            const auto image = paintView (view, 600, 230);

            // Samples one pixel in nine, 200 x 77 probes per image, to keep twelve full
            // comparisons quick.
            for (int y = 0; y < image.getHeight(); y += 3)
                for (int x = 0; x < image.getWidth(); x += 3)
                    ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
        }
    }
}
