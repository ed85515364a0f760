/*
 * Tests a downward expander with hysteresis, hold and channel linking, mostly by feeding signals
 * whose level is known and reading back the reduction, the open state and the audio. Settings go
 * in before prepare, process then works in place and keeps its state between calls, so several
 * tests build a history from successive signals. Expected values come from the curve (threshold
 * minus level) times (ratio minus 1), or from time constants counted in samples. PlainGate
 * restates the whole algorithm one sample at a time, and the last test compares the engine with it
 * across changing settings and block sizes.
 */
#include "core/SidechainKey.h"
#include "plugins/dynamics/DynamicsGainComputer.h"
#include "plugins/dynamics/gate/GateEngine.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;
constexpr int oneSecond = 48000;

float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }
// Needs a gain above zero, since log10 of 0 is -infinity; callers pass magnitudes or skip silence.
float decibels (float gain) { return 20.0f * std::log10 (gain); }

// Both channels, to compare whole signals.
std::array<std::vector<float>, 2> audio (const StereoSignal& signal)
{
    return { signal.left, signal.right };
}

// Constant magnitude: the envelope settles on it, so the level is known.
StereoSignal squares (std::size_t length, float left, float right)
{
    StereoSignal signal (length, left, right);
    // Flips the odd samples, so the last sample of an even-length signal is negative and callers
    // take its magnitude.
    for (std::size_t i = 1; i < length; i += 2)
    {
        signal.left[i] = -left;
        signal.right[i] = -right;
    }
    return signal;
}

StereoSignal noise (std::size_t length, unsigned seed, float amplitude = 1.0f)
{
    StereoSignal signal (length);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> sample (-amplitude, amplitude);
    // One generator fills the left channel and then the right, so the channels differ while a seed
    // repeats the same signal.
    for (auto* channel : { &signal.left, &signal.right })
        for (auto& x : *channel)
            x = sample (generator);
    return signal;
}

// T -45 dB, ratio 4, range 80 dB, a 20 ms release so that a second settles within 0.01 dB.
GateSettings expanding()
{
    GateSettings settings;
    // The default range is 0, which leaves a closed gate with nothing to reduce, so tests of the
    // curve have to raise it.
    settings.rangeDb = 80.0f;
    settings.releaseMs = 20.0f;
    return settings;
}

GateEngine preparedEngine (const GateSettings& settings, double rate = testRate)
{
    GateEngine engine;
    // Set before prepare so that the engine starts on these settings instead of gliding to them;
    // PlainGate likewise starts with its smoothed values already in place.
    engine.setParameters (settings);
    engine.prepare (rate);
    return engine;
}

void process (GateEngine& engine, StereoSignal& signal, int numChannels = 2, const float* const* key = nullptr)
{
    auto pointers = signal.pointers();
    engine.process (pointers.data(), numChannels, static_cast<int> (signal.size()), key);
}

// Drops the processed audio and returns the reduction after this one sample, which lets a test
// find the exact sample where the gate changes state. The right channel is silent unless given.
float processOneSample (GateEngine& engine, float left, float right = 0.0f)
{
    float samples[] = { left, right };
    float* channels[] = { &samples[0], &samples[1] };
    engine.process (channels, 2, 1, nullptr);
    return engine.getCurrentReductionDb();
}

// Turns the settings into an array, which can be compared and printed as a whole. A new setting
// has to be added here or the clamping test will not see it.
std::array<float, 9> fields (const GateSettings& s)
{
    return { s.thresholdDb, s.hysteresisDb, s.ratio, s.rangeDb, s.attackMs, s.holdMs, s.releaseMs, s.detectorHighPassHz, s.link };
}

// The gate written sample by sample, step by step, to hold the engine's staged loops to.
struct PlainGate
{
    PlainGate (const GateSettings& s, double fs)
        : settings (s), rate (fs), smoothing (std::exp (-1.0f / (static_cast<float> (fs) * 0.01f)))
    {
        // The four smoothed values start on their targets. Their 10 ms coefficient, 480 samples at
        // 48 kHz, also serves as the envelope's fall.
        current = { s.thresholdDb, s.rangeDb, s.ratio, s.link };
    }

