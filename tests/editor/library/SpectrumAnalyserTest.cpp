/*
 * Feeds known signals through a SpectrumTap into a SpectrumAnalyser and checks the levels, the
 * trace path and the drawing that come out. Samples go into the tap's pre and post rings, update()
 * drains both into their traces, and the tests call it by hand as one tick. Order matters:
 * building an analyser discards what was queued before, and the first update() after a rate change
 * drops the backlog, so signals are pushed after both.
 */
#include "plugins/eq/EQDisplayAxes.h"
#include "plugins/eq/SpectrumAnalyser.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int windowSize = SpectrumTrace::windowSize;
// 43 x 48000 / 2048. A window holds exactly 43 cycles, so the sine sits on one bin and not between
// two.
constexpr double binCentreHz = 1007.8125; // bin 43 at 48 kHz
// 1010 px wide, so a trace step of 1 / 1010 of the width is one pixel.
const juce::Rectangle<float> defaultPlot { 52.0f, 14.0f, 1010.0f, 189.0f };

// The phase starts at zero on every call. At the bin centre a full window ends on a whole cycle,
// so windows pushed one after another join without a jump.
std::vector<float> sine (double frequencyHz, double rate, int count, float amplitude = 1.0f)
{
    std::vector<float> samples (static_cast<std::size_t> (count));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (twoPi * frequencyHz * static_cast<double> (i) / rate));
    return samples;
}

// The frame count comes from the left channel, so the right one must be at least as long.
void pushStereo (SpectrumFifo& fifo, const std::vector<float>& left, const std::vector<float>& right)
{
    const float* channels[] = { left.data(), right.data() };
    fifo.push (channels, 2, static_cast<int> (left.size()));
}

void pushBoth (SpectrumTap& tap, const std::vector<float>& samples)
{
    pushStereo (tap.pre, samples, samples);
    pushStereo (tap.post, samples, samples);
}

// The level a bin reads for a window of a sine, by a direct transform of the analysis window.
double referenceLevelDb (int bin, double frequencyHz, double rate)
{
    double windowSum = 0.0;
    std::complex<double> x;
    for (int i = 0; i < windowSize; ++i)
    {
        // A Hann window that reaches zero at both ends, as the divisor is the last index, 2047. It
        // is worked out in single precision and then widened.
        const double w = static_cast<double> (0.5f - 0.5f * std::cos (static_cast<float> (i) * 6.2831855f / 2047.0f));
        windowSum += w;
        x += w * std::sin (twoPi * frequencyHz * i / rate) * std::polar (1.0, -twoPi * bin * i / windowSize);
    }
    // A real sine splits evenly between a positive and a negative frequency, hence the factor 2.
    // Dividing by the window's sum makes amplitude 1 read 0 dB.
    return 20.0 * std::log10 (2.0 * std::abs (x) / windowSum);
}

// The tap is declared first because the analyser is built from it and clears its active flag on
// destruction, so the tap must outlive it.
struct Analysed
{
    std::unique_ptr<SpectrumTap> tap = std::make_unique<SpectrumTap>();
    std::unique_ptr<SpectrumAnalyser> analyser = std::make_unique<SpectrumAnalyser> (*tap);
};

// Starts from a flat background so that every pixel of another colour counts as drawn.
juce::Image paintedSpectrum (const SpectrumAnalyser& analyser, juce::Rectangle<float> plot, juce::Colour background)
{
    juce::Image image { juce::Image::ARGB, 400, 300, true };
    juce::Graphics g { image };
    g.fillAll (background);
    analyser.drawSpectrum (g, plot);
    return image;
}
} // namespace

TEST (SpectrumAnalyser, FullScaleSineAtABinCentreReadsZeroDbThereAndTheWindowsSkirtBeside)
{
    Analysed both;
    pushBoth (*both.tap, sine (binCentreHz, 48000.0, windowSize));
    both.analyser->update();

    const auto& levels = both.analyser->preTrace().levelsDb;
    EXPECT_NEAR (levels[43], 0.0f, 0.01f);
    for (const int bin : { 42, 44 })
    {
        EXPECT_NEAR (levels[static_cast<std::size_t> (bin)], referenceLevelDb (bin, binCentreHz, 48000.0), 0.01) << bin;
        // The fixed number backs up the reference: a Hann window gives the neighbouring bins about
        // half the amplitude.
        EXPECT_NEAR (levels[static_cast<std::size_t> (bin)], -6.01f, 0.01f) << bin;
    }

    // The powers of the two channels are averaged, not their levels.
    Analysed leftOnly;
    // One silent channel halves the mean power, which costs 3.01 dB. Averaging the levels instead
    // would give about -60, midway between 0 and the floor of -120.
    pushStereo (leftOnly.tap->post, sine (binCentreHz, 48000.0, windowSize), std::vector<float> (windowSize, 0.0f));
    leftOnly.analyser->update();
    EXPECT_NEAR (leftOnly.analyser->postTrace().levelsDb[43], referenceLevelDb (43, binCentreHz, 48000.0) - 10.0 * std::log10 (2.0), 0.01);
    // The rings fill independently: samples in post alone give pre no frame.
    EXPECT_FALSE (leftOnly.analyser->preTrace().hasFrame);

    // A constant has one side only: half scale reads -6.02 dB at DC.
    Analysed constant;
    pushBoth (*constant.tap, std::vector<float> (windowSize, 0.5f));
    constant.analyser->update();
    EXPECT_NEAR (constant.analyser->preTrace().levelsDb[0], 20.0f * std::log10 (0.5f), 0.01f);
}

