/*
 * Runs noise and sines through a saturation processor and compares the result with independent
 * references: a bare JUCE oversampler, harmonics computed from the curve, the delayed input, or a
 * second processor fed differently. The Saturation helper applies layout and settings, prepares,
 * then cuts audio into blocks that the processor changes in place. Inside, a block is oversampled
 * four times, shaped by the engine and brought back down, while the input is also kept in a ring
 * for bypass. Filters and ring hold state between blocks, so tests that compare two runs start
 * both from a fresh preparation.
 */
#include "core/LirelProcessor.h"
#include "plugins/effects/saturation/SaturationCurve.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorParameters.h"
#include "support/SineFit.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double testRate = 48000.0;
constexpr int testBlock = 512;
constexpr int expectedLatency = 4;
constexpr double twoPi = 6.283185307179586;

// A saturation processor in a given layout, driven block by block as a host drives it.
class Saturation
{
public:
    // The layout goes in before preparation, which then sees the final channel count, and the
    // settings are already in the parameters when the first block runs.
    explicit Saturation (ChannelSet layout = ChannelSet::stereo(), double rate = testRate, int blockSize = testBlock,
                         const std::vector<Setting>& settings = {})
    {
        auto buses = processor.getBusesLayout();
        buses.getChannelSet (true, 0) = layout;
        buses.getChannelSet (false, 0) = layout;
        processor.setBusesLayout (buses);
        set (settings);
        prepare (rate, blockSize);
    }

    void prepare (double rate, int blockSize)
    {
        prepareProcessor (processor, rate, blockSize);
    }

    void set (const std::vector<Setting>& settings)
    {
        setParameters (processor, settings);
    }

    int channels() const { return processor.getMainBusNumOutputChannels(); }

    // Runs audio through in place, in blocks of the given size (the last may be shorter).
    void run (juce::AudioBuffer<float>& audio, int blockSize, bool bypassed = false)
    {
        // blockSize must be positive, or start never advances. 1000 samples in blocks of 512 run
        // as 512 and 488; an empty buffer makes no call at all.
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // The view refers to the caller's samples instead of copying them, so the processor's
            // output lands in audio. One test counts allocations across this whole function, so
            // nothing added here may touch the heap.
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                           std::min (blockSize, audio.getNumSamples() - start));
            if (bypassed)
                processor.processBlockBypassed (view, midi);
            else
                processor.processBlock (view, midi);
        }
    }

    LirelProcessor processor;

private:
    juce::MidiBuffer midi;
};

juce::AudioBuffer<float> sine (int channels, int samples, double frequency, float amplitude, double rate = testRate)
{
    juce::AudioBuffer<float> audio (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, amplitude * static_cast<float> (std::sin (twoPi * frequency * i / rate)));
    return audio;
}

std::vector<float> samplesOf (const juce::AudioBuffer<float>& audio, int channel)
{
    // A copy in a vector lets EXPECT_EQ compare a whole channel. Equality is by value: 0 and -0
    // match, and a NaN never matches, not even itself.
    const float* data = audio.getReadPointer (channel);
    return { data, data + audio.getNumSamples() };
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (c, i)))
                return false;
    return true;
}

double harmonicDb (const juce::AudioBuffer<float>& audio, int harmonic, double fundamental, int from)
{
    // Only channel 0 is measured, and at testRate, so the audio must have been run at that rate.
    // Starting at from leaves out the samples in which the filters are still settling.
    const auto* y = audio.getReadPointer (0);
    const auto n = static_cast<std::size_t> (audio.getNumSamples());
    return 20.0 * std::log10 (fittedAmplitude (y, static_cast<std::size_t> (from), n, harmonic * fundamental, testRate)
                              / fittedAmplitude (y, static_cast<std::size_t> (from), n, fundamental, testRate));
}

