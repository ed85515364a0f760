/*
 * Plays generated noise, tones and impulses through a width engine and compares what comes out
 * with figures worked out independently: a mid/side formula in floats, a filter response in
 * decibels, a delay in samples or a pitch curve. A typical test builds its settings, prepares an
 * engine on them, runs a copy of the input in place block by block, and then checks output against
 * the untouched input. The engine carries filter, delay line and glide state from block to block,
 * so a fresh one is prepared for each case. Comparisons are exact where the arithmetic can be
 * reproduced step for step, and carry a tolerance elsewhere.
 */
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FilterStage.h"
#include "plugins/effects/width/WidthEngine.h"
#include "tests/support/SineFit.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;
constexpr double pi = 3.14159265358979323846;
// Passed as a setting to pin down the fallbacks: the tests expect a NaN width to act as 0, a NaN
// mono corner to leave the filter out, a NaN delay to give 5 ms, a NaN detune no depth and a NaN
// output level -24 dB.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Starts from the default settings and lets the caller overwrite fields, so a test states only
// what differs from the defaults and its other expectations depend on those defaults staying as
// they are.
WidthSettings settingsWith (const std::function<void (WidthSettings&)>& change)
{
    WidthSettings s;
    change (s);
    return s;
}

// Prepared on these settings, so every glide starts at its target.
WidthEngine preparedEngine (const WidthSettings& settings, double rate = testRate, std::size_t channels = 2)
{
    WidthEngine engine;
    // The order matters: with prepare first, as the conformance adapters do it, the engine would
    // still be gliding from its defaults when the first block arrives, and the comparisons that
    // begin at sample 0 would fail.
    engine.setParameters (settings);
    engine.prepare (rate, channels);
    return engine;
}

// In place over samples [from, to), the settings sent before every block as the processor sends them.
void run (WidthEngine& engine, StereoSignal& signal, const WidthSettings& settings, std::size_t numChannels = 2,
          std::size_t from = 0, std::size_t to = std::numeric_limits<std::size_t>::max())
{
    constexpr std::size_t blockSize = 512;
    // The default `to` is the largest size_t, so this clamp turns it into the end of the signal.
    // The last block may be short: 8000 samples make fifteen blocks of 512 and one of 320.
    const auto end = std::min (to, signal.size());
    for (std::size_t start = from; start < end; start += blockSize)
    {
        engine.setParameters (settings);
        auto channels = signal.pointers (start);
        engine.process (channels.data(), numChannels, std::min (blockSize, end - start));
    }
}

// The first `switchAt` samples on one setting, the rest on another.
void runSwitching (WidthEngine& engine, StereoSignal& signal, const WidthSettings& before, const WidthSettings& after,
                   std::size_t switchAt)
{
    // The first run ends exactly at switchAt even off the block grid, so the new settings take
    // effect on that sample. With 12000 it plays 23 full blocks and one of 224 before the change.
    run (engine, signal, before, 2, 0, switchAt);
    run (engine, signal, after, 2, switchAt);
}

// Each sample a random sign and a level anywhere within 60 dB below full scale.
StereoSignal wideRangeNoise (std::size_t length, unsigned seed)
{
    // The fixed seed makes a failure repeatable. Levels run from 0.001 to 1 in magnitude, so no
    // sample is zero and a test may divide by the input.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> decibels (-60.0f, 0.0f);
    std::bernoulli_distribution negative (0.5);
    const auto sample = [&] { return (negative (generator) ? -1.0f : 1.0f) * std::pow (10.0f, decibels (generator) / 20.0f); };

    StereoSignal signal (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        signal.left[i] = sample();
        signal.right[i] = sample();
    }
    return signal;
}

std::vector<float> tone (std::size_t length, double frequency, double rate, float amplitude = 0.5f)
{
    std::vector<float> samples (length);
    for (std::size_t i = 0; i < length; ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * static_cast<double> (i) / rate));
    return samples;
}

// Negating the right channel makes r + l exactly zero, so the mid vanishes and the left output is
// the left input times whatever gain the side gets.
StereoSignal sideOnly (const std::vector<float>& samples)
{
    StereoSignal signal (samples, samples);
    for (auto& x : signal.right)
        x = -x;
    return signal;
}

