/*
 * Feeds synthetic tones and noise through a DeEsserEngine and checks the audio it writes back, the
 * reduction it reports and the filter coefficients it holds. Most tests build their settings, get
 * an engine from preparedEngine, push a signal through run in blocks and then read the engine's
 * state. Audio is processed in place, so a test that compares against its input keeps a copy
 * first. An engine carries its envelopes, filters and update counter from block to block, so the
 * tests take a fresh one for each independent case.
 */
#include "core/dsp/BiquadDesigner.h"
#include "plugins/dynamics/deesser/DeEsserEngine.h"
#include "tests/support/SineFit.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;
// The tone tests leave frequencyHz at its default and expect the bell's full depth at this pitch,
// so it has to match that default.
constexpr double sibilantHz = 6500.0;

// The fixed seed makes a failure repeatable. Left and right take alternate draws from one
// generator, so the two channels differ.
StereoSignal noise (double amplitude, std::size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (static_cast<float> (-amplitude), static_cast<float> (amplitude));
    StereoSignal s (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.left[i] = uniform (random);
        s.right[i] = uniform (random);
    }
    return s;
}

// Overwrites audio with the engine's output. The last block is shortened to what remains: 1000
// samples at 512 go as 512 and 488. blockSize must not be zero, or the loop would never advance.
void run (DeEsserEngine& engine, StereoSignal& audio, std::size_t blockSize = 512)
{
    for (std::size_t start = 0; start < audio.left.size(); start += blockSize)
    {
        float* channels[] = { audio.left.data() + start, audio.right.data() + start };
        engine.process (channels, 2, std::min (blockSize, audio.left.size() - start));
    }
}

// Parameters go in before prepare, so the first designs already use them at the given rate; some
// tests read a design without processing a single sample.
DeEsserEngine preparedEngine (const DeEsserSettings& settings, double rate, std::size_t channels = 2)
{
    DeEsserEngine engine;
    engine.setParameters (settings);
    engine.prepare (rate, channels);
    return engine;
}

// Sets only the three values that decide the depth of the cut. Frequency, Q, relative mode and
// filter shape keep their defaults until a test changes them.
DeEsserSettings cutting (float thresholdDb, float ratio, float rangeDb)
{
    DeEsserSettings s;
    s.thresholdDb = thresholdDb;
    s.ratio = ratio;
    s.rangeDb = rangeDb;
    return s;
}

// Evaluates the transfer function on the unit circle at z^-1 = e^(-jw). The order is b0, b1, b2,
// a1, a2, with a0 taken as 1 and the feedback terms added in the denominator, so asArray must keep
// that order and sign.
double responseDb (const std::array<float, 5>& c, double frequency, double rate)
{
    const auto z1 = std::polar (1.0, -twoPi * frequency / rate);
    const auto z2 = z1 * z1;
    const auto h = (static_cast<double> (c[0]) + static_cast<double> (c[1]) * z1 + static_cast<double> (c[2]) * z2)
                 / (1.0 + static_cast<double> (c[3]) * z1 + static_cast<double> (c[4]) * z2);
    return 20.0 * std::log10 (std::abs (h));
}

std::array<float, 5> asArray (const BiquadCoefficients& c)
{
    return { c.b0, c.b1, c.b2, c.a1, c.a2 };
}

// Amplitude of the settled output for a sine through the engine.
double settledAmplitude (DeEsserEngine& engine, double frequency, double amplitude, double rate)
{
    // Plays 0.6 s and fits the sine only from 0.4 s on, which keeps the envelope's rise and the
    // filter's glide out of the measurement.
    auto audio = sine (frequency, amplitude, rate, samplesFor (0.6, rate));
    run (engine, audio);
    return fittedAmplitude (audio.left.data(), samplesFor (0.4, rate), audio.left.size(), frequency, rate);
}

// A NaN would vanish in std::max, whose comparison with it is false, so a non-finite sample counts
// as infinity instead. Once infinite, the peak stays so, and a bound check on it fails.
float peakOf (const StereoSignal& audio)
{
    float peak = 0.0f;
    for (const auto* channel : { &audio.left, &audio.right })
        for (const float y : *channel)
            peak = std::isfinite (y) ? std::max (peak, std::fabs (y)) : std::numeric_limits<float>::infinity();
    return peak;
}
} // namespace