// Harmonic n of shape(A sin theta) over H1, from the curve sampled finely over one period.
double curveHarmonicDb (SaturationMode mode, float amplitude, int harmonic)
{
    // Correlates one period with e^(-i theta) and e^(-i n theta). Both sums carry the same factor
    // of half the point count, which cancels in the ratio, and a constant offset in the curve sums
    // to zero over the full period.
    constexpr int points = 1 << 14;
    std::complex<double> fundamental, overtone;
    for (int k = 0; k < points; ++k)
    {
        const double theta = twoPi * k / points;
        const double y = saturationCurve (mode, amplitude * static_cast<float> (std::sin (theta)));
        fundamental += y * std::polar (1.0, -theta);
        overtone += y * std::polar (1.0, -harmonic * theta);
    }
    return 20.0 * std::log10 (std::abs (overtone) / std::abs (fundamental));
}

// The gain of the filters behind the curve at a frequency: DC blocker and tape low-pass at the
// oversampled rate (the tone shelf is flat at 0 dB).
double filtersDb (const SaturationEngine& engine, double frequency)
{
    const double rate = engine.getSampleRate();
    // z1 is one sample of delay at this frequency, so putting it into the transfer functions gives
    // their complex gain. The DC blocker has its zero at 0 Hz, where the logarithm would be minus
    // infinity, so frequency must be above 0.
    const auto z1 = std::polar (1.0, -twoPi * frequency / rate);
    const double pole = std::exp (-62.831856 / rate);
    const auto dc = (1.0 - z1) / (1.0 - pole * z1);
    // The coefficients are those the engine holds at the moment of the call, so callers run audio
    // in the wanted mode first. They are ordered b0, b1, b2, a1, a2, with a0 already divided out.
    const auto& c = engine.getTapeFilter().coefs;
    const auto tape = (static_cast<double> (c[0]) + static_cast<double> (c[1]) * z1 + static_cast<double> (c[2]) * z1 * z1)
                    / (1.0 + static_cast<double> (c[3]) * z1 + static_cast<double> (c[4]) * z1 * z1);
    return 20.0 * std::log10 (std::abs (dc * tape));
}
} // namespace

// The oversampler reports 4.43 samples at any rate and block; the host is told 4.
TEST (SaturationProcessor, ReportsFourSamplesOfLatencyAndRunsAtFourTimesTheBoundedRate)
{
    struct Case { double rate; double engineRate; };
    // The engine rates are four times the host rate held between 1 kHz and 768 kHz: 48000 gives
    // 192000, 0 and NaN give 4 * 1000, and infinity gives 4 * 768000.
    const Case cases[] = {
        { 8000.0, 32000.0 }, { 44100.0, 176400.0 }, { 48000.0, 192000.0 }, { 96000.0, 384000.0 }, { 384000.0, 1536000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 4000.0 }, { 0.0, 4000.0 }, { -1.0, 4000.0 },
        { std::numeric_limits<double>::infinity(), 3072000.0 }, { 1.0e12, 3072000.0 },
    };

    for (const auto& layout : { ChannelSet::mono(), ChannelSet::stereo() })
        for (const auto blockSize : { 1, 64, 512, 8192 })
            for (const auto& c : cases)
            {
                Saturation saturation (layout, c.rate, blockSize, { { "drive", 12.0f } });
                EXPECT_EQ (saturation.processor.getLatencySamples(), expectedLatency) << c.rate << " Hz, " << blockSize;
                EXPECT_EQ (saturation.processor.engine.getSampleRate(), c.engineRate) << c.rate;

                auto audio = whiteNoise (saturation.channels(), 2 * blockSize, 3);
                saturation.run (audio, blockSize);
                EXPECT_TRUE (allFinite (audio)) << c.rate << " Hz, " << blockSize;
            }

    Saturation saturation;
    EXPECT_NEAR (saturation.processor.oversampler->getLatencyInSamples(), 4.4327f, 1e-4f);
}