// The mid/side sum of a frame at side gain s, unity output gain.
float leftOf (float l, float r, float s) { return (((r + l) * 0.5f) + ((l - r) * 0.5f) * s) * 1.0f; }
// Tests compare against this pair with exact equality, so the grouping of the operations is part
// of the expectation: a rearranged formula can round differently in the last bit. With l equal to
// r the side term is zero and the result is l itself, whatever s is.
float rightOf (float l, float r, float s) { return (((r + l) * 0.5f) - ((l - r) * 0.5f) * s) * 1.0f; }

double decibels (double gain) { return 20.0 * std::log10 (gain); }

// Gain in dB of a side-only tone through an engine switched from one setting to another while
// playing, measured on the last half second.
double sideToneGainDb (double frequency, double rate, const WidthSettings& settings, const WidthSettings& before)
{
    // At 48 kHz this is 72000 samples: the switch falls at 14400 and the measurement starts at
    // 48000, which leaves 0.7 s for the glide and the filter's transient to die away before
    // anything is measured.
    const auto length = static_cast<std::size_t> (1.5 * rate);
    const auto input = sideOnly (tone (length, frequency, rate));
    auto output = input;
    auto engine = preparedEngine (before, rate);
    runSwitching (engine, output, before, settings, static_cast<std::size_t> (0.3 * rate));

    const auto from = length - static_cast<std::size_t> (0.5 * rate);
    return decibels (fittedAmplitude (output.left.data(), from, length, frequency, rate)
                     / fittedAmplitude (input.left.data(), from, length, frequency, rate));
}

// The frequency of a near-sinusoid over each stretch of `cycles` rising zero crossings, and where
// that stretch is centred, in seconds.
struct FrequencyPoint
{
    double seconds, hertz;
};

// Each crossing is placed between samples by linear interpolation: -0.1 followed by 0.3 crosses a
// quarter of a sample after the first. Stretches overlap, one starting at each crossing, and 20
// cycles spanning 960 samples at 48 kHz read as 1000 Hz. Times count from the start of y, not from
// `from`. With no more than `cycles` crossings the track is empty, so a caller must check before
// dereferencing a maximum.
std::vector<FrequencyPoint> frequencyTrack (const std::vector<float>& y, std::size_t from, double rate, std::size_t cycles)
{
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < y.size(); ++i)
        if (y[i - 1] < 0.0f && y[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i - 1) + y[i - 1] / static_cast<double> (y[i - 1] - y[i]));

    std::vector<FrequencyPoint> track;
    for (std::size_t k = 0; k + cycles < crossings.size(); ++k)
        track.push_back ({ (crossings[k] + crossings[k + cycles]) * 0.5 / rate,
                           static_cast<double> (cycles) * rate / (crossings[k + cycles] - crossings[k]) });
    return track;
}
} // namespace

TEST (WidthEngine, DoublerLinesHoldSixtyMillisecondsOfTheBoundedRateAndFourSpareSamples)
{
    // At 48 kHz 60 ms is 2880 samples, plus 4 gives 2884. The last two rows show the bounds on the
    // rate: NaN counts as 1000 Hz, 60 + 4, and 1e12 as 768000 Hz, 46080 + 4.
    const struct { double rate; std::size_t length; } cases[] = {
        { 48000.0, 2884 }, { 44100.0, 2650 }, { 8000.0, 484 }, { 192000.0, 11524 },
        { std::numeric_limits<double>::quiet_NaN(), 64 }, { 1.0e12, 46084 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (preparedEngine ({}, c.rate).getLineLength(), c.length) << c.rate;
}

TEST (WidthEngine, TheLongestDoublerReadArrivesAtItsDelayAtEveryRate)
{
    // 40 ms and 30 cents: the right voice starts near its longest read, 40 ms plus the full depth.
    const auto settings = settingsWith ([] (WidthSettings& s) { s.doubler = 1.0f; s.doublerDelayMs = 40.0f; s.detuneCents = 30.0f; });

    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                               176400.0, 192000.0, 352800.0, 384000.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), 0.0, 1.0e12 })
    {
        SCOPED_TRACE (rate);
        // Repeats the engine's expected bounds on the rate, 1000 to 768000 Hz. NaN fails both
        // comparisons and lands on 1000, while infinity passes the second and lands on 768000.
        const double fs = std::isfinite (rate) && rate > 1000.0 ? std::min (rate, 768000.0) : (rate > 1000.0 ? 768000.0 : 1000.0);
        auto engine = preparedEngine (settings, rate);
        // The signal has to outlast the longest read, 40 ms plus about 13.2 ms of depth, or the
        // impulse would never be seen to arrive.
        StereoSignal impulse (static_cast<std::size_t> (0.07 * fs));
        impulse.left[0] = impulse.right[0] = 1.0f;
        run (engine, impulse, settings);

        const double delay = 0.04 * fs;
        // A sinusoidal swing of this depth at 0.21 Hz changes the delay fastest by depth times 2
        // pi 0.21 per second, and that slope is the pitch shift. For 30 cents the shift is
        // 0.01748, which gives 0.01325 s, or 635.88 samples at 48 kHz.
        const double depth = std::min (delay - 2.0, (std::pow (2.0, 30.0 / 1200.0) - 1.0) / (2.0 * pi * 0.21) * fs);
        // The search skips sample 0, where the dry impulse itself comes out. Both channels carry
        // the same impulse, so the side adds nothing and the next audible sample is the doubler's
        // voice.
        const auto arrival = static_cast<double> (std::find_if (impulse.right.begin() + 1, impulse.right.end(),
                                                                [] (float x) { return std::fabs (x) > 1e-6f; })
                                                  - impulse.right.begin());
        // A read beyond the line would wrap round to a recent slot and arrive far too early.
        EXPECT_GE (arrival, delay + 0.95 * depth - 1.0);
        EXPECT_LE (arrival, delay + depth);
    }
}

