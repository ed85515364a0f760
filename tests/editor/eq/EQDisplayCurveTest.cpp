/*
 * Holds the drawn EQ curve to the processor it describes. Tests set parameters, write raw values
 * or store live reductions, then read the curve as a level at a frequency, as paths or as painted
 * pixels. The reference is either a known number or the gain measured by running a sine through
 * the same processor. Further cases cover the plot's geometry at extreme sizes, sample rates that
 * cannot be used, and values that are no finite numbers.
 */
#include "editor/eq/EQDisplayFixture.h"
#include "plugins/eq/EQDisplayAxes.h"
#include "support/SineFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// The gain of the processor for a steady sine, fitted over the last tenth of a second.
double measuredGainDb (EQDisplayFixture& eq, double frequencyHz)
{
    const auto rate = eq.processor->getSampleRate();
    // Rounds down to whole blocks, since the loop below copies full blocks: at 48 kHz 19200
    // samples become 37 blocks, or 18944.
    const auto length = static_cast<int> (0.4 * rate) / EQDisplayFixture::blockSize * EQDisplayFixture::blockSize;
    juce::AudioBuffer<float> input { 2, length };
    for (int i = 0; i < length; ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i, 0.25f * static_cast<float> (std::sin (twoPi * frequencyHz * i / rate)));

    juce::AudioBuffer<float> block { 2, EQDisplayFixture::blockSize };
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int start = 0; start < length; start += EQDisplayFixture::blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, start, EQDisplayFixture::blockSize);
        eq.processor->processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + EQDisplayFixture::blockSize);
    }

    // At 48 kHz the fit uses the last 4800 samples, which leaves 14144 for the filters to settle
    // after the sine starts.
    const auto tail = static_cast<std::size_t> (0.1 * rate);
    return 20.0 * std::log10 (fittedAmplitude (output.data(), output.size() - tail, output.size(), frequencyHz, rate,
                                               0) / 0.25);
}

// Keeps overwriting the result with the end of the latest straight segment, so the closing element
// is ignored. A path without such segments returns the origin.
juce::Point<float> lastVertexBeforeClose (const juce::Path& path)
{
    juce::Point<float> last;
    for (juce::Path::Iterator it { path }; it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo)
            last = { it.x1, it.y1 };
    return last;
}

// Compares red, green and blue separately and ignores alpha; the tolerance leaves room for
// antialiased edges.
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}
} // namespace

TEST (EQDisplayCurve, PlotAndCurveStepsFollowTheDisplaysSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> plot;
        int steps;
    };
    // The plot is the display less 70 px in width and 50 px in height, stopping at zero: 1080 x
    // 239 gives 1010 x 189, while 30 x 20 gives an empty plot. The steps follow the plot's width
    // held between 80 and 800, so 790 stays 790, 1010 becomes 800 and 30 becomes 80.
    const Case cases[] { { 1080, 239, { 52.0f, 14.0f, 1010.0f, 189.0f }, 800 },
                         { 860, 209, { 52.0f, 14.0f, 790.0f, 159.0f }, 790 },
                         { 1460, 260, { 52.0f, 14.0f, 1390.0f, 210.0f }, 800 },
                         { 100, 40, { 52.0f, 14.0f, 30.0f, 0.0f }, 80 },
                         { 30, 20, { 52.0f, 14.0f, 0.0f, 0.0f }, 80 } };

    EQDisplayFixture eq;
    for (const auto& c : cases)
    {
        eq.display->setSize (c.width, c.height);
        EXPECT_EQ (eq.display->getPlotArea(), c.plot) << c.width;
        EXPECT_EQ (eqaxes::curveSteps (eq.display->getPlotArea()), c.steps) << c.width;
    }
}

TEST (EQDisplayCurve, ADisplayBelowItsPanelThresholdLeavesEveryPixelUntouched)
{
    EQDisplayFixture eq;
    const auto background = juce::Colour { 0xff123456u };
    // Each size misses one threshold by a single pixel, 82 in width or 92 in height, while the
    // other dimension is ample.
    for (const auto& [width, height] : { std::pair { 81, 239 }, std::pair { 1080, 91 } })
    {
        eq.display->setSize (width, height);
        const auto image = paintedOver (*eq.display, background);
        int touched = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                touched += image.getPixelAt (x, y) != background ? 1 : 0;
        EXPECT_EQ (touched, 0) << width << " x " << height;
    }

    eq.display->setSize (82, 92);
    const auto panel = paintedOver (*eq.display, background);
    EXPECT_NE (panel.getPixelAt (41, 46), background) << "one pixel more draws the panel";
}

