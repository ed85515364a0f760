/*
 * Checks the limiter on generated stereo signals: delay, ceiling, gain hold and release,
 * input-gain ramps and the true-peak estimate. An engine takes its settings and is then prepared.
 * Audio passes through it block by block on a copy of the input, or frame by frame where the gain
 * has to be read after each sample. Output lags the input by the lookahead, so comparisons shift
 * by it or skip the settling stretch. The last group measures finished output with libebur128, so
 * the engine's own estimate is not its only judge.
 */
#include "plugins/dynamics/limiter/LimiterEngine.h"
#include "tests/support/LimiterLatencyCases.h"
#include "tests/support/StereoSignal.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;
constexpr double pi = 3.14159265358979323846;
// About -0.3 dB. True-peak mode multiplies the ceiling by this, which leaves a margin for peaks
// that the estimate reads low.
constexpr float truePeakScale = 0.9660509f;

using SampleFunction = std::function<float (std::size_t index, int channel)>;

StereoSignal makeSignal (std::size_t length, const SampleFunction& sample)
{
    StereoSignal signal (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        // Left is asked before right at each index. A sampler with state depends on this order:
        // noise draws its values alternately for the two channels.
        signal.left[i] = sample (i, 0);
        signal.right[i] = sample (i, 1);
    }
    return signal;
}

StereoSignal noise (std::size_t length, float amplitude, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    return makeSignal (length, [&] (std::size_t, int) { return uniform (generator); });
}

StereoSignal sine (std::size_t length, double frequency, double sampleRate, double amplitude, double phase)
{
    // The channel is ignored, so left and right are identical. The angle is worked out in double
    // and narrowed at the end, which keeps the phase accurate at large indices.
    return makeSignal (length, [=] (std::size_t i, int)
    {
        return static_cast<float> (amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (i) / sampleRate + phase));
    });
}

struct Settings
{
    float inputDb = 0.0f;
    float ceilingDb = 0.0f;
    float releaseMs = 100.0f;
    bool truePeak = false;
};

void apply (LimiterEngine& engine, const Settings& settings)
{
    engine.setInputGain (settings.inputDb);
    engine.setCeiling (settings.ceilingDb);
    engine.setRelease (settings.releaseMs);
    engine.setTruePeakMode (settings.truePeak);
}

LimiterEngine preparedLimiter (const Settings& settings, double rate = testRate)
{
    LimiterEngine engine;
    apply (engine, settings);
    // The settings survive prepare, so a test can prepare the engine again to clear its audio
    // without sending them anew.
    engine.prepare (rate);
    return engine;
}

// Runs the signal through in blocks of the given size, the settings sent before every block.
StereoSignal limit (LimiterEngine& engine, const StereoSignal& input, const Settings& settings, std::size_t blockSize = 512)
{
    // Processing writes in place, so it works on a copy and the caller can still compare with the
    // input.
    StereoSignal output = input;
    for (std::size_t start = 0; start < input.size(); start += blockSize)
    {
        // Sending unchanged values starts no new ramp, so repeating them before each block must
        // not alter the audio.
        apply (engine, settings);
        float* channels[] = { output.left.data() + start, output.right.data() + start };
        engine.process (channels, 2, static_cast<int> (std::min (blockSize, input.size() - start)));
    }
    return output;
}

float largestMagnitude (const StereoSignal& signal, std::size_t from = 0)
{
    float largest = 0.0f;
    for (std::size_t i = from; i < signal.size(); ++i)
        largest = std::max ({ largest, std::fabs (signal.left[i]), std::fabs (signal.right[i]) });
    return largest;
}

// One-pole coefficient that shrinks the distance to unity gain to 1/e in the given time. 100 ms at
// 48000 Hz is 4800 samples, so it is exp (-1 / 4800), about 0.99979 per sample.
float releaseCoefficient (double milliseconds, double rate)
{
    return static_cast<float> (std::exp (-1.0 / (milliseconds * rate * 0.001)));
}

// The estimate after a run of frames fed through a prepared engine.
float truePeakAfter (const StereoSignal& frames)
{
    // True-peak mode is off in these settings. The estimate can be read all the same, because the
    // engine keeps its sample history in both modes.
    auto engine = preparedLimiter ({});
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        float l = frames.left[i], r = frames.right[i];
        engine.processSample (l, r);
    }
    return engine.estimateTruePeak();
}
} // namespace