// With no range the cut filter is a landed 0 dB design, which passes its input as it is, even where
// its rounding would be loudest: low and narrow at a high rate.
TEST (DeEsserEngine, DefaultsPassNoiseBitForBit)
{
    struct Case
    {
        double rate;
        float frequencyHz, q;
    };
    const Case cases[] = { { 44100.0, 6500.0f, 1.0f }, { 48000.0, 6500.0f, 1.0f }, { 384000.0, 200.0f, 8.0f } };

    for (const auto& c : cases)
    {
        DeEsserSettings s;
        s.frequencyHz = c.frequencyHz;
        s.q = c.q;
        auto engine = preparedEngine (s, c.rate);
        // The input stays const and the engine works on a copy, because run overwrites what it is
        // given.
        const auto input = noise (1.0, samplesFor (0.5, c.rate), 7);
        auto audio = input;
        run (engine, audio);

        EXPECT_EQ (audio.left, input.left) << c.rate << " Hz";
        EXPECT_EQ (audio.right, input.right) << c.rate << " Hz";
        EXPECT_EQ (engine.getReductionDb(), 0.0f) << c.rate << " Hz";
    }
}

// The cut is capped by the range, so the bell lands exactly on its -6 dB design.
TEST (DeEsserEngine, SibilantToneAboveTheThresholdIsCutByTheRange)
{
    struct Case
    {
        double rate;
        bool relative;
        float thresholdDb;
    };
    // Each case asks for more than the 6 dB range. A 0.5 tone is -6.02 dB, 17.98 dB over -24, and
    // a 4:1 ratio cuts 1 - 1/4 of that, 13.5 dB. In relative mode the tone is the whole signal, so
    // its level is near 0 dB, and 15 dB over gives about 11.3 dB.
    const Case cases[] = {
        { 44100.0, false, -24.0f },
        { 48000.0, false, -24.0f },
        { 96000.0, false, -24.0f },
        { 48000.0, true, -15.0f },
    };

    for (const auto& c : cases)
    {
        auto s = cutting (c.thresholdDb, 4.0f, 6.0f);
        s.relative = c.relative;
        auto engine = preparedEngine (s, c.rate);
        const double amplitude = settledAmplitude (engine, sibilantHz, 0.5, c.rate);
        // 0.250594 is 0.5 * 10^(-6/20), the tone's amplitude after a cut of exactly 6 dB.
        EXPECT_NEAR (amplitude / 0.250594, 1.0, 1e-5) << c.rate << " Hz, relative " << c.relative;
        EXPECT_EQ (engine.getReductionDb(), 6.0f);
    }
}

// With room to move, the cut follows the envelope, which sits below the tone's peak.
TEST (DeEsserEngine, UncappedCutFollowsThePeakEnvelope)
{
    auto engine = preparedEngine (cutting (-24.0f, 4.0f, 24.0f), 48000.0);
    const double amplitude = settledAmplitude (engine, sibilantHz, 0.5, 48000.0);
    const double cutDb = -20.0 * std::log10 (amplitude / 0.5);

    // The cut for a steady level at the tone's peak: 0.75 * (-6.02 + 24) = 13.48 dB, well inside
    // the 24 dB range. The reported cut has to lie 0.2 to 1 dB below it, and the cut measured in
    // the audio must agree with the reported one.
    const float staticCutDb = 0.75f * (20.0f * std::log10 (0.5f) + 24.0f);
    EXPECT_LT (engine.getReductionDb(), staticCutDb - 0.2f);
    EXPECT_GT (engine.getReductionDb(), staticCutDb - 1.0f);
    EXPECT_NEAR (cutDb, engine.getReductionDb(), 0.02);
}