    // Applied to audio and key alike before any state is touched: NaN and infinities become 0 and
    // 2.0e9 becomes 1e6, so no non-finite value can settle in the filter or envelope.
    static float guard (float v) { return std::isfinite (v) ? std::clamp (v, -1e6f, 1e6f) : 0.0f; }

    void process (float* const* channels, int numChannels, int numSamples, const float* const* key)
    {
        // Threshold, range, ratio and link glide towards these values. Hysteresis, the times and
        // the high-pass frequency take effect at once, at the start of the call.
        const std::array<float, 4> target { settings.thresholdDb, settings.rangeDb, settings.ratio, settings.link };
        const auto fs = static_cast<float> (rate);
        const float attack = std::exp (-1.0f / (settings.attackMs * 0.001f * fs));
        const float release = std::exp (-1.0f / (settings.releaseMs * 0.001f * fs));
        const float rise = std::exp (-1.0f / (fs * 0.0005f));
        const bool highPassOn = settings.detectorHighPassHz > 0.0f;
        // The cap at 0.45 of the rate applies when the requested frequency is too high for the
        // rate: at 8 kHz, 2000 Hz passes unchanged, while 5000 Hz would become 3600 Hz.
        const float k = std::exp (-6.2831853f * std::min (settings.detectorHighPassHz, 0.45f * fs) / fs);
        const auto hold = static_cast<std::int32_t> (static_cast<double> (settings.holdMs) * (rate * 0.001));
        const auto used = static_cast<std::size_t> (numChannels);

        for (std::size_t i = 0; i < static_cast<std::size_t> (numSamples); ++i)
        {
            for (std::size_t p = 0; p < current.size(); ++p)
            {
                const float next = (current[p] - target[p]) * smoothing + target[p];
                // When rounding makes the step vanish, move one float towards the target so the
                // glide cannot stall. Near -50 neighbouring floats are about 3.8e-6 apart, wider
                // than the 1e-6 landing window, so there the value arrives by these single steps.
                // At the target nextafter returns the target itself.
                current[p] = next != current[p] ? next : std::nextafter (current[p], target[p]);
                if (std::fabs (current[p] - target[p]) < 1e-6f)
                    current[p] = target[p];
            }
            const auto [t, g, r, link] = current;

            std::array<float, 2> dry {}, level {};
            // Both channels are read and detected before the second loop writes output, because
            // linking needs the two levels together.
            for (std::size_t c = 0; c < used; ++c)
            {
                dry[c] = guard (channels[c][i]);
                // The key replaces the input for detection alone, channel by channel; a null entry
                // falls back to that channel's own audio.
                const float d = key != nullptr && key[c] != nullptr ? guard (key[c][i]) : dry[c];
                float y = d;
                if (highPassOn)
                {
                    y = (d + y1[c] - x1[c]) * k;
                    if (std::fabs (y) < 1e-20f)
                        y = 0.0f;
                }
                // The input history is kept up even with the high-pass off, so switching it on
                // measures the change from the previous sample instead of from an old value. The
                // output history restarts at 0.
                x1[c] = d;
                y1[c] = highPassOn ? y : 0.0f;
                const float a = std::fabs (y);
                // Rises with a 0.5 ms time constant, 24 samples at 48 kHz, and falls with 10 ms.
                // The attack and release settings act on the reduction further down, not here.
                envelope[c] = (envelope[c] - a) * (a > envelope[c] ? rise : smoothing) + a;
                if (envelope[c] < 1e-12f)
                    envelope[c] = 0.0f;
                level[c] = envelope[c];
            }

            const float loudest = used == 2 ? std::max (level[0], level[1]) : level[0];
            float largest = 0.0f;
            for (std::size_t c = 0; c < used; ++c)
            {
                // Link 0 leaves a channel its own level, 1 gives it the loudest, and values
                // between blend the two linearly before the conversion to dB. The floor of 1e-12
                // is -240 dB and keeps the logarithm finite in silence.
                const float levelDb = 20.0f * std::log10 (std::max (level[c] + (loudest - level[c]) * link, 1e-12f));
                // The order of the branches is the state machine. Reaching the threshold opens and
                // refills the hold; the hysteresis band refills it for an open gate alone; below
                // the band the hold counts down. A hold of N samples thus keeps the gate open for
                // N samples below the band and closes it on the next one.
                if (levelDb >= t)
                {
                    open[c] = true;
                    counter[c] = hold;
                }
                else if (open[c] && levelDb >= t - settings.hysteresisDb)
                    counter[c] = hold;
                else if (open[c] && counter[c] > 0)
                    --counter[c];
                else
                    open[c] = false;

                const float targetDb = open[c] ? 0.0f : std::min (std::max ((t - levelDb) * (r - 1.0f), 0.0f), g);
                // A falling reduction means the gate is opening and uses attack; a growing one
                // means it is closing and uses release.
                reductionDb[c] = (reductionDb[c] - targetDb) * (targetDb < reductionDb[c] ? attack : release) + targetDb;
                // Without this snap the reduction would decay towards 0 for a long time; at
                // exactly 0 the gain is 10^0 = 1 and the sample passes unchanged.
                if (reductionDb[c] < 1e-6f)
                    reductionDb[c] = 0.0f;
                channels[c][i] = dry[c] * std::pow (10.0f, -reductionDb[c] / 20.0f);
                largest = std::max (largest, reductionDb[c]);
            }
            // The larger reduction of the channels at the last sample of the block, which is what
            // the engine's reported reduction is compared with.
            lastReductionDb = largest;
        }
    }

