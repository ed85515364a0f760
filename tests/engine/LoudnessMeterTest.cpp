/*
 * Drives LoudnessMeter with generated signals and checks the momentary, short-term, integrated and
 * peak values it reads back. Tones have a loudness that follows from their level, so their
 * readings are checked against plain numbers; noise and sweeps are checked against libebur128 or
 * against a second meter fed an equivalent signal. A test prepares a meter for a sample rate,
 * feeds it in blocks or single frames, then takes a readout, and the frame counts decide which
 * windows have filled by then. The noise is built once and shared, so tests that need to alter it
 * work on a copy.
 */
#include "plugins/meter/KWeightingStage.h"
#include "plugins/meter/LoudnessMeter.h"
#include "tests/support/StereoSignal.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float noValue = LoudnessReadout::noValue;
// In LU, for readings of tones whose expected loudness is a round number; comparisons between two
// signals use tighter limits of their own.
constexpr double tolerance = 0.1;

// Rounds to the nearest frame, since products such as 0.1237 s at 8000 Hz (989.6, so 990) are not
// whole and truncation could also lose a frame to floating-point error.
std::size_t framesIn (double seconds, double sampleRate)
{
    return static_cast<std::size_t> (std::llround (seconds * sampleRate));
}

// Deterministic and cheap, so minutes of noise cost next to nothing.
class Random
{
public:
    // A xorshift step: it has to start from a nonzero state, because zero would map to itself for
    // good. The fixed seed gives each new instance the same sequence, so a failure can be
    // reproduced.
    std::uint64_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    // The shift keeps the top 53 bits, which a double holds exactly. Scaling by 2^-52 gives 0 up
    // to but not including 2, so the result lies in [-1, 1).
    double bipolar() noexcept { return static_cast<double> (next() >> 11) * 0x1.0p-52 - 1.0; }

private:
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
};

// Uniform noise, the right channel louder (the sweep has the louder left), so both peaks are seen.
StereoSignal makeNoise (std::size_t frames)
{
    Random random;
    StereoSignal noise (frames);

    for (std::size_t i = 0; i < frames; ++i)
    {
        // Left is drawn before right in separate statements, which fixes the order in which the
        // two channels use up the random sequence.
        noise.left[i] = static_cast<float> (0.3 * random.bipolar());
        noise.right[i] = static_cast<float> (0.5 * random.bipolar());
    }

    return noise;
}

// A logarithmic sweep from 40 Hz to 20 kHz (or 0.45 of the rate), the right channel 6 dB down. From
// 40 Hz up no gating block comes near the relative gate, where gating by bin may differ from the
// exact gate by design.
StereoSignal makeSweep (double seconds, double sampleRate)
{
    const auto frames = framesIn (seconds, sampleRate);
    // The 0.45 limit keeps the sweep below half the sample rate: at 8000 Hz it ends at 3600 Hz, at
    // 48000 Hz the 20 kHz limit applies.
    const double low = 40.0, high = std::min (20000.0, 0.45 * sampleRate);
    const double growth = std::log (high / low);
    StereoSignal sweep (frames);

    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        // The integral of a frequency that grows as low * exp (growth * t / seconds), so the pitch
        // starts at low and reaches high at t = seconds. Multiplying the momentary frequency by t
        // instead would sweep too far.
        const double phase = 2.0 * pi * low * seconds / growth * (std::exp (growth * t / seconds) - 1.0);
        sweep.left[i] = static_cast<float> (0.5 * std::sin (phase));
        sweep.right[i] = 0.5f * sweep.left[i];
    }

    return sweep;
}

// A sine tabulated over one whole period of its sampled sequence: long tones cost no trigonometry.
class Tone
{
public:
    // Dividing by the greatest common divisor gives the shortest table that ends on a whole number
    // of cycles: 48 entries for 1000 Hz at 48000 Hz, and 441 entries holding 10 cycles at 44100
    // Hz. Both arguments must be positive.
    Tone (int sampleRate, int frequency)
        : table (static_cast<std::size_t> (sampleRate / std::gcd (sampleRate, frequency)))
    {
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = std::sin (2.0 * pi * frequency * static_cast<double> (i) / sampleRate);
    }