TEST (SpectrumAnalyser, TakesAFrameOnceAWindowIsFullThenRisesFallsAndDecaysToTheFloor)
{
    Analysed both;
    pushBoth (*both.tap, sine (binCentreHz, 48000.0, windowSize - 1));
    both.analyser->update();
    EXPECT_FALSE (both.analyser->preTrace().hasFrame);

    // The one missing sample completes the window. Its value hardly matters, since the window is
    // zero at that end.
    pushBoth (*both.tap, std::vector<float> (1, 0.0f));
    both.analyser->update();
    // A reference, so the checks below see the levels after each later update().
    const auto& trace = both.analyser->preTrace();
    ASSERT_TRUE (trace.hasFrame);
    const auto full = trace.levelsDb[43];

    // A steady sine 6.02 dB down: the level falls 16 % of the way per tick, then rises 62 %.
    const float halfDb = 20.0f * std::log10 (0.5f);
    pushBoth (*both.tap, sine (binCentreHz, 48000.0, windowSize, 0.5f));
    both.analyser->update();
    // From about 0 dB the target is -6.02, and 16 % of the way is -0.96. The rise below then
    // covers 62 % of the way back, to about -0.37.
    const auto fallen = full + halfDb * 0.16f;
    EXPECT_NEAR (trace.levelsDb[43], fallen, 2e-3f);

    pushBoth (*both.tap, sine (binCentreHz, 48000.0, windowSize));
    both.analyser->update();
    EXPECT_NEAR (trace.levelsDb[43], fallen + (full - fallen) * 0.62f, 2e-3f);

    // Without samples every bin sinks 4 dB a tick and stops at -120.
    const auto before = trace.levelsDb;
    both.analyser->update();
    EXPECT_EQ (trace.levelsDb[43], before[43] - 4.0f);
    EXPECT_EQ (trace.levelsDb[600], std::max (before[600] - 4.0f, -120.0f));
    // 40 ticks can sink 160 dB, more than the 120 between full scale and the floor.
    for (int tick = 0; tick < 40; ++tick)
        both.analyser->update();
    for (const auto level : trace.levelsDb)
        ASSERT_EQ (level, -120.0f);

    Analysed silent;
    // Silence fills a window like any signal, so it counts as a frame, and zero power must read as
    // the floor rather than minus infinity.
    pushBoth (*silent.tap, std::vector<float> (windowSize, 0.0f));
    silent.analyser->update();
    ASSERT_TRUE (silent.analyser->preTrace().hasFrame);
    for (const auto level : silent.analyser->preTrace().levelsDb)
        ASSERT_NEAR (level, -120.0f, 1e-4f);
}

TEST (SpectrumAnalyser, ARateChangeClearsBothTracesOnceAndDropsTheBacklog)
{
    Analysed both;
    pushBoth (*both.tap, sine (binCentreHz, 48000.0, windowSize));
    both.analyser->update();
    ASSERT_TRUE (both.analyser->postTrace().hasFrame);

    both.tap->setSampleRate (44100.0);
    // Queued before the analyser has noticed the new rate, so the next update() throws it away
    // together with the old levels.
    pushBoth (*both.tap, sine (binCentreHz, 44100.0, windowSize));
    both.analyser->update();
    EXPECT_EQ (both.analyser->collectedSampleRate(), 44100.0);
    for (const auto* trace : { &both.analyser->preTrace(), &both.analyser->postTrace() })
    {
        EXPECT_FALSE (trace->hasFrame);
        EXPECT_EQ (trace->filled, 0) << "the frames queued before the change are dropped";
        EXPECT_EQ (trace->levelsDb[43], -120.0f);
    }

    // The rate is already known now, so the same push yields a frame.
    pushBoth (*both.tap, sine (binCentreHz, 44100.0, windowSize));
    both.analyser->update();
    EXPECT_TRUE (both.analyser->preTrace().hasFrame) << "the same rate again clears nothing";
    EXPECT_TRUE (both.analyser->postTrace().hasFrame);
}

TEST (SpectrumAnalyser, MarksTheTapReadWhileItLivesAndDiscardsWhatWasQueuedBefore)
{
    auto tap = std::make_unique<SpectrumTap>();
    pushBoth (*tap, sine (binCentreHz, 48000.0, windowSize));
    {
        SpectrumAnalyser analyser { *tap };
        EXPECT_TRUE (tap->active.load());
        // Equal counts mean an empty ring: the window pushed before the analyser existed is
        // skipped, not analysed.
        EXPECT_EQ (tap->pre.readCount.load(), tap->pre.writeCount.load());
        EXPECT_EQ (tap->post.readCount.load(), tap->post.writeCount.load());
    }
    EXPECT_FALSE (tap->active.load());
}