    GateSettings settings;
    double rate;
    float smoothing;
    std::array<float, 4> current {};
    std::array<float, 2> x1 {}, y1 {}, envelope {}, reductionDb {};
    std::array<bool, 2> open {};
    std::array<std::int32_t, 2> counter {};
    float lastReductionDb = 0.0f;
};
} // namespace

TEST (GateEngine, SettlesOnTheExpansionCurveOfAClosedGate)
{
    struct Case { const char* what; float levelDb, ratio, rangeDb, expectedDb; };
    constexpr float silence = -1000.0f;
    // With the threshold at -45 dB, -55 dB gives 10 * 3 = 30 dB and -46 dB gives 3 dB. At -80 dB
    // the slope asks for 105 dB and the range stops it at 80.
    const Case cases[] = {
        { "10 dB below", -55.0f, 4.0f, 80.0f, 30.0f },
        { "limited by the range", -80.0f, 4.0f, 80.0f, 80.0f },
        { "silence", silence, 4.0f, 80.0f, 80.0f },
        { "range 0", -80.0f, 4.0f, 0.0f, 0.0f },
        { "ratio 1", -80.0f, 1.0f, 80.0f, 0.0f },
        { "inside the hysteresis, never opened", -46.0f, 4.0f, 80.0f, 3.0f },
        { "above the threshold", -30.0f, 4.0f, 80.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto settings = expanding();
        settings.ratio = c.ratio;
        settings.rangeDb = c.rangeDb;
        auto engine = preparedEngine (settings);
        const float amplitude = c.levelDb == silence ? 0.0f : gainOf (c.levelDb);
        auto signal = squares (oneSecond, amplitude, amplitude);

        process (engine, signal);

        EXPECT_NEAR (engine.getCurrentReductionDb(), c.expectedDb, 0.01f) << c.what;
        if (amplitude > 0.0f)
        {
            // Ties the reported reduction to the gain really applied. Silence is left out because
            // its ratio would be 0 / 0.
            EXPECT_NEAR (decibels (std::fabs (signal.left.back()) / amplitude), -engine.getCurrentReductionDb(), 1e-4f) << c.what;
        }
        if (c.expectedDb == 0.0f)
        {
            // Once the envelope has risen, nothing is reduced at all.
            const auto input = squares (oneSecond, amplitude, amplitude);
            EXPECT_TRUE (std::equal (input.left.begin() + oneSecond / 2, input.left.end(),
                                     signal.left.begin() + oneSecond / 2)) << c.what << " passes untouched";
        }
    }
}

TEST (GateEngine, ExpanderReductionIsTheSlopeBelowTheThresholdLimitedByTheRange)
{
    // Arguments are threshold, level, ratio and range. In the third case the slope asks for 195 dB
    // and the range holds it to 100; in the last, 1 dB below at ratio 20 gives 19 dB.
    EXPECT_EQ (expanderReduction (-45.0f, -55.0f, 4.0f, 80.0f), 30.0f);
    EXPECT_EQ (expanderReduction (-45.0f, -80.0f, 4.0f, 80.0f), 80.0f);
    EXPECT_EQ (expanderReduction (-45.0f, -240.0f, 2.0f, 100.0f), 100.0f);
    EXPECT_EQ (expanderReduction (-45.0f, -44.0f, 4.0f, 80.0f), 0.0f);
    EXPECT_EQ (expanderReduction (-45.0f, -80.0f, 1.0f, 80.0f), 0.0f);
    EXPECT_EQ (expanderReduction (-20.0f, -21.0f, 20.0f, 80.0f), 19.0f);
}

TEST (GateEngine, ClosesOnTheSampleAfterTheHoldOnceTheLevelLeavesTheHysteresisBand)
{
    // A -20 dBFS DC tone stops: the 10 ms fall takes the envelope below T - H = -48 dB, the hold
    // counts, and the closing sample already takes the closed target.
    struct Case { double rate; float holdMs; int closingSample; };
    // 90 ms at 44.1 kHz is 3969 samples in double precision, 3968 in single.
    const Case cases[] = { { 48000.0, 60.0f, 4427 }, { 48000.0, 0.0f, 1547 }, { 44100.0, 60.0f, 4067 }, { 44100.0, 90.0f, 5390 } };

    for (const auto& c : cases)
    {
        auto settings = expanding();
        settings.holdMs = c.holdMs;
        auto engine = preparedEngine (settings, c.rate);
        StereoSignal tone (24000, 0.1f, 0.1f);
        process (engine, tone);
        ASSERT_TRUE (engine.isOpen (0));

        int closed = -1;
        for (int i = 0; i < 10000 && closed < 0; ++i)
        {
            const float reduction = processOneSample (engine, 0.0f);
            if (! engine.isOpen (0))
            {
                closed = i;
                // The sample that closes the gate must already carry some reduction; up to then it
                // is exactly 0.
                EXPECT_GT (reduction, 0.0f) << c.rate << " Hz, hold " << c.holdMs;
            }
            else
            {
                ASSERT_EQ (reduction, 0.0f) << "sample " << i;
            }
        }
        EXPECT_EQ (closed, c.closingSample) << c.rate << " Hz, hold " << c.holdMs;
    }
}

TEST (GateEngine, HysteresisKeepsAnOpenGateOpenButNeverOpensAClosedOne)
{
    auto settings = expanding();
    settings.holdMs = 0.0f;
    auto engine = preparedEngine (settings);

    // -47 dBFS lies in [T - H, T): an open gate stays open for as long as it lasts.
    auto loud = squares (4800, 0.1f, 0.1f);
    process (engine, loud);
    // Five seconds in the band with no hold: if the band merely delayed closing, the gate would
    // have shut long before the end.
    auto inBand = squares (5 * oneSecond, gainOf (-47.0f), gainOf (-47.0f));
    const auto input = inBand;
    process (engine, inBand);
    EXPECT_TRUE (engine.isOpen (0));
    EXPECT_EQ (audio (inBand), audio (input));

    // Below the band it closes; back inside the band it stays closed at the curve's 6 dB.
    auto below = squares (4800, gainOf (-49.0f), gainOf (-49.0f));
    process (engine, below);
    EXPECT_FALSE (engine.isOpen (0));
    auto backInBand = squares (oneSecond, gainOf (-47.0f), gainOf (-47.0f));
    process (engine, backInBand);
    EXPECT_FALSE (engine.isOpen (0));
    EXPECT_NEAR (engine.getCurrentReductionDb(), 6.0f, 0.01f);
}

TEST (GateEngine, PrepareClosesEveryChannelWithNoReduction)
{
    auto engine = preparedEngine (expanding());
    auto loud = squares (4800, 0.1f, 0.1f);
    process (engine, loud);
    ASSERT_TRUE (engine.isOpen (0));

    engine.prepare (testRate);
    EXPECT_FALSE (engine.isOpen (0));
    EXPECT_FALSE (engine.isOpen (1));
    EXPECT_EQ (engine.getCurrentReductionDb(), 0.0f);

    // Closed, a level inside the hysteresis band cannot open it again.
    auto inBand = squares (oneSecond, gainOf (-47.0f), gainOf (-47.0f));
    // Had the open state survived prepare, this level would hold the gate open and the reduction
    // would stay at 0 instead of (47 - 45) * 3 = 6 dB.
    process (engine, inBand);
    EXPECT_NEAR (engine.getCurrentReductionDb(), 6.0f, 0.01f);
}

TEST (GateEngine, ReductionFallsWithTheAttackTimeAndRisesWithTheReleaseTime)
{
    auto settings = expanding();
    settings.attackMs = 2.0f;
    settings.releaseMs = 50.0f;
    settings.holdMs = 0.0f;
    auto engine = preparedEngine (settings);

    // Closing from 0 toward the full 80 dB: one release time covers 1 - 1/e of the way.
    StereoSignal silence (2400);
    process (engine, silence);
    EXPECT_NEAR (engine.getCurrentReductionDb(), 80.0f * (1.0f - std::exp (-1.0f)), 0.01f);
    StereoSignal settle (oneSecond);
    process (engine, settle);
    ASSERT_NEAR (engine.getCurrentReductionDb(), 80.0f, 0.01f);

    // Opening on the first sample of a full-scale tone, the reduction falls with the 96-sample attack.
    processOneSample (engine, 1.0f, 1.0f);
    ASSERT_TRUE (engine.isOpen (0));
    // The call before the loop was the first attack sample, so 95 more make up the 96 samples of 2
    // ms. One time constant leaves 80 / e, about 29.4 dB.
    for (int i = 1; i < 96; ++i)
        processOneSample (engine, 1.0f, 1.0f);
    EXPECT_NEAR (engine.getCurrentReductionDb(), 80.0f * std::exp (-1.0f), 0.01f);
}

TEST (GateEngine, EnvelopeRisesAndFallsAtItsOwnPaceWhateverAttackAndReleaseSay)
{
    // From silence, a 0.1 step crosses -21 dB once 1 - exp(-n / 24) >= 10^(-21 / 20) / 0.1.
    const auto risingSamples = static_cast<int> (std::ceil (24.0 * std::log (1.0 / (1.0 - std::pow (10.0, -1.05) / 0.1))));

    // The two pairs are the lowest and highest attack and release the engine accepts. With no
    // hysteresis and no hold the gate flips right at -21 dB, so opening after 54 samples and
    // closing after about 55 measure the envelope alone.
    for (const auto& [attackMs, releaseMs] : { std::pair { 0.05f, 5.0f }, std::pair { 200.0f, 2000.0f } })
    {
        auto settings = expanding();
        settings.thresholdDb = -21.0f;
        settings.hysteresisDb = 0.0f;
        settings.holdMs = 0.0f;
        settings.attackMs = attackMs;
        settings.releaseMs = releaseMs;
        auto engine = preparedEngine (settings);

        int opened = 0;
        while (! engine.isOpen (0) && opened < 1000)
        {
            processOneSample (engine, 0.1f, 0.1f);
            ++opened;
        }
        EXPECT_EQ (opened, risingSamples) << "attack " << attackMs;

        // Falling with the 480-sample time constant below -21 dB, from a settled 0.1.
        StereoSignal tone (4800, 0.1f, 0.1f);
        process (engine, tone);
        int closed = 0;
        while (engine.isOpen (0) && closed < 10000)
        {
            processOneSample (engine, 0.0f);
            ++closed;
        }
        EXPECT_NEAR (closed, 480.0 * std::log (0.1 / std::pow (10.0, -1.05)), 1.0) << "release " << releaseMs;
    }
}

TEST (GateEngine, LinkDecidesWhetherAQuietChannelOpensAndClosesWithTheLoudOne)
{
    for (const float link : { 1.0f, 0.0f })
    {
        auto settings = expanding();
        settings.link = link;
        auto engine = preparedEngine (settings);

        const float quiet = gainOf (-60.0f);
        auto signal = squares (oneSecond, 0.1f, quiet);
        process (engine, signal);

        if (link == 1.0f)
        {
            const auto input = squares (oneSecond, 0.1f, quiet);
            // Skips the first 100 ms, while the envelope rises and the reduction dies away. From
            // there the linked quiet channel, 15 dB below the threshold, must pass unchanged;
            // unlinked it is reduced by 15 * 3 = 45 dB.
            EXPECT_TRUE (std::equal (input.right.begin() + 4800, input.right.end(), signal.right.begin() + 4800));
        }
        else
        {
            EXPECT_NEAR (decibels (std::fabs (signal.right.back()) / quiet), -45.0f, 0.01f);
        }

        // The loud channel stops: linked channels close on the same sample.
        for (int i = 0; i < 6000; ++i)
        {
            // Alternating signs keep the right channel at a steady magnitude. 6000 samples reach
            // past the loud channel's fall and 60 ms hold, about 4427 samples together.
            processOneSample (engine, 0.0f, i % 2 == 0 ? quiet : -quiet);
            ASSERT_EQ (engine.isOpen (1), link == 1.0f && engine.isOpen (0)) << "sample " << i << ", link " << link;
        }
        EXPECT_FALSE (engine.isOpen (0));
    }
}

TEST (GateEngine, DefaultSettingsPassAudioThroughBitExactly)
{
    GateEngine engine;
    engine.setParameters (GateSettings {});
    engine.prepare (testRate);

    auto signal = noise (8192, 1);
    // The silent stretch puts the left channel well below the threshold, where the default range
    // of 0 still has to leave the audio alone.
    std::fill (signal.left.begin() + 2000, signal.left.begin() + 6000, 0.0f);
    const auto input = signal;
    process (engine, signal);

    EXPECT_EQ (audio (signal), audio (input));
    EXPECT_EQ (engine.getCurrentReductionDb(), 0.0f);
}

TEST (GateEngine, RatioGlidedBackToOneReducesNothing)
{
    // A one-pole glide in single precision stalls short of 1 unless it keeps moving.
    for (const double rate : { 48000.0, 192000.0 })
    {
        auto settings = expanding();
        auto engine = preparedEngine (settings, rate);
        const float quiet = gainOf (-60.0f);
        const auto samples = static_cast<std::size_t> (rate);

        auto closed = squares (samples, quiet, quiet);
        process (engine, closed);
        ASSERT_GT (engine.getCurrentReductionDb(), 40.0f);

        // One float step above 1 is still 15 * 1.2e-7, about 1.8e-6 dB, at this level, which is
        // above PlainGate's 1e-6 snap to 0. The ratio therefore has to land on 1 itself for the
        // exact comparison to hold.
        settings.ratio = 1.0f;
        engine.setParameters (settings);
        auto gliding = squares (samples, quiet, quiet);
        process (engine, gliding);

        auto after = squares (4096, quiet, quiet);
        process (engine, after);
        EXPECT_EQ (audio (after), audio (squares (4096, quiet, quiet))) << rate << " Hz";
        EXPECT_EQ (engine.getCurrentReductionDb(), 0.0f) << rate << " Hz";
    }
}

TEST (GateEngine, ClampsSettingsAndReplacesNonFiniteOnesByTheirDefaults)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const GateSettings defaults { -45.0f, 3.0f, 4.0f, 0.0f, 5.0f, 60.0f, 150.0f, 0.0f, 1.0f };
    struct Case { float given; GateSettings expected; };
    const Case cases[] = {
        { nan, defaults },
        { -inf, defaults },
        { -1e9f, { -90.0f, 0.0f, 1.0f, 0.0f, 0.05f, 0.0f, 5.0f, 0.0f, 0.0f } },
        { 1e9f, { 0.0f, 24.0f, 20.0f, 80.0f, 200.0f, 2000.0f, 2000.0f, 2000.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        GateEngine engine;
        // One value goes into all nine fields, so the expected rows for -1e9 and 1e9 read as the
        // lower and upper limits, while NaN and -infinity give the defaults.
        engine.setParameters ({ c.given, c.given, c.given, c.given, c.given, c.given, c.given, c.given, c.given });
        EXPECT_EQ (fields (engine.getSettings()), fields (c.expected)) << c.given;
    }
}

TEST (GateEngine, UsesTheHostRateOnlyWhenItIsUsable)
{
    const std::pair<double, double> cases[] = {
        { 8000.0, 8000.0 }, { 96000.0, 96000.0 }, { 768000.0, 768000.0 },
        { 1000.0, 44100.0 }, { 1.0e6, 44100.0 },
        { std::numeric_limits<double>::quiet_NaN(), 44100.0 }, { -std::numeric_limits<double>::infinity(), 44100.0 },
    };
    for (const auto& [host, expected] : cases)
    {
        GateEngine engine;
        // Finite rates outside the accepted span fall back just as NaN does: 1 kHz and 1 MHz both
        // give 44.1 kHz.
        engine.prepare (host);
        EXPECT_EQ (engine.getSampleRate(), expected) << host;
    }
}

TEST (GateEngine, KeyChannelsDriveTheDetectors)
{
    const float main = gainOf (-55.0f);
    // As long as the signal, because one key sample is read for each audio sample, and it has to
    // outlive the keys that refer to it.
    std::vector<float> loudKey (oneSecond, 0.1f);
    const float* monoSidechain[] = { loudKey.data() };

    struct Case { const char* what; SidechainKey key; float expectedDb; };
    const Case cases[] = {
        { "a mono key opens both channels", selectSidechainKey (1.0f, 2, 1, monoSidechain, 1), 0.0f },
        { "no key: the input is detected", selectSidechainKey (0.0f, 2, 1, monoSidechain, 1), -30.0f },
        { "sidechain disabled", selectSidechainKey (1.0f, 2, 0, monoSidechain, 1), -30.0f },
    };

    for (const auto& c : cases)
    {
        auto settings = expanding();
        // Unlinked, so a key that reached just one channel would leave the other at -30 dB and
        // fail the first case.
        settings.link = 0.0f;
        auto engine = preparedEngine (settings);
        auto signal = squares (oneSecond, main, main);
        process (engine, signal, 2, c.key.pointers());

        for (const auto* channel : { &signal.left, &signal.right })
            EXPECT_NEAR (decibels (std::fabs (channel->back()) / main), c.expectedDb, 0.01f) << c.what;
    }
}

TEST (GateEngine, HostileKeySamplesLeaveTheOutputFiniteAndTheGateWorking)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    auto settings = expanding();
    settings.detectorHighPassHz = 100.0f;
    auto engine = preparedEngine (settings);

    // A huge key sample held, then the opposite one: the high-pass jump that overflows unclamped.
    StereoSignal key (4096, -1.8e38f, -1.8e38f);
    // The step from -1.8e38 to 1.8e38 is 3.6e38, beyond the float maximum of about 3.4e38, though
    // both samples are finite.
    std::fill (key.left.begin() + 2048, key.left.end(), 1.8e38f);
    std::fill (key.right.begin() + 2048, key.right.end(), 1.8e38f);
    for (auto* channel : { &key.left, &key.right })
        std::copy_n (std::array { nan, inf, -inf }.begin(), 3, channel->begin() + 3000);
    const std::array<const float*, 2> keyPointers { key.left.data(), key.right.data() };
    auto signal = noise (4096, 2);
    process (engine, signal, 2, keyPointers.data());

    for (const auto* channel : { &signal.left, &signal.right })
        for (const float y : *channel)
            ASSERT_TRUE (std::isfinite (y));

    // Nothing latched: quiet audio closes the gate onto the curve as in a fresh engine, loud audio opens it.
    auto fresh = preparedEngine (settings);
    auto quiet = squares (oneSecond, gainOf (-55.0f), gainOf (-55.0f));
    auto quietCopy = quiet;
    process (engine, quiet);
    process (fresh, quietCopy);
    EXPECT_GT (engine.getCurrentReductionDb(), 25.0f);
    // Compared with a fresh engine instead of the curve's 30 dB, since the 100 Hz high-pass
    // slightly lowers the detected level.
    EXPECT_NEAR (engine.getCurrentReductionDb(), fresh.getCurrentReductionDb(), 0.01f);
    auto loud = noise (4800, 3, 0.5f);
    process (engine, loud);
    EXPECT_TRUE (engine.isOpen (0));
}

TEST (GateEngine, IgnoresCallsItCannotProcess)
{
    auto engine = preparedEngine (expanding());
    StereoSignal signal (64, 0.5f, 0.5f);
    auto pointers = signal.pointers();
    // The first pointer is valid, so the call must be refused before channel 0 is written, not
    // when the null is reached.
    float* withNull[] = { pointers[0], nullptr };

    engine.process (nullptr, 2, 64, nullptr);
    engine.process (pointers.data(), 0, 64, nullptr);
    engine.process (pointers.data(), 3, 64, nullptr);
    engine.process (pointers.data(), 2, 0, nullptr);
    engine.process (pointers.data(), 2, -5, nullptr);
    engine.process (withNull, 2, 64, nullptr);

    EXPECT_EQ (audio (signal), audio (StereoSignal (64, 0.5f, 0.5f)));
    EXPECT_EQ (engine.getCurrentReductionDb(), 0.0f);
    // A 0.5 input would open the gate, so a closed gate shows that the refused calls left the
    // state alone as well as the audio.
    EXPECT_FALSE (engine.isOpen (0));
}

TEST (GateEngine, MatchesTheSampleBySampleFormulasBitForBitInAnyBlocking)
{
    const GateSettings first { -30.0f, 6.0f, 3.0f, 60.0f, 1.0f, 10.0f, 40.0f, 150.0f, 0.5f };
    const GateSettings second { -50.0f, 0.0f, 8.0f, 24.0f, 30.0f, 0.0f, 5.0f, 0.0f, 1.0f };
    const auto keySignal = noise (12000, 7, 0.3f);
    // The null right entry mixes both sources in one run: left is detected from the key and right
    // from its own input.
    const std::array<const float*, 2> key { keySignal.left.data(), nullptr };
    // Used in turn. The first five blocks cover 5494 samples, so the block that starts there is
    // the first to begin past 3000 and the first to get the second settings.
    const int blockSizes[] = { 1000, 1, 64, 333, 4096 };

    for (const int numChannels : { 1, 2 })
    {
        for (const bool keyed : { false, true })
        {
            auto engine = preparedEngine (first);
            PlainGate plain (first, testRate);
            auto signal = noise (12000, 8, 0.2f);
            // A swell, quiet stretches where levels and reductions repeat, and hostile samples.
            for (std::size_t i = 0; i < signal.size(); ++i)
                signal.right[i] *= std::fabs (std::sin (static_cast<float> (i) * 0.001f));
            std::fill (signal.left.begin() + 2000, signal.left.begin() + 4400, 0.0f);
            std::fill (signal.right.begin() + 6000, signal.right.begin() + 9000, 1e-4f);
            // Both gates must turn this into 0: a NaN left in the output would make the vectors
            // unequal even if the two agreed. The 2.0e9 sample below exercises the clamp.
            signal.left[77] = std::numeric_limits<float>::quiet_NaN();
            signal.right[1500] = 2.0e9f;
            auto expected = signal;

            std::size_t start = 0;
            for (std::size_t block = 0; start < signal.size(); ++block)
            {
                // New settings after the first blocks: the smoothers glide, then land.
                const auto& settings = start < 3000 ? first : second;
                engine.setParameters (settings);
                plain.settings = settings;

                const auto length = std::min (static_cast<std::size_t> (blockSizes[block % 5]), signal.size() - start);
                float* actualChunk[] = { signal.left.data() + start, signal.right.data() + start };
                // With one channel the count leaves the right pointer unused, and the comparison
                // at the end also checks that the engine did not write there.
                float* expectedChunk[] = { expected.left.data() + start, expected.right.data() + start };
                const std::array<const float*, 2> keyChunk { key[0] + start, nullptr };
                engine.process (actualChunk, numChannels, static_cast<int> (length), keyed ? keyChunk.data() : nullptr);
                plain.process (expectedChunk, numChannels, static_cast<int> (length), keyed ? keyChunk.data() : nullptr);
                start += length;
            }

            EXPECT_EQ (audio (signal), audio (expected)) << numChannels << " channels, key " << keyed;
            EXPECT_EQ (engine.getCurrentReductionDb(), plain.lastReductionDb);
        }
    }
}