    // Continues the phase; the level is the sine's peak in dBFS.
    void render (float* destination, std::size_t frames, double dbfs) noexcept
    {
        const double gain = std::pow (10.0, dbfs / 20.0);

        for (std::size_t i = 0; i < frames; ++i)
        {
            destination[i] = static_cast<float> (gain * table[phase]);
            // The position survives between calls, so a tone rendered in pieces has no jump at the
            // joins, even where the level changes.
            phase = phase + 1 == table.size() ? 0 : phase + 1;
        }
    }

private:
    std::vector<double> table;
    std::size_t phase = 0;
};

enum class Channels { stereo, mono };

// Feeds at most 4096 frames at a time, so long tones need little memory. The caller's tone keeps
// its phase, so successive calls make one continuous signal, and a call for a single frame can
// step exactly onto a window boundary.
void feedTone (LoudnessMeter& meter, Tone& tone, double dbfs, std::size_t frames,
               Channels channels = Channels::stereo)
{
    std::vector<float> block (4096);

    while (frames > 0)
    {
        const auto count = std::min (frames, block.size());
        tone.render (block.data(), count, dbfs);
        // Mono is expressed as a null right channel, which the meter has to accept; stereo passes
        // the same samples twice.
        meter.process (block.data(), channels == Channels::stereo ? block.data() : nullptr, count);
        frames -= count;
    }
}

// Compares exactly, without a tolerance: callers expect both meters to have done the same
// arithmetic. A NaN in either readout fails, as NaN never equals itself.
void expectSameReadout (const LoudnessReadout& actual, const LoudnessReadout& expected)
{
    EXPECT_EQ (actual.momentary, expected.momentary);
    EXPECT_EQ (actual.shortTerm, expected.shortTerm);
    EXPECT_EQ (actual.integrated, expected.integrated);
    EXPECT_EQ (actual.samplePeak, expected.samplePeak);
}

// Holds one noise signal of 5 s at 384 kHz, 1,920,000 frames. Tests at lower rates read a prefix
// of the same samples, so a test may not ask for more frames than that.
class ALoudnessMeter : public ::testing::Test
{
protected:
    // Long enough for every test's noise at the highest rate; built once for the whole suite.
    static void SetUpTestSuite() { suiteNoise = new StereoSignal (makeNoise (framesIn (5.0, 384000.0))); }

    static void TearDownTestSuite()
    {
        // Clearing the pointer after the delete leaves nothing dangling if the suite is set up
        // again in the same process.
        delete suiteNoise;
        suiteNoise = nullptr;
    }

    static const StereoSignal& sharedNoise() { return *suiteNoise; }

private:
    // Owned by the two suite functions above. A pointer delays the work until the suite runs,
    // instead of building the noise at program start.
    static inline StereoSignal* suiteNoise = nullptr;
};
} // namespace

// The high-pass numerator is compared exactly because 1, -2, 1 are whole numbers; they sum to
// zero, which blocks a constant offset. The shelf's numerator and denominator both sum to about
// 0.0418, so it passes low frequencies at unity gain.
TEST_F (ALoudnessMeter, DesignsTheKWeightingAt48kHzAsPublished)
{
    const auto shelf = designKWeightingShelf (48000.0);
    const auto highPass = designKWeightingHighPass (48000.0);

    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1e-9);
    EXPECT_EQ (highPass.b0, 1.0);
    EXPECT_EQ (highPass.b1, -2.0);
    EXPECT_EQ (highPass.b2, 1.0);
    EXPECT_NEAR (highPass.a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, 1e-9);
}