TEST (EQDisplayCurve, CurveMatchesTheSteadySineGainOfTheProcessor)
{
    // All bands are moved off their defaults at once, so an error in one band's share, or in how
    // the shares add up, shows in the total. The test frequencies include band settings such as
    // 160, 420, 1300 and 3600 Hz as well as points between and beyond them.
    const std::vector<Setting> fullEQ { { "hp", 45.0f },    { "lsf", 160.0f }, { "lsg", 4.5f },   { "b1f", 420.0f },
                                        { "b1g", -7.0f },   { "b1q", 2.2f },   { "b2f", 1300.0f }, { "b2g", 5.0f },
                                        { "b2q", 0.6f },    { "b3f", 3600.0f }, { "b3g", -4.0f },  { "b3q", 4.0f },
                                        { "hsf", 8000.0f }, { "hsg", 3.0f },   { "lp", 15000.0f }, { "out", -2.5f } };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The filters depend on the sample rate, so each rate gets its own prepared processor. The
        // highest test frequency, 16 kHz, stays below half of even the lowest rate.
        EQDisplayFixture eq { rate };
        setParameters (*eq.processor, fullEQ);

        for (const double frequencyHz : { 30.0, 60.0, 160.0, 420.0, 800.0, 1300.0, 3600.0, 6000.0, 11000.0, 16000.0 })
            EXPECT_NEAR (eq.display->curveLevelDbAt (static_cast<float> (frequencyHz)), measuredGainDb (eq, frequencyHz), 0.05)
                << frequencyHz << " Hz at " << rate;
    }
}

TEST (EQDisplayCurve, DefaultsAreFlatAndTheOutputGainLiftsTheWholeCurve)
{
    EQDisplayFixture eq;
    for (const float frequencyHz : { 20.0f, 120.0f, 300.0f, 1500.0f, 5000.0f, 10000.0f, 19000.0f })
        EXPECT_NEAR (eq.display->curveLevelDbAt (frequencyHz), 0.0f, 1e-4f) << frequencyHz;

    // Bell 2 cuts at its default 1500 Hz, so the output gain is also tested on a curve that is not
    // flat: there it goes from about -3 dB to about +3 dB.
    setParameters (*eq.processor, { { "out", 6.0f }, { "b2g", -3.0f } });
    for (const float frequencyHz : { 20.0f, 1500.0f, 19000.0f })
    {
        eq.setRaw ("out", 0.0f);
        // Read before the output gain is raised again, so the difference holds that gain alone.
        const auto withoutOutput = eq.display->curveLevelDbAt (frequencyHz);
        eq.setRaw ("out", 6.0f);
        EXPECT_NEAR (eq.display->curveLevelDbAt (frequencyHz) - withoutOutput, 6.0f, 1e-4f) << frequencyHz;
    }
}

TEST (EQDisplayCurve, ALiveReductionLowersTheCurveButNotTheHandleAndIsDrawn)
{
    EQDisplayFixture eq;
    // Stored directly, with no audio running that could publish another value. A reduction is a
    // positive number of decibels that is taken off the curve: 0 dB set less 3 gives -3 dB at 300
    // Hz.
    eq.processor->dynamicReductions[0].store (3.0f);

    EXPECT_NEAR (eq.display->curveLevelDbAt (300.0f), -3.0f, 1e-3f);
    EXPECT_NEAR (eq.display->curveLevelDbAt (300.97f), -3.0f, 1e-3f);
    const auto plot = eq.display->getPlotArea();
    // The handle stands for the set gain, which is still 0 dB; following the reduction would move
    // it away from the parameter it edits.
    EXPECT_EQ (eq.display->handlePosition (1).y, eqaxes::yForGain (plot, 0.0f));

    const auto image = paintedOver (*eq.display, juce::Colours::black);
    // Half-way between bell 1 and bell 2 the dip has gone, so the column just right of the handle's
    // halo shows the curve below the 0 dB line.
    const auto x = juce::roundToInt (eqaxes::xForFrequency (plot, 300.0f)) + 14;
    // Half a pixel is added to ask for the level at the middle of the column, which is where the
    // pixel is sampled.
    const auto dipAtX = eq.display->curveLevelDbAt (eqaxes::frequencyForX (plot, static_cast<float> (x) + 0.5f));
    // The dip must still be deep enough here, or the pixel tested below could belong to the 0 dB
    // line instead of the curve.
    ASSERT_LT (dipAtX, -2.0f);
    const auto y = static_cast<int> (eqaxes::yForGain (plot, dipAtX));
    EXPECT_TRUE (isNear (image.getPixelAt (x, y), juce::Colour { 0xff61e4d5u }, 40)) << image.getPixelAt (x, y).toDisplayString (true);
}