TEST (LimiterEngine, LookaheadIsFiveMillisecondsOfTheBoundedRate)
{
    for (const auto& c : limiterLatencyCases)
    {
        LimiterEngine engine;
        // The rate is enough to fix the latency, so no settings are sent: 5 ms at 48000 Hz is 240
        // samples.
        engine.prepare (c.rate);
        EXPECT_EQ (engine.getLatencySamples(), c.latency) << c.rate;
    }
}

TEST (LimiterEngine, BelowTheCeilingTheOutputIsTheInputDelayedByTheLookaheadBitForBit)
{
    // Peaks of at most 0.9 under a ceiling of 1.0 keep the gain at exactly 1, so bit-for-bit
    // equality can be asked for.
    const auto input = noise (20000, 0.9f, 7);
    auto engine = preparedLimiter ({});
    const auto output = limit (engine, input, {});
    const auto lookahead = static_cast<std::size_t> (engine.getLatencySamples());

    // Until the delay line has filled with input, it gives out silence.
    for (std::size_t i = 0; i < lookahead; ++i)
        ASSERT_TRUE (output.left[i] == 0.0f && output.right[i] == 0.0f) << i;
    for (std::size_t i = lookahead; i < input.size(); ++i)
        ASSERT_TRUE (output.left[i] == input.left[i - lookahead] && output.right[i] == input.right[i - lookahead]) << i;
}

TEST (LimiterEngine, NoOutputSampleExceedsTheCeilingInEitherMode)
{
    constexpr std::size_t length = 48000;
    // The channels peak at different times: the squares flip every 24 samples on the left and
    // every 31 on the right, and the spikes come every 97 and 98 with heights from 3 to 15. The
    // gain has to answer to whichever channel is louder.
    const struct { const char* name; StereoSignal signal; float inputDb; } signals[] = {
        { "loud noise", noise (length, 4.0f, 11), 0.0f },
        { "squares", makeSignal (length, [] (std::size_t i, int c) { return ((i / (24u + 7u * static_cast<unsigned> (c))) % 2 == 0) ? 1.3f : -1.3f; }), 0.0f },
        { "spikes", makeSignal (length, [] (std::size_t i, int c) { return i % (97u + static_cast<unsigned> (c)) == 0 ? 3.0f * static_cast<float> (1 + i % 5) : 0.01f; }), 0.0f },
        { "noise at +24 dB", noise (length, 1.0f, 12), 24.0f },
        { "sine at +24 dB", sine (length, 3000.0, testRate, 1.0, 0.3), 24.0f },
    };

    for (const auto& s : signals)
        for (const float ceilingDb : { 0.0f, -1.0f, -20.0f })
            for (const bool truePeak : { false, true })
            {
                SCOPED_TRACE (testing::Message() << s.name << ", ceiling " << ceilingDb << (truePeak ? ", true peak" : ", sample peak"));
                const Settings settings { s.inputDb, ceilingDb, 50.0f, truePeak };
                auto engine = preparedLimiter (settings);
                const auto output = limit (engine, s.signal, settings);
                // For -1 dB this is 0.891 in sample-peak mode and 0.861 in true-peak mode.
                const float ceiling = std::pow (10.0f, ceilingDb / 20.0f) * (truePeak ? truePeakScale : 1.0f);
                EXPECT_LE (largestMagnitude (output), ceiling * (1.0f + 1e-6f));
            }
}

TEST (LimiterEngine, SettlesASineSoItsPeakSitsOnTheCeiling)
{
    const Settings settings { 6.0f, -1.0f, 100.0f, false };
    auto engine = preparedLimiter (settings);
    // A period is 48 samples, so sample 12 falls on a crest and another follows every 24 samples.
    // The 240-sample lookahead always contains one, which keeps the gain still between crests.
    const auto output = limit (engine, sine (48000, 1000.0, testRate, 1.0, 0.0), settings);

    EXPECT_NEAR (largestMagnitude (output, 24000), 0.891251f, 1e-6f);
    // 6 dB of input gain over a ceiling of -1 dB needs 7 dB of reduction.
    EXPECT_NEAR (engine.getGainReductionDb(), 7.000f, 5e-4f);
}