TEST (DeEsserEngine, RelativeDetectionHearsTheBandAgainstTheWholeSignal)
{
    struct Case
    {
        bool relative;
        float amplitude, thresholdDb, ratio, rangeDb;
        float expectedDb;
    };
    // The expected cut is the excess over the threshold times 1 - 1/ratio, limited to the range.
    // Silence in relative mode with a -4 dB threshold gives 4 * 0.75 = 3 dB; with -40 dB and 2:1
    // it gives 20 dB, held at 6. A ratio of 1 makes the slope zero, so even a loud tone over -60
    // dB is not cut.
    const Case cases[] = {
        // In silence both envelopes sit at the floor, so the relative level reads 0 dB.
        { true, 0.0f, -4.0f, 4.0f, 24.0f, 3.0f },
        { true, 0.0f, -40.0f, 2.0f, 6.0f, 6.0f },
        { false, 0.0f, -4.0f, 4.0f, 24.0f, 0.0f },
        { true, 0.5f, -60.0f, 1.0f, 24.0f, 0.0f },
        { false, 0.5f, 0.0f, 1.0f, 24.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto s = cutting (c.thresholdDb, c.ratio, c.rangeDb);
        s.relative = c.relative;
        auto engine = preparedEngine (s, 48000.0);
        auto audio = sine (sibilantHz, c.amplitude, 48000.0, samplesFor (0.3, 48000.0));
        run (engine, audio);
        EXPECT_NEAR (engine.getReductionDb(), c.expectedDb, 1e-5f)
            << "relative " << c.relative << ", amplitude " << c.amplitude << ", ratio " << c.ratio;
    }

    // A relative level does not depend on how loud the whole signal is; an absolute one does.
    for (const bool relative : { false, true })
    {
        float cuts[2];
        for (const int i : { 0, 1 })
        {
            auto s = cutting (-30.0f, 4.0f, 24.0f);
            s.relative = relative;
            auto engine = preparedEngine (s, 48000.0);
            // The two amplitudes are 20 dB apart, worth at most 15 dB of cut at a slope of 0.75.
            // The absolute check asks for only 10, as the quieter tone may fall below the
            // threshold, where its cut stops at 0.
            auto audio = sine (2500.0, i == 0 ? 0.5 : 0.05, 48000.0, samplesFor (0.3, 48000.0));
            run (engine, audio);
            cuts[i] = engine.getReductionDb();
        }
        if (relative)
            EXPECT_NEAR (cuts[0], cuts[1], 0.01f);
        else
            EXPECT_GT (cuts[0], cuts[1] + 10.0f);
    }
}

TEST (DeEsserEngine, BellCutsAroundItsFrequencyAndHighShelfEverythingAbove)
{
    constexpr double rate = 48000.0;
    for (const bool highShelf : { false, true })
    {
        auto s = cutting (-40.0f, 4.0f, 6.0f);
        s.highShelf = highShelf;
        auto engine = preparedEngine (s, rate);
        auto audio = sine (sibilantHz, 0.5, rate, samplesFor (0.3, rate));
        run (engine, audio);

        const auto& cut = engine.getDynamicFilter().coefs;
        EXPECT_NEAR (responseDb (cut, 200.0, rate), 0.0, 0.05) << "high shelf " << highShelf;
        // At its own frequency a shelf reaches half its gain in decibels, hence -3 dB where the
        // bell has its full -6. The threshold lies far enough below the tone to hold both cuts at
        // the 6 dB range, which makes these figures fixed.
        EXPECT_NEAR (responseDb (cut, sibilantHz, rate), highShelf ? -3.0 : -6.0, 0.1) << "high shelf " << highShelf;
        EXPECT_NEAR (responseDb (cut, 20000.0, rate), highShelf ? -6.0 : -0.5, 0.5) << "high shelf " << highShelf;
    }

    // The shelf's detector is a high-pass: a tone far above the frequency triggers it, not the bell's.
    for (const bool highShelf : { false, true })
    {
        auto s = cutting (-24.0f, 4.0f, 24.0f);
        // A high Q narrows the bell's band-pass until the 15 kHz tone, at -6 dB, reads below the
        // -24 dB threshold. Through the high-pass it keeps nearly its full level, about 18 dB
        // over, for a cut near 13.5 dB.
        s.q = 8.0f;
        s.highShelf = highShelf;
        auto engine = preparedEngine (s, rate);
        auto audio = sine (15000.0, 0.5, rate, samplesFor (0.3, rate));
        run (engine, audio);
        if (highShelf)
            EXPECT_GT (engine.getReductionDb(), 10.0f);
        else
            EXPECT_EQ (engine.getReductionDb(), 0.0f);
    }
}

// Blocks of 16 end on an update each, so every design the engine made is visible between blocks.
TEST (DeEsserEngine, DynamicFilterIsRedesignedOnlyWhenForcedOrMovedBeyondFiveThousandthsOfADecibel)
{
    constexpr double rate = 48000.0;
    auto s = cutting (-40.0f, 4.0f, 24.0f);
    auto engine = preparedEngine (s, rate);

    // The loop below hands over 16 samples every time, so n has to be a multiple of 16 for the
    // last block to stay inside the buffers.
    const auto n = samplesFor (1.0, rate);
    StereoSignal audio (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The amplitude swings between 0.02 and 0.52, so the reduction moves quickly in some
        // stretches and barely in others, and both outcomes of the redesign rule occur.
        const double swell = 0.02 + 0.5 * std::fabs (std::sin (twoPi * 0.7 * static_cast<double> (i) / rate));
        audio.left[i] = audio.right[i] = static_cast<float> (swell * std::sin (twoPi * sibilantHz * static_cast<double> (i) / rate));
    }

    // A model of the engine's rule runs beside it: the first update and the first after a shape
    // change must redesign, whatever the reduction did.
    bool forced = true;
    float lastDesigned = 0.0f;
    int redesigns = 0, kept = 0;
    const std::size_t shapeSwitchBlock = 2000;
    for (std::size_t block = 0; block * 16 < n; ++block)
    {
        if (block == shapeSwitchBlock)
        {
            s.highShelf = true;
            engine.setParameters (s);
            forced = true;
        }

        // Copied before process, which may replace the target. If no redesign is due, this very
        // array must still be there afterwards.
        auto expected = engine.getDynamicFilter().target;
        float* channels[] = { audio.left.data() + block * 16, audio.right.data() + block * 16 };
        engine.process (channels, 2, 16);
        const float reduction = engine.getReductionDb();

        // The distance is measured from the last designed cut, not from the previous block, so
        // slow drift adds up: steps of 0.002 dB redesign on the third, at 0.006.
        if (forced || std::fabs (reduction - lastDesigned) > 0.005f)
        {
            // The arrays are compared exactly, so the arguments must be the engine's own: the
            // shelf uses a fixed Q of 0.707 and ignores s.q, and the gain is the negated
            // reduction.
            expected = asArray (s.highShelf ? designBiquad (BiquadType::highShelf, s.frequencyHz, 0.707f, -reduction, rate)
                                            : designBiquad (BiquadType::bell, s.frequencyHz, s.q, -reduction, rate));
            lastDesigned = reduction;
            ++redesigns;
        }
        else
        {
            ++kept;
        }
        ASSERT_EQ (engine.getDynamicFilter().target, expected) << "block " << block << ", reduction " << reduction;
        forced = false;
    }

    // Guards against a run in which one branch was hardly taken and the comparison above proved
    // little.
    EXPECT_GT (redesigns, 100);
    EXPECT_GT (kept, 100);

    // A cut held at the range: switching the shape alone still redesigns at the next update.
    s = cutting (-40.0f, 4.0f, 6.0f);
    // A new engine drops the envelopes and the last design left by the swelling tone.
    engine = preparedEngine (s, rate);
    // Rounding down to a multiple of 16 and adding 16 keeps the length whole in updates, so the
    // last block ends on one.
    auto tone = sine (sibilantHz, 0.5, rate, samplesFor (0.1, rate) / 16 * 16 + 16);
    run (engine, tone, 16);
    ASSERT_EQ (engine.getReductionDb(), 6.0f);

    s.highShelf = true;
    engine.setParameters (s);
    // The tone was already cut by about 6 dB in the first pass. Near -12 dB it is still some 28 dB
    // over the threshold, so the cut stays at the range and only the shape change can cause the
    // new design.
    run (engine, tone, 16);
    EXPECT_EQ (engine.getReductionDb(), 6.0f);
    EXPECT_EQ (engine.getDynamicFilter().target, asArray (designBiquad (BiquadType::highShelf, s.frequencyHz, 0.707f, -6.0f, rate)));
}

TEST (DeEsserEngine, FirstUpdateFallsOnTheSixteenthSampleCountedAcrossBlocks)
{
    auto engine = preparedEngine (cutting (-60.0f, 4.0f, 24.0f), 48000.0);
    auto audio = sine (sibilantHz, 0.5, 48000.0, 16);
    float* channels[] = { audio.left.data(), audio.right.data() };

    // Fifteen samples stop one short of an update, so the reduction still has its starting value.
    // The single sample that follows completes the sixteen only if the count survives between
    // calls.
    engine.process (channels, 2, 15);
    EXPECT_EQ (engine.getReductionDb(), 0.0f);

    float* last[] = { audio.left.data() + 15, audio.right.data() + 15 };
    engine.process (last, 2, 1);
    EXPECT_GT (engine.getReductionDb(), 0.0f);
}

TEST (DeEsserEngine, SettingsClampWithNonFiniteValuesOnTheirLowerBounds)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float frequencyHz, q;
        double rate;
        float expectedHz, expectedQ;
    };
    // The frequency's upper limit follows the rate: 16 kHz at 22050 Hz becomes 0.45 * 22050 =
    // 9922.5 Hz. Infinity goes to the lower bound like NaN, while a finite Q of 100 stops at the
    // upper bound of 8.
    const Case cases[] = {
        { 16000.0f, 1.0f, 22050.0, 9922.5f, 1.0f },
        { inf, nan, 48000.0, 200.0f, 0.25f },
        { nan, inf, 48000.0, 200.0f, 0.25f },
        { 50.0f, 100.0f, 48000.0, 200.0f, 8.0f },
    };

    for (const auto& c : cases)
    {
        DeEsserSettings s;
        s.frequencyHz = c.frequencyHz;
        s.q = c.q;
        // No audio is run: the detector's target right after prepare shows the clamped values
        // through the band-pass designed from them.
        const auto engine = preparedEngine (s, c.rate);
        EXPECT_EQ (engine.getDetector().target, asArray (designBiquad (BiquadType::bandPass, c.expectedHz, c.expectedQ, 0.0f, c.rate)))
            << c.frequencyHz << " Hz, Q " << c.q;
    }

    // A NaN ratio is 1 and a NaN range 0: nothing is cut however loud the band.
    DeEsserSettings s;
    s.thresholdDb = nan;
    s.ratio = nan;
    s.rangeDb = 24.0f;
    auto unitRatio = preparedEngine (s, 48000.0);
    // The NaN threshold stays in place here. With the slope back at 0.75, only the zero range can
    // hold this engine's cut at 0.
    s.ratio = 4.0f;
    s.rangeDb = nan;
    auto noRange = preparedEngine (s, 48000.0);
    for (auto* engine : { &unitRatio, &noRange })
    {
        auto audio = sine (sibilantHz, 0.5, 48000.0, samplesFor (0.1, 48000.0));
        run (*engine, audio);
        EXPECT_EQ (engine->getReductionDb(), 0.0f);
    }
}