TEST (EQDisplayCurve, CurveStopsBelowHalfTheRateAndUsableRatesStandInForUnusableOnes)
{
    struct Case
    {
        double processorRate;
        double drawnRate;
    };
    // Zero, NaN and 500 Hz fall back to 48000, while 8000 and the higher rates listed are used as
    // they are.
    const Case cases[] { { 0.0, 48000.0 }, { std::numeric_limits<double>::quiet_NaN(), 48000.0 }, { 500.0, 48000.0 },
                         { 8000.0, 8000.0 }, { 32000.0, 32000.0 }, { 44100.0, 44100.0 }, { 384000.0, 384000.0 } };

    for (const auto& c : cases)
    {
        auto processor = std::make_unique<LirelProcessor>();
        setParameters (*processor, { { "hsg", 6.0f } });
        // The display holds references into the processor, so it is declared after it and
        // destroyed first. The callback alone decides which rate it sees.
        LirelEQDisplay display { processor->valueTreeState, [&c] { return c.processorRate; }, processor->spectrumTap,
                                 processor->dynamicReductions };
        display.setSize (1080, 239);
        EXPECT_EQ (display.curveSampleRate(), c.drawnRate) << c.processorRate;

        const auto plot = display.getPlotArea();
        const auto paths = display.responseCurvePaths (plot);
        // The axis runs from 20 Hz over a factor of 1000 in 800 steps, and the curve ends at the
        // last step strictly below half the rate. Rounding up and taking one off also excludes a
        // step that lands exactly on it. At 8000 Hz the limit falls at step 613.6, so the last
        // point is 613, about 3979 Hz. At 48000 Hz the limit lies beyond the axis and the result
        // is held at 800.
        const auto lastPoint = std::min (800, static_cast<int> (std::ceil (800.0 * std::log (c.drawnRate * 0.5 / 20.0) / std::log (1000.0))) - 1);
        const auto lastX = plot.getX() + plot.getWidth() * static_cast<float> (lastPoint) / 800.0f;
        EXPECT_NEAR (paths.stroke.getBounds().getRight(), lastX, 1e-3f) << c.processorRate;
        if (c.drawnRate == 8000.0)
        {
            EXPECT_LT (eqaxes::frequencyForX (plot, lastX), 4000.0f);
        }

        // The fill closes back down to the 0 dB line under the curve's last point.
        const auto closing = lastVertexBeforeClose (paths.fill);
        EXPECT_NEAR (closing.x, lastX, 1e-3f) << c.processorRate;
        EXPECT_EQ (closing.y, eqaxes::yForGain (plot, 0.0f)) << c.processorRate;
    }
}

TEST (EQDisplayCurve, NonFiniteValuesFromTheHostStillDrawAFinitePicture)
{
    // These go in one at a time while the other parameters stay at their defaults. The curve is
    // then flat, so a bad value has to leave it at 0 dB.
    const char* const ids[] { "lsf", "lsg", "b1f", "b1g", "b1q", "b2f", "b2g", "b3f", "b3g", "hsf", "hsg", "hp", "lp", "out" };
    const float hostile[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };

    EQDisplayFixture eq;
    const auto plot = eq.display->getPlotArea();
    const auto isFinitePoint = [] (juce::Point<float> p) { return std::isfinite (p.x) && std::isfinite (p.y); };

    for (const auto value : hostile)
    {
        for (const auto* id : ids)
        {
            const auto kept = eq.raw (id);
            eq.setRaw (id, value);
            for (int handle = 0; handle < eqhandles::count; ++handle)
                EXPECT_TRUE (isFinitePoint (eq.display->handlePosition (handle))) << id << " " << value;
            for (const float frequencyHz : { 40.0f, 300.0f, 1500.0f, 5000.0f, 12000.0f })
                EXPECT_NEAR (eq.display->curveLevelDbAt (frequencyHz), 0.0f, 1e-3f) << id << " " << value << " at " << frequencyHz;
            // Restored before the next id, so a failure points to a single parameter.
            eq.setRaw (id, kept);
        }

        for (auto& reduction : eq.processor->dynamicReductions)
        {
            reduction.store (value);
            EXPECT_NEAR (eq.display->curveLevelDbAt (1500.0f), 0.0f, 1e-3f) << value;
            // Back to zero, or the next reduction would be tested together with this one.
            reduction.store (0.0f);
        }
    }

    // A handle whose frequency or gain is no number sits where a missing one would: 1000 Hz, 0 dB.
    eq.setRaw ("b1f", std::numeric_limits<float>::quiet_NaN());
    eq.setRaw ("b1g", std::numeric_limits<float>::infinity());
    EXPECT_EQ (eq.display->handlePosition (1), juce::Point<float> (eqaxes::xForFrequency (plot, 1000.0f), eqaxes::yForGain (plot, 0.0f)));

    // Several bad values now stand at once: bell 1's frequency and gain, the output gain and the
    // third reduction. The path bounds would show a point that is not finite.
    eq.setRaw ("out", std::numeric_limits<float>::quiet_NaN());
    eq.processor->dynamicReductions[2].store (std::numeric_limits<float>::infinity());
    const auto paths = eq.display->responseCurvePaths (plot);
    EXPECT_TRUE (isFinitePoint (paths.stroke.getBounds().getTopLeft()) && isFinitePoint (paths.stroke.getBounds().getBottomRight()));
    // Painting has to get through with these values; the image itself is not looked at.
    [[maybe_unused]] const auto image = paintedOver (*eq.display, juce::Colours::black);
}