TEST (SpectrumAnalyser, UpdateWithFreshFramesInBothRingsAllocatesNothing)
{
    Analysed both;
    const auto samples = sine (binCentreHz, 48000.0, 3 * windowSize);
    // Takes any work done on a first call out of the count.
    both.analyser->update();

    for (int tick = 0; tick < 3; ++tick)
    {
        pushBoth (*both.tap, samples);
        // Created after the push, so that the loop counts allocations made by update() alone.
        const ScopedAllocationCounter counter;
        both.analyser->update();
        EXPECT_EQ (counter.allocations(), 0u) << tick;
    }
    // Shows that frames were really analysed; an update() that did nothing would also allocate
    // nothing.
    EXPECT_TRUE (both.analyser->postTrace().hasFrame);
}

TEST (SpectrumAnalyser, TracesStopBelowHalfTheRateAndReachTheRightEdgeAbove40kHz)
{
    // The last of the 1010 steps below half the rate, worked out on the logarithmic axis.
    const auto lastPointBelow = [] (double halfRate)
    {
        // The axis runs from 20 Hz over a factor of 1000. Rounding up and taking one off keeps the
        // point strictly below half the rate even on an exact hit: 16000 Hz lies at 977.4 and
        // gives 977. From 20 kHz up the result is held at 1010.
        return std::min (1010, static_cast<int> (std::ceil (1010.0 * std::log (halfRate / 20.0) / std::log (1000.0))) - 1);
    };

    for (const double rate : { 8000.0, 32000.0, 44100.0, 48000.0, 384000.0 })
    {
        Analysed both;
        both.tap->setSampleRate (rate);
        // Lets the analyser take in the new rate first; otherwise the samples pushed next would be
        // dropped with the backlog.
        both.analyser->update();
        pushBoth (*both.tap, sine (1000.0, rate, windowSize, 0.5f));
        both.analyser->update();

        const auto right = both.analyser->tracePath (defaultPlot, both.analyser->preTrace()).getBounds().getRight();
        const auto lastPoint = lastPointBelow (rate * 0.5);
        EXPECT_NEAR (right, defaultPlot.getX() + defaultPlot.getWidth() * static_cast<float> (lastPoint) / 1010.0f, 1e-3f) << rate;
        if (rate == 32000.0)
        {
            EXPECT_EQ (lastPoint, 977);
        }
        // Half of these rates lies above the axis end at 20 kHz, so the path must meet the edge
        // exactly, without tolerance.
        if (rate >= 44100.0)
        {
            EXPECT_EQ (right, defaultPlot.getRight()) << rate;
        }
    }
}

TEST (SpectrumAnalyser, LegendAndScaleSitInsideThePlotAndASmallPlotDrawsNothing)
{
    // The plot ends at x = 50, so the second entry is cut from 26 px to 6 and the title gets no
    // width.
    const auto legend = spectrumLegend ({ 10.0f, 20.0f, 40.0f, 100.0f });
    EXPECT_EQ (legend.pre, juce::Rectangle<float> (18.0f, 20.0f, 26.0f, 14.0f));
    EXPECT_EQ (legend.post, juce::Rectangle<float> (44.0f, 20.0f, 6.0f, 14.0f));
    EXPECT_EQ (legend.title.getWidth(), 0.0f);

    // Labels at the two ends of the scale would straddle the plot's edge, so their centres are
    // held 7 px inside; -50 needs no shift.
    EXPECT_EQ (spectrumScaleLabelBox (defaultPlot, 0).getCentreY(), defaultPlot.getY() + 7.0f);
    EXPECT_EQ (spectrumScaleLabelBox (defaultPlot, -100).getCentreY(), defaultPlot.getBottom() - 7.0f);
    EXPECT_EQ (spectrumScaleLabelBox (defaultPlot, -50).getCentreY(), defaultPlot.getCentreY());
    EXPECT_EQ (spectrumScaleLabelBox (defaultPlot, -50).getRight(), defaultPlot.getRight() - 2.0f);

    Analysed both;
    pushBoth (*both.tap, sine (binCentreHz, 48000.0, windowSize));
    both.analyser->update();
    const auto background = juce::Colours::black;
    const auto drawn = paintedSpectrum (*both.analyser, { 20.0f, 20.0f, 300.0f, 200.0f }, background);
    // Same analyser and levels at a width of 9 px, so the plot's size alone explains the empty
    // image.
    const auto narrow = paintedSpectrum (*both.analyser, { 20.0f, 20.0f, 9.0f, 200.0f }, background);

    int drawnPixels = 0, narrowPixels = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            drawnPixels += drawn.getPixelAt (x, y) != background ? 1 : 0;
            narrowPixels += narrow.getPixelAt (x, y) != background ? 1 : 0;
        }
    EXPECT_GT (drawnPixels, 300);
    EXPECT_EQ (narrowPixels, 0);
}