TEST (DeEsserEngine, UnusableRatesAreBoundedToTheSupportedSpan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Far above the supported rates the designs degenerate: at 1 GHz a 0 dB bell alone diverges.
    const std::pair<double, double> cases[] = { { nan, 1000.0 }, { 10.0, 1000.0 }, { inf, 768000.0 }, { 1e9, 768000.0 } };

    for (const auto& [rate, bounded] : cases)
    {
        auto engine = preparedEngine (cutting (-40.0f, 4.0f, 12.0f), rate);
        EXPECT_EQ (engine.getSampleRate(), bounded);

        // The length is a plain sample count because a NaN or infinite rate cannot turn seconds
        // into samples.
        auto audio = noise (0.5, 20000, 3);
        run (engine, audio);
        EXPECT_TRUE (std::isfinite (peakOf (audio))) << rate << " Hz";
    }
}

// A low, wide bell cut hard at high rates: glides that stalled outside the stable region would blow up.
TEST (DeEsserEngine, LowWideBellCutOnNoiseStaysBoundedAtHighRates)
{
    for (const double rate : { 192000.0, 384000.0 })
    {
        auto s = cutting (-80.0f, 20.0f, 6.0f);
        s.frequencyHz = 200.0f;
        s.q = 0.25f;
        auto engine = preparedEngine (s, rate);
        auto audio = noise (0.25, samplesFor (1.5, rate), 11);
        run (engine, audio);
        // The limit sits a little above the 0.25 input peak, since a filter's phase shift can
        // raise single peaks even where it boosts no frequency.
        EXPECT_LE (peakOf (audio), 0.3f) << rate << " Hz";
    }
}

TEST (DeEsserEngine, FewerChannelsThanPreparedFilterOnlyThoseGiven)
{
    auto s = cutting (-40.0f, 4.0f, 12.0f);
    auto stereo = preparedEngine (s, 48000.0, 2);
    auto mono = preparedEngine (s, 48000.0, 1);

    auto audio = sine (sibilantHz, 0.5, 48000.0, 4096);
    // Copied before either engine runs, so both start from the same samples.
    auto expected = audio.left;
    float* expectedChannels[] = { expected.data() };
    mono.process (expectedChannels, 1, expected.size());

    // With a channel count of 1 the null second pointer must not be used. The exact match with the
    // mono engine also shows that the unused channel has no part in the detection.
    float* channels[] = { audio.left.data(), nullptr };
    stereo.process (channels, 1, audio.left.size());
    EXPECT_EQ (audio.left, expected);

    // A null pointer among those it would use leaves the block alone.
    const auto untouched = audio.left;
    // Now the count includes the null, and the valid left channel must come back unchanged as
    // well.
    float* withNull[] = { audio.left.data(), nullptr };
    stereo.process (withNull, 2, audio.left.size());
    EXPECT_EQ (audio.left, untouched);
}