// Finite rates are clamped to 8000 to 384000 Hz, so zero, negative and tiny requests end at the
// bottom. Rates that are not finite become 48000 Hz, including minus infinity, which a plain clamp
// would have sent to 8000.
TEST_F (ALoudnessMeter, FallsBackToAUsableDesignRate)
{
    struct Case { double requested, designed; };
    const Case cases[] = {
        { 0.0, 8000.0 },
        { -44100.0, 8000.0 },
        { std::numeric_limits<double>::denorm_min(), 8000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
        { std::numeric_limits<double>::infinity(), 48000.0 },
        { -std::numeric_limits<double>::infinity(), 48000.0 },
        { 1.0e6, 384000.0 },
        { 1.0e300, 384000.0 },
        { 44100.0, 44100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        LoudnessMeter meter, reference;
        meter.prepare (c.requested);
        reference.prepare (c.designed);
        EXPECT_EQ (meter.getSampleRate(), c.designed);

        // Windows and filters follow the design rate too.
        const auto frames = framesIn (3.5, c.designed);
        // The samples are used as they stand at whatever rate is designed. 3.5 s fills the 3 s
        // window, so all the readings take part in the comparison.
        const auto& noise = sharedNoise();
        meter.process (noise.left.data(), noise.right.data(), frames);
        reference.process (noise.left.data(), noise.right.data(), frames);
        expectSameReadout (meter.getReadout(), reference.getReadout());
    }
}

// Because a sine's mean square is 3 dB below its squared peak and two equal channels add 3 dB, a 1
// kHz tone on both channels reads close to its peak level in dBFS. The expected values rest on
// that.
TEST_F (ALoudnessMeter, MeetsTheMinimumRequirementToneCasesAtCommonRates)
{
    struct Segment { double dbfs, seconds; };
    // Selects which readings are checked and when: at the end of the program, or after each 10 ms
    // step once steadyAfter seconds have passed.
    enum class Reading { allThreeAtEnd, integratedAtEnd, shortTermThroughout, momentaryThroughout };

    struct Case
    {
        const char* name;
        std::vector<Segment> program;
        Reading reading;
        double expected;
        double steadyAfter = 0.0;
    };

    const auto repeated = [] (const std::vector<Segment>& pattern, int times)
    {
        std::vector<Segment> program;

        for (int i = 0; i < times; ++i)
            program.insert (program.end(), pattern.begin(), pattern.end());

        return program;
    };

    // In 3341-3 the ungated mean is about -24.2, which puts the relative gate near -34.2; the -36
    // parts drop out and -23 remains. In 3341-5 the -26 parts stay above the gate and average with
    // -20 to about -23.0. The patterns of 3341-9 and 3341-12 last 3 s and 0.4 s, exactly one
    // window, so a full window holds one whole pattern wherever it starts.
    const std::vector<Case> cases {
        { "3341-1", { { -23, 20 } }, Reading::allThreeAtEnd, -23 },
        { "3341-2", { { -33, 20 } }, Reading::allThreeAtEnd, -33 },
        { "3341-3", { { -36, 10 }, { -23, 60 }, { -36, 10 } }, Reading::integratedAtEnd, -23 },
        { "3341-4", { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }, Reading::integratedAtEnd, -23 },
        { "3341-5", { { -26, 20 }, { -20, 20.1 }, { -26, 20 } }, Reading::integratedAtEnd, -23 },
        { "3341-9", repeated ({ { -20, 1.34 }, { -30, 1.66 } }, 5), Reading::shortTermThroughout, -23, 3.0 },
        { "3341-12", repeated ({ { -20, 0.18 }, { -30, 0.22 } }, 25), Reading::momentaryThroughout, -23, 1.0 },
    };

    for (const int sampleRate : { 44100, 48000, 96000 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << sampleRate << " Hz");
            LoudnessMeter meter;
            meter.prepare (sampleRate);
            Tone tone (sampleRate, 1000);

            // 10 ms, a whole number of frames at these three rates, so the moving windows are
            // sampled at many positions within each pattern.
            const std::size_t checkEvery = static_cast<std::size_t> (sampleRate / 100);
            const auto steadyFrom = framesIn (c.steadyAfter, sampleRate);
            std::vector<float> block (checkEvery);
            std::size_t framesDone = 0;
            // Keeps the largest error of the whole run, so a single assertion at the end covers
            // thousands of readings.
            double worst = 0.0;

            for (const auto& segment : c.program)
            {
                for (auto remaining = framesIn (segment.seconds, sampleRate); remaining > 0;)
                {
                    const auto count = std::min (remaining, checkEvery);
                    tone.render (block.data(), count, segment.dbfs);
                    meter.process (block.data(), block.data(), count);
                    remaining -= count;
                    framesDone += count;

                    const auto readout = meter.getReadout();

                    if (framesDone >= steadyFrom && c.reading == Reading::shortTermThroughout)
                        worst = std::max (worst, std::abs (readout.shortTerm - c.expected));

                    if (framesDone >= steadyFrom && c.reading == Reading::momentaryThroughout)
                        worst = std::max (worst, std::abs (readout.momentary - c.expected));
                }
            }

            const auto readout = meter.getReadout();

            if (c.reading == Reading::allThreeAtEnd || c.reading == Reading::integratedAtEnd)
                worst = std::max (worst, std::abs (readout.integrated - c.expected));

            // Suits programs with one steady level only, since the momentary and short-term
            // windows hear just the last 0.4 s and 3 s.
            if (c.reading == Reading::allThreeAtEnd)
                worst = std::max ({ worst, std::abs (readout.momentary - c.expected),
                                    std::abs (readout.shortTerm - c.expected) });

            EXPECT_LE (worst, tolerance);
        }
    }
}

TEST_F (ALoudnessMeter, AgreesWithTheReferenceLibraryOnNoiseAndASweep)
{
    struct ReferenceDeleter
    {
        // The library takes the address of the handle so it can null it; here it nulls the local
        // copy, which is enough because unique_ptr gives up its own pointer.
        void operator() (ebur128_state* state) const { ebur128_destroy (&state); }
    };

    // The reference reads minus infinity where this meter reads no value.
    const auto orNoValue = [] (double loudness) { return std::isfinite (loudness) ? loudness : double { noValue }; };

    for (const unsigned sampleRate : { 8000u, 44100u, 48000u, 96000u, 384000u })
    {
        const auto& noise = sharedNoise();
        const StereoSignal sweep = makeSweep (8.0, sampleRate);
        const StereoSignal* const signals[] = { &noise, &sweep };
        // Noise uses the first 5 s worth of the shared signal, whereas the sweep is made for the
        // rate and used whole.
        const std::size_t lengths[] = { framesIn (5.0, sampleRate), sweep.left.size() };

        for (std::size_t s = 0; s < 2; ++s)
        {
            SCOPED_TRACE (testing::Message() << (s == 0 ? "noise" : "sweep") << " at " << sampleRate << " Hz");
            const auto& signal = *signals[s];
            const auto frames = lengths[s];

            // Without the histogram flag the library gates on its list of block energies, which
            // gives the meter's binned gating an independent result to meet.
            std::unique_ptr<ebur128_state, ReferenceDeleter> reference {
                ebur128_init (2, sampleRate, EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK)
            };
            ASSERT_NE (reference, nullptr);
            LoudnessMeter meter;
            meter.prepare (sampleRate);

            // Off the 100 ms grid, so the windows are compared at arbitrary positions.
            const auto chunk = framesIn (0.1237, sampleRate);
            std::vector<float> interleaved (2 * chunk);
            double momentary = 0.0, shortTerm = 0.0, integrated = 0.0;

            for (std::size_t position = 0; position < frames; position += chunk)
            {
                // The last chunk is usually shorter, so neither side reads past the end of the
                // signal.
                const auto count = std::min (chunk, frames - position);

                for (std::size_t i = 0; i < count; ++i)
                {
                    interleaved[2 * i] = signal.left[position + i];
                    interleaved[2 * i + 1] = signal.right[position + i];
                }

                ASSERT_EQ (ebur128_add_frames_float (reference.get(), interleaved.data(), count), EBUR128_SUCCESS);
                meter.process (signal.left.data() + position, signal.right.data() + position, count);
                const auto readout = meter.getReadout();
                const auto seen = position + count;
                double expected = 0.0;

                // Before 0.4 s the meter has no momentary value to compare; the 3 s check below
                // waits for the same reason.
                if (seen >= framesIn (0.4, sampleRate))
                {
                    ebur128_loudness_momentary (reference.get(), &expected);
                    momentary = std::max (momentary, std::abs (readout.momentary - orNoValue (expected)));
                }

                if (seen >= framesIn (3.0, sampleRate))
                {
                    ebur128_loudness_shortterm (reference.get(), &expected);
                    shortTerm = std::max (shortTerm, std::abs (readout.shortTerm - orNoValue (expected)));
                }

                // Compared from the first chunk on: until a gating block has ended, the library's
                // minus infinity is mapped to noValue and must match the meter.
                ebur128_loudness_global (reference.get(), &expected);
                integrated = std::max (integrated, std::abs (readout.integrated - orNoValue (expected)));
            }

            EXPECT_LE (momentary, 0.01);
            EXPECT_LE (shortTerm, 0.01);
            EXPECT_LE (integrated, 0.01);

            double leftPeak = 0.0, rightPeak = 0.0;
            ebur128_sample_peak (reference.get(), 0, &leftPeak);
            ebur128_sample_peak (reference.get(), 1, &rightPeak);
            // The meter reports one peak in decibels for both channels, while the library gives a
            // linear peak per channel, hence the maximum and the conversion.
            EXPECT_NEAR (meter.getReadout().samplePeak, 20.0 * std::log10 (std::max (leftPeak, rightPeak)), 1e-4);
        }
    }
}

TEST_F (ALoudnessMeter, StartsItsWindowsAndGatingBlocksAtTheirExactLengths)
{
    // Lengths in frames: 0.4 s, 3 s and 0.1 s. They are written out so the test does not depend on
    // the rounding in framesIn.
    struct Case { int sampleRate; std::size_t momentary, shortTerm, hop; };

    for (const auto& c : { Case { 44100, 17640, 132300, 4410 }, Case { 48000, 19200, 144000, 4800 } })
    {
        SCOPED_TRACE (c.sampleRate);
        LoudnessMeter meter;
        meter.prepare (c.sampleRate);
        Tone tone (c.sampleRate, 997);

        // One frame short of the window, so a meter that starts even a single frame early fails
        // here; the next call supplies that frame.
        feedTone (meter, tone, -20, c.momentary - 1);
        EXPECT_EQ (meter.getReadout().momentary, noValue);
        EXPECT_EQ (meter.getReadout().integrated, noValue);

        feedTone (meter, tone, -20, 1);
        EXPECT_NEAR (meter.getReadout().momentary, -20, tolerance);
        // The first gating block is as long as the momentary window, so both values appear on the
        // same frame.
        EXPECT_NEAR (meter.getReadout().integrated, -20, tolerance);

        // Brings the total to one frame less than 3 s, counting the frames already fed.
        feedTone (meter, tone, -20, c.shortTerm - c.momentary - 1);
        EXPECT_EQ (meter.getReadout().shortTerm, noValue);

        feedTone (meter, tone, -20, 1);
        const auto atShortTerm = meter.getReadout();
        EXPECT_NEAR (atShortTerm.shortTerm, -20, tolerance);
        EXPECT_NEAR (atShortTerm.samplePeak, -20, 0.01);

        // A block has just ended; the next one, one hop later, is the first to hear the quieter tone.
        feedTone (meter, tone, -40, c.hop - 1);
        EXPECT_EQ (meter.getReadout().integrated, atShortTerm.integrated);

        feedTone (meter, tone, -40, 1);
        // The new block holds three parts of -20 to one part of -40, about -21.2. That is above
        // the relative gate near -30, so it counts and pulls the mean down.
        EXPECT_LT (meter.getReadout().integrated, atShortTerm.integrated);
    }
}

TEST_F (ALoudnessMeter, ReadsAMonoSignal3dBBelowTheSameSignalOnBothChannels)
{
    const int sampleRate = 48000;
    const auto frames = framesIn (3.5, sampleRate);
    LoudnessMeter stereo, mono, monoByFrame;
    stereo.prepare (sampleRate);
    mono.prepare (sampleRate);
    monoByFrame.prepare (sampleRate);

    // Separate tones that each start at phase zero, so the meters hear identical samples.
    Tone stereoTone (sampleRate, 1000), monoTone (sampleRate, 1000);
    feedTone (stereo, stereoTone, -20, frames);
    feedTone (mono, monoTone, -20, frames, Channels::mono);

    Tone frameTone (sampleRate, 1000);
    std::vector<float> samples (frames);
    frameTone.render (samples.data(), frames, -20);

    // The single-frame call has no null channel, so a zero right sample must give exactly what the
    // missing channel gave.
    for (const float sample : samples)
        monoByFrame.process (sample, 0.0f);

    const auto s = stereo.getReadout(), m = mono.getReadout();
    const double twoChannels = 10.0 * std::log10 (2.0);
    EXPECT_NEAR (s.momentary - m.momentary, twoChannels, 1e-3);
    EXPECT_NEAR (s.shortTerm - m.shortTerm, twoChannels, 1e-3);
    EXPECT_NEAR (s.integrated - m.integrated, twoChannels, 1e-3);
    // Loudness sums the energy of the channels but the peak takes the larger one, so it does not
    // change with the second channel.
    EXPECT_EQ (s.samplePeak, m.samplePeak);
    expectSameReadout (monoByFrame.getReadout(), m);
}

TEST_F (ALoudnessMeter, CountsNonFiniteSamplesAsSilenceAtEveryRate)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    for (const double sampleRate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0,
                                     96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto frames = framesIn (3.4, sampleRate);
        const auto& noise = sharedNoise();
        // Copies 3.4 s, enough to fill the short-term window, because the shared noise must stay
        // intact for other tests.
        StereoSignal poisoned { { noise.left.begin(), noise.left.begin() + static_cast<std::ptrdiff_t> (frames) },
                                { noise.right.begin(), noise.right.begin() + static_cast<std::ptrdiff_t> (frames) } };
        StereoSignal cleaned = poisoned;

        for (std::size_t i = 0; i < frames; i += 331)
        {
            poisoned.left[i] = nan;
            // The factor 7 spreads the bad samples differently from the left channel's. As the
            // step 331 is odd, i alternates between even and odd, so both signs of infinity occur.
            poisoned.right[(i * 7) % frames] = i % 2 == 0 ? infinity : -infinity;
            cleaned.left[i] = 0.0f;
            cleaned.right[(i * 7) % frames] = 0.0f;
        }

        LoudnessMeter meter, reference;
        meter.prepare (sampleRate);
        reference.prepare (sampleRate);
        meter.process (poisoned.left.data(), poisoned.right.data(), frames);
        reference.process (cleaned.left.data(), cleaned.right.data(), frames);

        const auto readout = meter.getReadout();

        // Needed besides the comparison below, which would also pass if both meters had stopped at
        // noValue.
        for (const float value : { readout.momentary, readout.shortTerm, readout.integrated, readout.samplePeak })
        {
            EXPECT_TRUE (std::isfinite (value));
            EXPECT_GT (value, noValue);
        }

        expectSameReadout (readout, reference.getReadout());
    }
}