// With no wet share the output is the input through the up- and downsampling filters alone: not
// the input delayed by 4, as those filters are minimum-phase and delay by 4.43 samples.
TEST (SaturationProcessor, MixZeroEqualsTheSameOversamplerAlone)
{
    for (const auto& layout : { ChannelSet::mono(), ChannelSet::stereo() })
    {
        Saturation saturation (layout, testRate, testBlock, { { "mode", 2.0f }, { "drive", 24.0f }, { "mix", 0.0f } });

        // A block hands the setting to the engine; preparing again starts it there, with no glide.
        auto push = whiteNoise (saturation.channels(), testBlock, 1);
        saturation.run (push, testBlock);
        saturation.prepare (testRate, testBlock);

        // A factor argument of 2 means two doubling stages, so four times the rate; the last two
        // flags ask for maximum quality and no rounding of the latency to whole samples. The
        // processor's own oversampler has to behave the same for the outputs to match exactly.
        juce::dsp::Oversampling<float> reference (static_cast<std::size_t> (saturation.channels()), 2,
                                                  juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        reference.initProcessing (testBlock);

        auto processed = whiteNoise (saturation.channels(), 8 * testBlock, 5);
        auto expected = processed;
        saturation.run (processed, testBlock);
        for (int start = 0; start < expected.getNumSamples(); start += testBlock)
        {
            juce::dsp::AudioBlock<float> block (expected.getArrayOfWritePointers(), static_cast<std::size_t> (expected.getNumChannels()),
                                                static_cast<std::size_t> (start), static_cast<std::size_t> (testBlock));
            reference.processSamplesUp (block);
            reference.processSamplesDown (block);
        }

        for (int c = 0; c < saturation.channels(); ++c)
            EXPECT_EQ (samplesOf (processed, c), samplesOf (expected, c)) << c;
    }
}

TEST (SaturationProcessor, BypassDelaysTheInputByTheLatencyAndStaysAlignedWhenSwitched)
{
    for (const auto& layout : { ChannelSet::mono(), ChannelSet::stereo() })
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            Saturation saturation (layout, rate);
            const auto input = whiteNoise (saturation.channels(), 4 * testBlock, 8);

            // Processed first, then bypassed mid-stream: the ring has kept the host's input.
            auto audio = input;
            // Both buffers view the same audio: samples 0 to 999 run normally, the remaining 1048
            // bypassed.
            juce::AudioBuffer<float> first (audio.getArrayOfWritePointers(), audio.getNumChannels(), 0, 1000);
            juce::AudioBuffer<float> rest (audio.getArrayOfWritePointers(), audio.getNumChannels(), 1000, audio.getNumSamples() - 1000);
            saturation.run (first, testBlock);
            saturation.run (rest, testBlock, true);

            // Sample 1000 must be input sample 996, which arrived while processing was on, so the
            // bypass delay has to be fed then as well.
            for (int c = 0; c < saturation.channels(); ++c)
                for (int i = 1000; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (audio.getSample (c, i), input.getSample (c, i - expectedLatency)) << rate << " Hz, sample " << i;

            // From preparation, bypassed: four zeros, then the input.
            saturation.prepare (rate, testBlock);
            auto bypassed = input;
            saturation.run (bypassed, 100, true);
            for (int c = 0; c < saturation.channels(); ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (bypassed.getSample (c, i), i < expectedLatency ? 0.0f : input.getSample (c, i - expectedLatency));
        }
}

// -12 dBFS at 1 kHz driven by 12 dB meets each curve at full scale. Each harmonic over the
// fundamental is the curve's own, shaped by the DC blocker and the tape low-pass behind it.
TEST (SaturationProcessor, HarmonicsAreTheCurvesOwnThroughTheFiltersBehindIt)
{
    struct Harmonic { SaturationMode mode; int n; double expectedDb; };
    const Harmonic harmonics[] = {
        { SaturationMode::tube, 2, -21.22 }, { SaturationMode::tube, 3, -24.62 },
        { SaturationMode::tape, 3, -23.60 }, { SaturationMode::clip, 3, 20.0 * std::log10 (1.0 / 24.0) },
    };
    const float amplitude = std::pow (10.0f, -12.0f / 20.0f);
    const float driven = amplitude * std::pow (10.0f, 12.0f / 20.0f);

    for (const auto& h : harmonics)
    {
        Saturation saturation (ChannelSet::stereo(), testRate, testBlock,
                               { { "mode", static_cast<float> (h.mode) }, { "drive", 12.0f } });
        auto audio = sine (2, 24000, 1000.0, amplitude);
        saturation.run (audio, testBlock);

        const auto& engine = saturation.processor.engine;
        const double fromCurve = curveHarmonicDb (h.mode, driven, h.n) + filtersDb (engine, h.n * 1000.0) - filtersDb (engine, 1000.0);
        // The audio is checked against the model, then the model against written figures, so a
        // change to the curve that moves audio and model together still fails. For clip, 1/24 is
        // -27.60 dB.
        EXPECT_NEAR (harmonicDb (audio, h.n, 1000.0, 12000), fromCurve, 0.05) << static_cast<int> (h.mode) << " H" << h.n;
        EXPECT_NEAR (fromCurve, h.expectedDb, 0.01) << static_cast<int> (h.mode) << " H" << h.n;
    }

    for (const auto mode : { SaturationMode::tape, SaturationMode::clip })
    {
        Saturation saturation (ChannelSet::stereo(), testRate, testBlock, { { "mode", static_cast<float> (mode) }, { "drive", 12.0f } });
        auto audio = sine (2, 24000, 1000.0, amplitude);
        saturation.run (audio, testBlock);
        // A curve with odd symmetry makes only odd harmonics, so for tape and clip the 2nd and 4th
        // must stay below -100 dB, a hundred-thousandth of the fundamental. Tube is left out, as
        // its 2nd harmonic is expected at -21.22 dB.
        for (const int even : { 2, 4 })
        {
            EXPECT_LT (harmonicDb (audio, even, 1000.0, 12000), -100.0) << static_cast<int> (mode) << " H" << even;
        }
        if (mode == SaturationMode::clip)
        {
            EXPECT_LT (harmonicDb (audio, 5, 1000.0, 12000), -100.0);
        }
    }
}

TEST (SaturationProcessor, BadSamplesNeverReachTheOversampler)
{
    // One NaN is a 0.
    Saturation withNaN, withZero;
    auto a = whiteNoise (2, 4 * testBlock, 4);
    auto b = a;
    a.setSample (0, 700, std::numeric_limits<float>::quiet_NaN());
    a.setSample (1, 900, -std::numeric_limits<float>::infinity());
    b.setSample (0, 700, 0.0f);
    b.setSample (1, 900, 0.0f);
    withNaN.run (a, testBlock);
    withZero.run (b, testBlock);
    // Exact equality to the end shows that nothing lingers: a NaN taken into a recursive filter
    // would stay in its state and spoil the samples that follow.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (samplesOf (a, c), samplesOf (b, c));

    // A burst near the float range passes, and a second later the module sounds as if it never came.
    Saturation burst, clean;
    auto loud = whiteNoise (2, 96000, 6);
    auto quiet = loud;
    // 64 samples, alternating between the channels, just under the largest float of about
    // 3.4028e38. They are finite, so a check for NaN and infinity lets them through, but the sum
    // of two can overflow.
    for (int i = 1000; i < 1064; ++i)
        loud.setSample (i % 2, i, i % 3 == 0 ? 3.4e38f : -3.4e38f);
    burst.run (loud, testBlock);
    clean.run (quiet, testBlock);
    EXPECT_TRUE (allFinite (loud));
    // Starts 48000 samples after the burst's end at 1064. The burst leaves the two runs with
    // different filter states that approach each other by decay, hence a tolerance instead of
    // equality.
    for (int c = 0; c < 2; ++c)
        for (int i = 48000 + 1064; i < loud.getNumSamples(); ++i)
            ASSERT_NEAR (loud.getSample (c, i), quiet.getSample (c, i), 1e-6f) << c << ", " << i;
}

// Constant settings: any partition of the same audio gives the same bits, blocks longer than the
// oversampler was sized for included, and without allocating.
TEST (SaturationProcessor, AnyBlockSizeEqualsPreparedSizeBlocks)
{
    const std::vector<Setting> colour { { "mode", 1.0f }, { "drive", 15.0f }, { "tone", 3.0f }, { "mix", 70.0f } };
    Saturation steady (ChannelSet::stereo(), testRate, testBlock, colour);
    Saturation ragged (ChannelSet::stereo(), testRate, testBlock, colour);

    auto expected = whiteNoise (2, 40000, 12);
    auto audio = expected;
    steady.run (expected, testBlock);

    std::size_t allocations = 0;
    int start = 0;
    // 8192 is sixteen times the prepared 512, and 1 puts a single sample through. These sizes add
    // up to 11305 samples; the other 28695 run after the loop in blocks of up to 4096, outside the
    // count.
    for (const int size : { 1, 2, 3, 64, 511, 512, 513, 8192, 1500, 7 })
    {
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, size);
        const ScopedAllocationCounter counter;
        ragged.run (view, size);
        allocations += counter.allocations();
        start += size;
    }
    juce::AudioBuffer<float> rest (audio.getArrayOfWritePointers(), 2, start, audio.getNumSamples() - start);
    ragged.run (rest, 4096);

    EXPECT_EQ (allocations, 0u);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (samplesOf (audio, c), samplesOf (expected, c));
}

// Raw values the parameter state would never hold: a mode that is not a number is Tube, one far
// out of range the nearest curve, and every other field takes the lower end of its clamp.
TEST (SaturationProcessor, RawValuesOutsideTheLayoutTakeTheNearestUsableSetting)
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    struct Case { int index; float raw; std::vector<Setting> equivalent; };
    // The base is mode 1 with 12 dB of drive, so a processor that ignored a bad mode or drive
    // would differ from the reference, which gets 0 or 2 for mode and 0 for drive.
    const Case cases[] = {
        { 0, notANumber, { { "mode", 0.0f } } },
        { 0, 1.0e30f, { { "mode", 2.0f } } },
        { 0, -1.0e30f, { { "mode", 0.0f } } },
        { 1, notANumber, { { "drive", 0.0f } } },
        { 3, notANumber, { { "mix", 0.0f } } },
        { 4, notANumber, { { "out", -24.0f } } },
    };

    for (const auto& c : cases)
    {
        const std::vector<Setting> base { { "mode", 1.0f }, { "drive", 12.0f } };
        Saturation raw (ChannelSet::stereo(), testRate, testBlock, base);
        Saturation reference (ChannelSet::stereo(), testRate, testBlock, base);
        reference.set (c.equivalent);
        // Stores past the parameter object, which would not hold such a value. Both processors
        // change after preparation, so a glide to the new value would be the same in both.
        raw.processor.rawParameterValues[static_cast<std::size_t> (c.index)]->store (c.raw);

        auto a = whiteNoise (2, 8 * testBlock, 13);
        auto b = a;
        raw.run (a, testBlock);
        reference.run (b, testBlock);
        EXPECT_EQ (samplesOf (a, 0), samplesOf (b, 0)) << "parameter " << c.index << " at " << c.raw;
    }
}

TEST (SaturationProcessor, ABlockBeforeAnyPreparationPassesUntouched)
{
    // A bare processor, because the Saturation helper already prepares in its constructor.
    LirelProcessor processor;
    juce::MidiBuffer midi;
    auto audio = whiteNoise (2, testBlock, 14);
    const auto input = audio;
    processor.processBlock (audio, midi);
    EXPECT_EQ (samplesOf (audio, 0), samplesOf (input, 0));
}