TEST (WidthEngine, AtTheDefaultsEachOutputIsTheMidSideSumWithinAnUlpOfTheLargerInput)
{
    const auto input = wideRangeNoise (20000, 3);
    auto output = input;
    auto engine = preparedEngine ({});
    run (engine, output, {});

    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const float l = input.left[i], r = input.right[i];
        ASSERT_EQ (output.left[i], leftOf (l, r, 1.0f)) << i;
        ASSERT_EQ (output.right[i], rightOf (l, r, 1.0f)) << i;

        const float larger = std::max (std::fabs (l), std::fabs (r));
        // The spacing of floats just above the larger input. A quiet channel beside a loud one can
        // lose bits when the two are added and separated again, so the error is bounded by the
        // louder of the pair.
        const float ulp = std::nextafter (larger, inf) - larger;
        ASSERT_LE (std::fabs (output.left[i] - l), ulp) << i;
        ASSERT_LE (std::fabs (output.right[i] - r), ulp) << i;
    }
}

TEST (WidthEngine, WidthScalesTheSideExactlyAndAtZeroBothOutputsAreTheMid)
{
    const auto input = wideRangeNoise (8000, 5);

    // A NaN width counts as 0.
    for (const float width : { 0.0f, 0.37f, 2.0f, 3.5f, notANumber })
    {
        SCOPED_TRACE (width);
        const auto settings = settingsWith ([width] (WidthSettings& s) { s.width = width; });
        // NaN needs its own branch because std::min with NaN as its first argument returns NaN.
        // The 3.5 case checks the upper limit, where the side gain stops at 2.
        const float s = std::isnan (width) ? 0.0f : std::min (width, 2.0f);
        auto output = input;
        auto engine = preparedEngine (settings);
        run (engine, output, settings);

        for (std::size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_EQ (output.left[i], leftOf (input.left[i], input.right[i], s)) << i;
            ASSERT_EQ (output.right[i], rightOf (input.left[i], input.right[i], s)) << i;
            if (s == 0.0f)
            {
                ASSERT_EQ (output.left[i], output.right[i]) << i;
            }
        }
    }
}

TEST (WidthEngine, AMidOnlyInputComesBackExactlyWhateverTheWidthAndMonoSettingsDoWhileTheyMove)
{
    auto input = wideRangeNoise (48000, 9);
    input.right = input.left;
    auto output = input;
    auto engine = preparedEngine ({});

    // A new setting every block, so widths and the side filter are mid-glide throughout; a NaN
    // doubler counts as 0.
    constexpr float widths[] = { 0.0f, 0.37f, 1.0f, 2.0f };
    // Corners of 0 and 19 leave the side filter out and the others bring it in, so it is switched
    // as well as moved. The cycles of 4 widths, 5 corners and 3 doubler steps share no factor, so
    // the 100 blocks pass through all 60 combinations.
    constexpr float monoCorners[] = { 0.0f, 20.0f, 120.0f, 500.0f, 19.0f };
    constexpr std::size_t blockSize = 480;
    for (std::size_t start = 0, block = 0; start < output.size(); start += blockSize, ++block)
    {
        engine.setParameters (settingsWith ([block, &widths, &monoCorners] (WidthSettings& s)
        {
            s.width = widths[block % 4];
            s.monoBelowHz = monoCorners[block % 5];
            s.doubler = block % 3 == 0 ? notANumber : 0.0f;
        }));
        auto channels = output.pointers (start);
        engine.process (channels.data(), 2, blockSize);
    }

    EXPECT_EQ (output.left, input.left);
    EXPECT_EQ (output.right, input.left);
}