TEST_F (ALoudnessMeter, ReadsNoValueForSilenceOrBeforeItIsPrepared)
{
    const auto& noise = sharedNoise();
    LoudnessMeter unprepared;
    // Processing without prepare has to be harmless and leave the readout at its defaults.
    unprepared.process (noise.left.data(), noise.right.data(), framesIn (4.0, 48000.0));
    expectSameReadout (unprepared.getReadout(), LoudnessReadout {});

    LoudnessMeter silent;
    silent.prepare (48000.0);
    // 4 s is longer than both windows, so the missing values come from the silence and not from
    // windows that are still filling.
    const std::vector<float> silence (framesIn (4.0, 48000.0));
    silent.process (silence.data(), silence.data(), silence.size());
    expectSameReadout (silent.getReadout(), LoudnessReadout {});
}

TEST_F (ALoudnessMeter, StartsANewMeasurementOnReset)
{
    const int sampleRate = 48000;
    LoudnessMeter meter;
    meter.prepare (sampleRate);
    Tone tone (sampleRate, 1000);

    feedTone (meter, tone, -23, framesIn (4.0, sampleRate));
    ASSERT_NEAR (meter.getReadout().integrated, -23, tolerance);
    meter.reset();
    expectSameReadout (meter.getReadout(), LoudnessReadout {});

    // Quieter after the reset: a peak or an integrated value left over would show.
    feedTone (meter, tone, -33, framesIn (0.4, sampleRate) - 1);
    EXPECT_EQ (meter.getReadout().momentary, noValue);
    feedTone (meter, tone, -33, 1);
    EXPECT_NEAR (meter.getReadout().momentary, -33, tolerance);

    // With the 0.4 s already fed, this stops one frame short of 3 s.
    feedTone (meter, tone, -33, framesIn (2.6, sampleRate) - 1);
    EXPECT_EQ (meter.getReadout().shortTerm, noValue);
    feedTone (meter, tone, -33, 1);

    const auto readout = meter.getReadout();
    EXPECT_NEAR (readout.shortTerm, -33, tolerance);
    EXPECT_NEAR (readout.integrated, -33, tolerance);
    EXPECT_NEAR (readout.samplePeak, -33, 0.01);
}