TEST (LimiterEngine, ASpikeHoldsTheGainForTheWholeWindowThenReleasesByTheFormula)
{
    for (const float releaseMs : { 100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (releaseMs);
        auto engine = preparedLimiter ({ 0.0f, 0.0f, releaseMs, false });
        const auto lookahead = engine.getLatencySamples();
        // A NaN release time falls back to 5 ms.
        const float coefficient = releaseCoefficient (std::isnan (releaseMs) ? 5.0 : 100.0, testRate);
        constexpr int spikeAt = 300;

        float expectedGain = 1.0f;
        for (int n = 0; n < spikeAt + lookahead + 400; ++n)
        {
            float l = n == spikeAt ? 2.0f : 0.0f, r = 0.0f;
            engine.processSample (l, r);

            // The gain drops to 1 / 2.0 as the spike enters, a full lookahead before it is heard,
            // and stays there until the spike has left the delay line. From then on the gap to 1
            // is multiplied by the coefficient at each sample, starting from 0.5.
            if (n >= spikeAt && n <= spikeAt + lookahead)
                expectedGain = 0.5f;
            else if (n > spikeAt + lookahead)
                expectedGain = 1.0f + (expectedGain - 1.0f) * coefficient;

            // Equality is exact, so the expected gain must be built with the same float steps as
            // the engine's; a rearranged formula could differ in the last bit.
            ASSERT_EQ (engine.getGain(), expectedGain) << n;
            if (n == spikeAt + lookahead)
            {
                // The delayed spike comes out now, and 2.0 * 0.5 lands on the ceiling.
                EXPECT_EQ (l, 1.0f);
                EXPECT_NEAR (engine.getGainReductionDb(), 6.0206f, 1e-4f);
            }
        }
    }
}

TEST (LimiterEngine, APlateauOfEqualPeaksHoldsUntilTheLookaheadAfterItsLastSample)
{
    auto engine = preparedLimiter ({});
    const auto lookahead = engine.getLatencySamples();
    constexpr int first = 100, last = 700;

    for (int n = 0; n <= last + lookahead + 1; ++n)
    {
        float l = n >= first && n <= last ? 1.6f : 0.0f, r = l;
        engine.processSample (l, r);

        // With a lookahead of 240 the gain must hold from sample 100 to 940. A window that
        // remembered the first of several equal peaks instead of the last would let go after
        // sample 340.
        if (n >= first && n <= last + lookahead)
        {
            ASSERT_EQ (engine.getGain(), 1.0f / 1.6f) << n;
        }
    }
    EXPECT_GT (engine.getGain(), 1.0f / 1.6f);
}

TEST (LimiterEngine, AnInputGainChangeRampsLinearlyOverTheLookaheadFromTheNextSample)
{
    auto engine = preparedLimiter ({});
    const auto lookahead = engine.getLatencySamples();
    const float target = std::pow (10.0f, 0.3f);
    float l = 0.0f, r = 0.0f;
    engine.processSample (l, r);

    engine.setInputGain (6.0f);
    EXPECT_EQ (engine.getInputGain(), 1.0f);
    for (int k = 1; k <= lookahead; ++k)
    {
        engine.processSample (l, r);
        if (k < lookahead)
        {
            // The ramp is straight in linear gain, not in decibels: halfway, at k = 120, it is
            // about 1.4976. The tolerance covers rounding built up over the steps.
            ASSERT_NEAR (engine.getInputGain(), 1.0f + (target - 1.0f) * static_cast<float> (k) / static_cast<float> (lookahead), 2e-6f) << k;
        }
    }
    // The last step lands on the target exactly, so no rounding error stays in the gain.
    EXPECT_EQ (engine.getInputGain(), 1.9952624f);

    // The same value again starts nothing; the clamp lets -24 dB through, below the knob's range.
    engine.setInputGain (6.0f);
    engine.processSample (l, r);
    EXPECT_EQ (engine.getInputGain(), 1.9952624f);
    // Held to -24 dB, which is 10^-1.2 or about 0.063, and reached only after another ramp of a
    // full lookahead.
    engine.setInputGain (-40.0f);
    for (int k = 0; k < lookahead; ++k)
        engine.processSample (l, r);
    EXPECT_EQ (engine.getInputGain(), std::pow (10.0f, -1.2f));
}

TEST (LimiterEngine, CeilingIsClampedAndANonFiniteOneMeansZeroDecibels)
{
    // The range is -24 to 0 dB. Negative infinity does not clamp to the low end; like NaN it is
    // replaced by 0 dB.
    const struct { float ceilingDb; float expectedPeak; } cases[] = {
        { -30.0f, std::pow (10.0f, -1.2f) },
        { 5.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { -std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& c : cases)
    {
        const Settings settings { 0.0f, c.ceilingDb, 100.0f, false };
        auto engine = preparedLimiter (settings);
        // The sine's 1.5 lies above each expected ceiling, so the settled peak shows which ceiling
        // is in force.
        const auto output = limit (engine, sine (9600, 500.0, testRate, 1.5, 0.0), settings);
        EXPECT_NEAR (largestMagnitude (output, 4800), c.expectedPeak, 1e-6f) << c.ceilingDb;
    }
}

TEST (LimiterEngine, BlockProcessingMatchesFrameByFrameProcessingInStereoAndMono)
{
    const Settings settings { 12.0f, -3.0f, 20.0f, true };
    const auto input = noise (20000, 1.0f, 3);

    auto framewise = preparedLimiter (settings);
    StereoSignal expected = input, expectedMono = input;
    for (std::size_t i = 0; i < input.size(); ++i)
        framewise.processSample (expected.left[i], expected.right[i]);

    // Clears what the stereo pass left in the engine, so the mono pass starts from silence with
    // the same settings.
    framewise.prepare (testRate);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        // Mono has to equal stereo with the same sample on both sides, so the right side gets a
        // throwaway copy.
        float copy = expectedMono.left[i];
        framewise.processSample (expectedMono.left[i], copy);
    }

    auto blockwise = preparedLimiter (settings);
    // 333 does not divide 20000, so the last block has 20 samples and a short block is covered
    // too.
    const auto output = limit (blockwise, input, settings, 333);
    StereoSignal mono = input;
    blockwise.prepare (testRate);
    for (std::size_t start = 0; start < mono.size(); start += 333)
    {
        float* channel[] = { mono.left.data() + start };
        blockwise.process (channel, 1, static_cast<int> (std::min<std::size_t> (333, mono.size() - start)));
    }

    EXPECT_EQ (output.left, expected.left);
    EXPECT_EQ (output.right, expected.right);
    EXPECT_EQ (mono.left, expectedMono.left);
    // A one-channel call must leave the right buffer alone.
    EXPECT_EQ (mono.right, input.right);
}

TEST (LimiterEngine, BeforePreparationItOnlyReplacesNonFiniteSamples)
{
    LimiterEngine engine;
    // Has no effect before prepare, and neither does the ceiling: 5.0 comes out unchanged.
    engine.setInputGain (24.0f);
    float l = std::numeric_limits<float>::quiet_NaN(), r = 5.0f;
    engine.processSample (l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 5.0f);
    EXPECT_EQ (engine.estimateTruePeak(), 0.0f);
}

TEST (LimiterTruePeak, TapsAreTheNormalisedKaiserSincPhases)
{
    const std::array<double, 12> phase0 { -0.000123, 0.0015455, -0.0064205, 0.0185899, -0.0463331, 0.1295158,
                                          0.9730839, -0.0960546, 0.0370175, -0.014552, 0.0047051, -0.0009745 };
    const std::array<double, 12> phase1 { -0.0007169, 0.0056123, -0.0207032, 0.0567868, -0.1406011, 0.4535075,
                                          0.7738543, -0.1786786, 0.0713721, -0.0271677, 0.0081115, -0.0013771 };
    LimiterEngine engine;
    engine.prepare (testRate);
    const auto& taps = engine.getTruePeakTaps();

    // Taps are interleaved, four phases for each of twelve positions, so phase p at position k is
    // at 4 * k + p. Phases 2 and 3 are phases 1 and 0 read backwards. The tolerance is half a unit
    // in the seventh decimal, to which the expected values are given.
    for (std::size_t k = 0; k < 12; ++k)
    {
        EXPECT_NEAR (taps[4 * k + 0], phase0[k], 5e-8) << k;
        EXPECT_NEAR (taps[4 * k + 1], phase1[k], 5e-8) << k;
        EXPECT_NEAR (taps[4 * k + 2], phase1[11 - k], 5e-8) << k;
        EXPECT_NEAR (taps[4 * k + 3], phase0[11 - k], 5e-8) << k;
    }
}

TEST (LimiterTruePeak, AConstantReadsItsOwnValue)
{
    // 30 frames fill the twelve-tap history, and the taps of each phase add up to 1, so the
    // constant comes back from each of them. A negative value reads as its magnitude.
    for (const float v : { 0.37f, -0.8f, 1.0f })
    {
        EXPECT_NEAR (truePeakAfter (makeSignal (30, [v] (std::size_t, int) { return v; })), std::fabs (v), 2e-6f) << v;
    }
}

TEST (LimiterTruePeak, ALoneFullScaleSampleReadsTheLargestTapFiveOrSixSamplesBackOnEitherChannel)
{
    for (const int channel : { 0, 1 })
        for (std::size_t age = 0; age < 12; ++age)
        {
            // The sample sits at index 20 and age more frames follow it, so each age lines it up
            // with another tap position.
            const auto estimate = truePeakAfter (makeSignal (21 + age, [channel] (std::size_t i, int c)
            {
                return i == 20 && c == channel ? 1.0f : 0.0f;
            }));

            // At these two positions one of the outer phases has the tap 0.9730839. Elsewhere the
            // largest tap is about 0.18, and the 0.9 limit also rules out a reading of the raw
            // sample, which would be 1.0.
            if (age == 5 || age == 6)
            {
                EXPECT_NEAR (estimate, 0.9730839f, 1e-7f) << age;
            }
            else
            {
                EXPECT_LT (estimate, 0.9f) << age;
            }
        }
}

TEST (LimiterTruePeak, AQuarterRateSineBetweenItsCrestsReadsNearItsCrestAndIsLimitedByIt)
{
    // An odd length leaves a crest, not a zero crossing, in the gap the estimate interpolates.
    const auto quarterRate = sine (4801, testRate / 4.0, testRate, 1.0, pi / 4.0);
    EXPECT_NEAR (truePeakAfter (quarterRate), 0.98035f, 1e-5f);

    const Settings settings { 0.0f, 0.0f, 100.0f, true };
    auto engine = preparedLimiter (settings);
    const auto output = limit (engine, quarterRate, settings);
    // This is 0.9660509 / 0.98035, and 0.7071 times it gives the output peak below. In sample-peak
    // mode the same signal would pass without reduction.
    EXPECT_NEAR (engine.getGain(), 0.98541f, 1e-5f);
    EXPECT_NEAR (largestMagnitude (output, 2400), 0.69679f, 1e-5f);
    EXPECT_NEAR (engine.getGainReductionDb(), 0.128f, 5e-4f);
}

// The estimate is approximate; hold its result to an independent oversampling meter.
class LimiterAgainstAReferenceMeter : public testing::Test
{
protected:
    // The output's true peak in dBFS, as the reference library reads it over the whole output: a
    // reading started mid-signal would see a step from its own silent history.
    static double outputTruePeakDb (const StereoSignal& input, const Settings& settings, unsigned rate)
    {
        struct ReferenceDeleter
        {
            // ebur128_destroy takes a pointer to the state pointer and sets it to null, so it gets
            // the address of the deleter's own copy.
            void operator() (ebur128_state* state) const { ebur128_destroy (&state); }
        };

        LimiterEngine engine = preparedLimiter (settings, rate);
        const auto output = limit (engine, input, settings);
        const std::unique_ptr<ebur128_state, ReferenceDeleter> reference { ebur128_init (2, rate, EBUR128_MODE_TRUE_PEAK) };

        std::vector<float> interleaved;
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            interleaved.push_back (output.left[i]);
            interleaved.push_back (output.right[i]);
        }
        // The library counts frames, not floats, hence the division by two channels.
        EXPECT_EQ (ebur128_add_frames_float (reference.get(), interleaved.data(), interleaved.size() / 2), EBUR128_SUCCESS);

        // The library reports linear amplitude per channel; the louder one decides the result.
        double left = 0.0, right = 0.0;
        ebur128_true_peak (reference.get(), 0, &left);
        ebur128_true_peak (reference.get(), 1, &right);
        return 20.0 * std::log10 (std::max (left, right));
    }

    // A tone that fades in over 10 ms, so its start holds no step of its own.
    static StereoSignal steadyTone (std::size_t length, double frequency, double rate, double phase)
    {
        // An amplitude of 1.5 puts the tone above a 0 dB ceiling, so the limiter has to act.
        auto tone = sine (length, frequency, rate, 1.5, phase);
        const auto fade = static_cast<std::size_t> (rate / 100.0);
        for (std::size_t i = 0; i < fade; ++i)
        {
            // A raised cosine from 0 to 1, flat at both ends, which lasts 480 samples at 48000 Hz.
            const auto ramp = static_cast<float> (0.5 - 0.5 * std::cos (pi * static_cast<double> (i) / static_cast<double> (fade)));
            tone.left[i] *= ramp;
            tone.right[i] *= ramp;
        }
        return tone;
    }

    static StereoSignal bursts (std::size_t length, unsigned seed)
    {
        auto signal = noise (length, 1.0f, seed);
        // Keeps 2000 samples of noise and silences the next 4000, over and over. The gain starts
        // to recover in the silence, so each new burst has to be caught afresh.
        for (std::size_t i = 0; i < length; ++i)
            if ((i / 2000) % 3 != 0)
                signal.left[i] = signal.right[i] = 0.0f;
        return signal;
    }
};

TEST_F (LimiterAgainstAReferenceMeter, TruePeakModeKeepsTonesNoiseAndBurstsWithinHalfADecibelOfTheCeiling)
{
    const Settings truePeak { 0.0f, 0.0f, 100.0f, true };
    double worstTone = -100.0, worstNoise = -100.0;

    for (const unsigned rate : { 44100u, 48000u })
    {
        const auto length = static_cast<std::size_t> (rate / 2);
        const auto fs = static_cast<double> (rate);

        // Tones at fs / 4 and fs / 3 hit the same few points of the wave in every period, so the
        // phase decides how far their crests lie from the nearest sample.
        for (const double frequency : { 200.0, 997.0, 3150.0, 6000.0, 9100.0, fs / 4.0, fs / 3.0, 17000.0, 20000.0 })
            for (const double phase : { 0.0, 0.4, 0.9, 1.3 })
            {
                const auto db = outputTruePeakDb (steadyTone (length, frequency, fs, phase), truePeak, rate);
                // The ceiling is 0 dBFS, so the reading is the overshoot itself.
                EXPECT_LE (db, 0.5) << frequency << " Hz, phase " << phase << " at " << rate;
                worstTone = std::max (worstTone, db);
            }

        const Settings heavy { 24.0f, 0.0f, 100.0f, true };
        // The seeds come from the rate, so the noise and the bursts differ from each other and
        // between rates.
        for (const auto& [name, signal] : { std::pair { "noise", noise (length, 1.0f, rate) }, std::pair { "bursts", bursts (length, rate + 1) } })
        {
            const auto db = outputTruePeakDb (signal, heavy, rate);
            EXPECT_LE (db, 0.5) << name << " at " << rate;
            worstNoise = std::max (worstNoise, db);
        }
    }
    std::printf ("[ measured ] worst output true peak: tones %+.3f dBFS, limited noise and bursts %+.3f dBFS\n", worstTone, worstNoise);
}

TEST_F (LimiterAgainstAReferenceMeter, SamplePeakModeLetsInterSamplePeaksThroughThatTruePeakModeCatches)
{
    for (const unsigned rate : { 44100u, 48000u })
    {
        const auto length = static_cast<std::size_t> (rate / 2);
        const auto fs = static_cast<double> (rate);
        // At a third of the rate with zero phase the samples are 0, 1.299 and -1.299, while the
        // wave itself reaches 1.5.
        const struct { const char* name; StereoSignal signal; float inputDb; } cases[] = {
            { "noise", noise (length, 1.0f, 5), 24.0f },
            { "a third of the rate", steadyTone (length, fs / 3.0, fs, 0.0), 0.0f },
        };

        for (const auto& c : cases)
        {
            const auto samplePeak = outputTruePeakDb (c.signal, { c.inputDb, 0.0f, 100.0f, false }, rate);
            const auto truePeak = outputTruePeakDb (c.signal, { c.inputDb, 0.0f, 100.0f, true }, rate);
            // For that tone, sample-peak mode brings 1.299 down to 1.0 and leaves the wave at
            // about 1.155, or +1.25 dB. True-peak mode has to end at least 1 dB lower.
            EXPECT_GE (samplePeak - truePeak, 1.0) << c.name << " at " << rate;
        }
    }
}