TEST (WidthEngine, MonoBelowCutsTheSideByItsHighPassResponseHoweverItIsSwitchedOn)
{
    const auto monoAt120 = settingsWith ([] (WidthSettings& s) { s.monoBelowHz = 120.0f; });
    // These are the figures of a second-order Butterworth high-pass at 120 Hz, a loss of 10 log10
    // (1 + (120 / f)^4). At 30 Hz the ratio is 4, so 10 log10 (257) = 24.10 dB; at the corner it
    // is 10 log10 (2) = 3.01 dB.
    const struct { double frequency, gainDb; } responses[] = { { 30.0, -24.10 }, { 50.0, -15.34 }, { 120.0, -3.01 }, { 400.0, -0.04 } };

    for (const double rate : { 48000.0, 192000.0 })
        for (const bool switchedOnWhilePlaying : { false, true })
            for (const auto& r : responses)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, " << r.frequency << " Hz tone"
                                                 << (switchedOnWhilePlaying ? ", switched on while playing" : ""));
                const auto& before = switchedOnWhilePlaying ? WidthSettings {} : monoAt120;
                EXPECT_NEAR (sideToneGainDb (r.frequency, rate, monoAt120, before), r.gainDb, 0.05);
            }
}

TEST (WidthEngine, MonoBelowStartsAtTwentyHertzAndStopsAtFiveHundred)
{
    // The side's gain at a tone: 0 dB where the filter is out, -3.01 dB at the filter's corner.
    const struct { float setting; double tone, gainDb; } cases[] = {
        { 19.0f, 20.0, 0.0 }, { notANumber, 20.0, 0.0 }, { 20.0f, 20.0, -3.01 }, { inf, 20.0, -3.01 },
        { 500.0f, 500.0, -3.01 }, { 2000.0f, 500.0, -3.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        const auto settings = settingsWith ([&c] (WidthSettings& s) { s.monoBelowHz = c.setting; });
        EXPECT_NEAR (sideToneGainDb (c.tone, testRate, settings, settings), c.gainDb, 0.02);
    }
}

TEST (WidthEngine, WithoutDetuneEachVoiceIsTheHighPassedMonoSumDelayedByTheCentreDelay)
{
    const auto settings = settingsWith ([] (WidthSettings& s) { s.doubler = 1.0f; s.detuneCents = 0.0f; });
    const auto input = wideRangeNoise (6000, 13);
    auto output = input;
    auto engine = preparedEngine (settings);
    run (engine, output, settings);

    FilterStage highPass;
    // The reference filter must match the one ahead of the doubler's line: 150 Hz, Q 0.707.
    // Snapping it puts the coefficients in place before the first sample, since the prepared
    // engine does not glide either.
    highPass.setTarget (designBiquad (BiquadType::highPass, 150.0f, 0.707f, 0.0f, testRate));
    highPass.snapToTarget();
    std::vector<float> monoSum (input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        monoSum[i] = highPass.processSample ((input.right[i] + input.left[i]) * 0.5f, 0);

    constexpr std::size_t delay = 720; // 15 ms
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        // The line starts out silent, so nothing is due before sample 720. From there each voice
        // is the filtered sum at a gain of 0.7071; the whole-sample delay lets it be compared
        // sample by sample.
        const float voice = i < delay ? 0.0f : 0.7071f * monoSum[i - delay];
        ASSERT_NEAR (output.left[i] - input.left[i], voice, 2e-7f) << i;
        ASSERT_NEAR (output.right[i] - input.right[i], voice, 2e-7f) << i;
    }
}

TEST (WidthEngine, DepthFollowsTheCentsAndStaysTwoSamplesShortOfTheCentreDelay)
{
    // The limit shows in the third row: 30 cents asks for 635.88 samples, but a 5 ms delay is 240,
    // so depth stops at 238. The last row shows the ranges ending at 40 ms and 30 cents, and a NaN
    // delay falls to the 5 ms end.
    const struct { float delayMs, cents, delaySamples, depthSamples; } cases[] = {
        { 15.0f, 8.0f, 720.0f, 168.49f }, { 15.0f, 30.0f, 720.0f, 635.88f }, { 5.0f, 30.0f, 240.0f, 238.0f },
        { 40.0f, 30.0f, 1920.0f, 635.88f }, { notANumber, 8.0f, 240.0f, 168.49f }, { 15.0f, notANumber, 720.0f, 0.0f },
        { 60.0f, 45.0f, 1920.0f, 635.88f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.delayMs << " ms, " << c.cents << " cents");
        const auto engine = preparedEngine (settingsWith ([&c] (WidthSettings& s) { s.doublerDelayMs = c.delayMs; s.detuneCents = c.cents; }));
        EXPECT_NEAR (engine.getDoublerDelayTarget(), c.delaySamples, 1e-3f);
        EXPECT_NEAR (engine.getDetuneDepthTarget(), c.depthSamples, 0.01f);
    }
}

TEST (WidthEngine, EachVoiceSwingsInPitchAtItsOwnRateFromItsOwnStartingPhase)
{
    const auto settings = settingsWith ([] (WidthSettings& s) { s.doubler = 1.0f; });
    // Five seconds cover a full swing of both voices, 4.76 s at 0.21 Hz and 3.70 s at 0.27 Hz, so
    // the maximum found is the true peak of each.
    const auto length = static_cast<std::size_t> (5.0 * testRate);
    const auto sine = tone (length, 1000.0, testRate);
    StereoSignal output (sine, sine);
    auto engine = preparedEngine (settings);
    run (engine, output, settings);

    // Left: 8 cents at 0.21 Hz, fastest half a period in; right: 0.27 / 0.21 times as far at
    // 0.27 Hz, fastest where its phase, starting at 1.7 rad, reaches pi.
    const double leftFactor = std::pow (2.0, 8.0 / 1200.0);
    // Both voices share one depth in samples, so pitch shift grows with the swing's rate. The left
    // peaks at 1.00463; the right at 1 + 0.00463 * 0.27 / 0.21 = 1.00595, about 0.85 s in against
    // 2.38 s for the left.
    const struct { std::vector<float> StereoSignal::*channel; double peakFactor, peakSeconds; } voices[] = {
        { &StereoSignal::left, leftFactor, 0.5 / 0.21 },
        { &StereoSignal::right, 1.0 + (leftFactor - 1.0) * 0.27 / 0.21, (pi - 1.7) / (2.0 * pi * 0.27) },
    };

    for (const auto& v : voices)
    {
        // With equal channels at the default width the dry part is the sine itself, so subtracting
        // it leaves the voice alone. The track then skips 0.1 s, past the silent delay and the
        // filter's onset, which would read as false frequencies.
        auto voice = output.*v.channel;
        for (std::size_t i = 0; i < length; ++i)
            voice[i] -= sine[i];

        const auto track = frequencyTrack (voice, static_cast<std::size_t> (0.1 * testRate), testRate, 20);
        const auto fastest = std::max_element (track.begin(), track.end(),
                                               [] (const FrequencyPoint& a, const FrequencyPoint& b) { return a.hertz < b.hertz; });
        EXPECT_NEAR (fastest->hertz / 1000.0, v.peakFactor, 2e-5);
        // The time tolerance is wide because a sinusoid is flat at its top: a small error in
        // frequency moves the highest point a long way.
        EXPECT_NEAR (fastest->seconds, v.peakSeconds, 0.15);
    }
}

TEST (WidthEngine, AMonoInputLeavesWithTwoDifferentSidesOnceDoubled)
{
    const auto settings = settingsWith ([] (WidthSettings& s) { s.doubler = 1.0f; });
    auto signal = wideRangeNoise (24000, 17);
    signal.right = signal.left;
    auto engine = preparedEngine (settings);
    run (engine, signal, settings);

    double difference = 0.0, level = 0.0;
    // The first 0.1 s is left out, as the voices have yet to arrive at its start. Identical
    // outputs would make the difference exactly zero; the test asks for at least a tenth of the
    // energy of the sum.
    for (std::size_t i = 4800; i < signal.size(); ++i)
    {
        difference += std::pow (signal.left[i] - signal.right[i], 2.0f);
        level += std::pow (signal.left[i] + signal.right[i], 2.0f);
    }
    EXPECT_GT (difference, 0.1 * level);
}

TEST (WidthEngine, OnOneChannelTheOutputIsTheGainedMidWhateverTheWidthAndSideFilter)
{
    const auto input = wideRangeNoise (12000, 19);
    const auto mono = settingsWith ([] (WidthSettings& s) { s.doubler = 0.6f; s.width = 2.0f; s.monoBelowHz = 200.0f; s.outputDb = -6.0f; });
    // Copies the whole of the other settings and then changes two fields, so the doubler at 0.6
    // and the output at -6 dB stay the same in both engines.
    const auto midOnly = settingsWith ([&mono] (WidthSettings& s) { s = mono; s.width = 0.0f; s.monoBelowHz = 0.0f; });

    // The second channel holds a constant that the engine is not handed, and the last check
    // confirms that it was left untouched.
    auto oneChannel = StereoSignal (input.left, std::vector<float> (input.size(), 0.25f));
    auto engine = preparedEngine (mono, testRate, 1);
    run (engine, oneChannel, mono, 1);

    // Two channels carrying the same signal at width 0: each output is the gained mid.
    auto twoChannels = StereoSignal (input.left, input.left);
    auto reference = preparedEngine (midOnly);
    run (reference, twoChannels, midOnly);

    EXPECT_EQ (oneChannel.left, twoChannels.left);
    EXPECT_EQ (oneChannel.right, std::vector<float> (input.size(), 0.25f));
}

TEST (WidthEngine, TheDoublerKeepsRunningWhileItsGainIsZero)
{
    const auto doubled = settingsWith ([] (WidthSettings& s) { s.doubler = 1.0f; });
    const auto input = wideRangeNoise (48000, 23);

    // One engine has the doubler at 0 for a quarter of a second, then at 100 %; the other at 100 %
    // throughout. Once the first one's gain has landed, their lines and phases must agree.
    auto late = input;
    auto lateEngine = preparedEngine ({});
    runSwitching (lateEngine, late, {}, doubled, 12000);

    auto always = input;
    auto alwaysEngine = preparedEngine (doubled);
    run (alwaysEngine, always, doubled);

    // Half a second in, a quarter after the switch. Exact equality asks that the gain has reached
    // its target, not merely come close, and that line and phases ran on: a doubler paused at zero
    // gain would lag by a quarter of a second of swing.
    const auto landed = static_cast<std::ptrdiff_t> (24000);
    EXPECT_TRUE (std::equal (late.left.begin() + landed, late.left.end(), always.left.begin() + landed));
    EXPECT_TRUE (std::equal (late.right.begin() + landed, late.right.end(), always.right.begin() + landed));
}

TEST (WidthEngine, OutputGainFollowsTheDecibelsAndFallsBackToItsQuietestEnd)
{
    // Finite values stop at the ends of the range, so 40 dB gives the gain of 24, 10^(24 / 20) =
    // 15.85. Infinity and NaN go to -24 dB instead, so an invalid level turns the output down and
    // not up.
    const struct { float decibels, gain; } cases[] = {
        { 0.0f, 1.0f }, { -24.0f, 0.06309573f }, { -6.0f, 0.5011872f }, { 24.0f, 15.848932f },
        { 40.0f, 15.848932f }, { notANumber, 0.06309573f }, { inf, 0.06309573f },
    };
    auto input = wideRangeNoise (2000, 29);
    input.right = input.left;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        const auto settings = settingsWith ([&c] (WidthSettings& s) { s.outputDb = c.decibels; });
        auto output = input;
        auto engine = preparedEngine (settings);
        run (engine, output, settings);

        for (std::size_t i = 0; i < input.size(); ++i)
        {
            // With equal channels the mid is the input, so the ratio is the output gain alone. The
            // tolerance scales with the gain, which holds the quiet and loud cases to the same
            // relative precision.
            ASSERT_NEAR (output.left[i] / input.left[i], c.gain, 2e-6f * c.gain) << i;
            ASSERT_EQ (output.left[i], output.right[i]) << i;
        }
    }
}