TEST_F (ALoudnessMeter, KeepsItsIntegratedValueThroughSilenceAfterProgram)
{
    const double sampleRate = 8000.0;
    const auto& noise = sharedNoise();
    LoudnessMeter meter;
    meter.prepare (sampleRate);
    meter.process (noise.left.data(), noise.right.data(), framesIn (5.0, sampleRate));

    // Once the last block that heard the program has ended, silence adds nothing.
    const std::vector<float> silence (framesIn (8.0, sampleRate));
    // The program ends at 5.0 s. The last block to overlap it starts at 4.9 s and ends at 5.3 s,
    // so 0.5 s of silence is enough to complete it before the readout is taken.
    meter.process (silence.data(), silence.data(), framesIn (0.5, sampleRate));
    const auto program = meter.getReadout();
    meter.process (silence.data(), silence.data(), silence.size());

    const auto readout = meter.getReadout();
    EXPECT_EQ (readout.integrated, program.integrated);
    EXPECT_EQ (readout.samplePeak, program.samplePeak);
    // After 8 s of silence both windows must be empty enough to give no value, with no residue
    // left from the program.
    EXPECT_EQ (readout.momentary, noValue);
    EXPECT_EQ (readout.shortTerm, noValue);
}

TEST_F (ALoudnessMeter, RecoversItsWindowsAfterAHugeSample)
{
    const int sampleRate = 48000;
    LoudnessMeter meter;
    meter.prepare (sampleRate);
    Tone tone (sampleRate, 1000);

    feedTone (meter, tone, -23, framesIn (1.0, sampleRate));
    // Its square, 1e40, is so large that adding the tone's energy to it is lost in double
    // rounding. A running sum that merely subtracted it later would stay wrong.
    meter.process (1.0e20f, 1.0e20f);
    // 6.5 s covers the 3 s window twice over. The integrated value is not checked, as it spans the
    // whole measurement, including the huge sample.
    feedTone (meter, tone, -23, framesIn (6.5, sampleRate));

    EXPECT_NEAR (meter.getReadout().momentary, -23, tolerance);
    EXPECT_NEAR (meter.getReadout().shortTerm, -23, tolerance);
}

// Blocks beyond the histogram's range are left out, not counted in the top bin: at 40 the
// momentary value still reads correctly while the integrated one has nothing to average.
TEST_F (ALoudnessMeter, GivesNoIntegratedValueAboveItsTopBinsReach)
{
    const int sampleRate = 48000;
    Tone tone (sampleRate, 1000);
    LoudnessMeter loud, tooLoud;
    loud.prepare (sampleRate);
    tooLoud.prepare (sampleRate);

    // One second is a whole number of cycles, so the shared tone is back at phase zero for the
    // second meter.
    feedTone (loud, tone, 25, framesIn (1.0, sampleRate));
    feedTone (tooLoud, tone, 40, framesIn (1.0, sampleRate));

    EXPECT_NEAR (loud.getReadout().integrated, 25, tolerance);
    EXPECT_NEAR (tooLoud.getReadout().momentary, 40, tolerance);
    EXPECT_EQ (tooLoud.getReadout().integrated, noValue);
}

TEST_F (ALoudnessMeter, GivesTheSameResultWhateverTheBlockSize)
{
    // 8005 Hz puts the hop (801) off the momentary window (3202), so their events never line up.
    for (const double sampleRate : { 8005.0, 48000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto frames = framesIn (9.0, sampleRate);
        StereoSignal signal { { sharedNoise().left.begin(), sharedNoise().left.begin() + static_cast<std::ptrdiff_t> (frames) },
                              { sharedNoise().right.begin(), sharedNoise().right.begin() + static_cast<std::ptrdiff_t> (frames) } };

        // A quieter stretch, so the windows and the gate have something to follow.
        for (std::size_t i = framesIn (4.0, sampleRate); i < framesIn (6.0, sampleRate); ++i)
        {
            // About 26 dB down, well past the 10 LU of the relative gate, so blocks wholly inside
            // the stretch are gated out.
            signal.left[i] *= 0.05f;
            signal.right[i] *= 0.05f;
        }

        LoudnessMeter byFrame, byBlock, whole;
        byFrame.prepare (sampleRate);
        byBlock.prepare (sampleRate);
        whole.prepare (sampleRate);
        whole.process (signal.left.data(), signal.right.data(), frames);

        Random random;
        std::size_t position = 0;

        while (position < frames)
        {
            // From 1 to 3000 frames, so at 8005 Hz one call can contain several hops as well as
            // window boundaries.
            const auto count = std::min (frames - position, static_cast<std::size_t> (1 + random.next() % 3000));
            byBlock.process (signal.left.data() + position, signal.right.data() + position, count);

            // Advances position itself, so the block call above has to come first, while position
            // still marks the start of the chunk.
            for (const auto end = position + count; position < end; ++position)
                byFrame.process (signal.left[position], signal.right[position]);

            expectSameReadout (byBlock.getReadout(), byFrame.getReadout());
        }

        // The meter fed in one call can be compared only here, since it has already heard the
        // entire signal.
        expectSameReadout (whole.getReadout(), byFrame.getReadout());
    }
}
