/*
 * Drives EQEngine with sines, swells, silence, DC and corrupt samples, and compares what comes out
 * with filters designed independently through designBiquad. Audio is rendered in place in blocks
 * by a shared helper. Steady levels are then read back by fitting a sine after a settling stretch,
 * while expected levels come from evaluating the designed sections on the unit circle. Where the
 * exact path matters, tests feed the engine sample by sample or run a second engine or a
 * hand-written cascade beside it and demand equal bits. Order of calls matters throughout:
 * settings given before prepare are the starting state, while settings given after it make the
 * engine glide.
 */
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/EnvelopeFollower.h"
#include "plugins/eq/EQEngine.h"
#include "tests/support/SineFit.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double rate48k = 48000.0;

// Overwrites audio with the engine's output, so callers that need the input later must copy it
// first. The last block is simply shorter when the length is not a multiple of blockSize. A key
// must be at least as long as the audio, because its pointers advance by the same start offset;
// without one the engine gets a null key array rather than an array of null channels.
void run (EQEngine& engine, StereoSignal& audio, const StereoSignal* key = nullptr, std::size_t blockSize = 512)
{
    for (std::size_t start = 0; start < audio.left.size(); start += blockSize)
    {
        const auto n = std::min (blockSize, audio.left.size() - start);
        float* channels[] = { audio.left.data() + start, audio.right.data() + start };
        const float* keyChannels[] = { nullptr, nullptr };
        if (key != nullptr)
        {
            keyChannels[0] = key->left.data() + start;
            keyChannels[1] = key->right.data() + start;
        }
        engine.process (channels, 2, n, key != nullptr ? keyChannels : nullptr);
    }
}

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Steady gain of a sine through the engine, after its transients have died away.
double measuredGainDb (EQEngine& engine, double frequency, double rate)
{
    const double amplitude = 0.25;
    // A quarter of a second has to cover filter start-up, parameter glides and solo fades, since
    // some callers change settings or request solo just before measuring.
    const auto settle = samplesFor (0.25, rate);
    // The fit needs several whole cycles, so low tones get a longer window: 20 Hz at 48 kHz takes
    // 4 * 48000 / 20 = 9600 samples instead of the 2400 that 0.05 s gives. The floor of 0.05 s
    // takes over above 80 Hz.
    const auto measure = std::max (samplesFor (0.05, rate), static_cast<std::size_t> (4.0 * rate / frequency));
    auto audio = sine (frequency, amplitude, rate, settle + measure);
    run (engine, audio);
    return toDb (fittedAmplitude (audio.left.data(), settle, audio.left.size(), frequency, rate) / amplitude);
}

// Puts z^-1 = e^(-jw) into the transfer function of each section and adds the magnitudes in dB,
// which is the response of the sections in series. The leading denominator coefficient is taken as
// 1, and an empty list gives 0 dB, which the gain-only cases rely on.
double responseDb (const std::vector<BiquadCoefficients>& sections, double frequency, double rate)
{
    const auto z1 = std::polar (1.0, -twoPi * frequency / rate);
    const auto z2 = z1 * z1;
    double db = 0.0;
    for (const auto& c : sections)
    {
        const auto h = (static_cast<double> (c.b0) + static_cast<double> (c.b1) * z1 + static_cast<double> (c.b2) * z2)
                     / (1.0 + static_cast<double> (c.a1) * z1 + static_cast<double> (c.a2) * z2);
        db += toDb (std::abs (h));
    }
    return db;
}

// Settings go in before prepare, so the engine starts out on them. Tests about gliding do it the
// other way round, or call setParameters again afterwards.
EQEngine preparedEngine (const EQSettings& settings, double rate)
{
    EQEngine engine;
    engine.setParameters (settings);
    engine.prepare (rate, 2);
    return engine;
}

constexpr float nanValue = std::numeric_limits<float>::quiet_NaN();

using Designs = std::function<std::vector<BiquadCoefficients> (double rate)>;

// Ties a change to the default settings to the sections it should amount to. The designs are a
// function of the rate because the same setting gives different coefficients at each one; outputDb
// is added on top of their response.
struct ResponseCase
{
    std::string name;
    std::function<void (EQSettings&)> configure;
    Designs designs;
    double outputDb;
    std::vector<double> rates;
};

// The argument order is frequency, Q, gain, whereas EQBell is filled as frequency, gain, Q. The
// same bell is therefore { 300, -6, 1.5 } in the settings and (300, 1.5, -6) here.
BiquadCoefficients bell (float f, float q, float g, double rate) { return designBiquad (BiquadType::bell, f, q, g, rate); }
// The gain argument has no part in a pass filter, so it is passed as zero. The pass and shelf
// helpers share a fixed Q of 0.707.
BiquadCoefficients highPass (float f, double rate) { return designBiquad (BiquadType::highPass, f, 0.707f, 0.0f, rate); }
BiquadCoefficients lowPass (float f, double rate) { return designBiquad (BiquadType::lowPass, f, 0.707f, 0.0f, rate); }
BiquadCoefficients lowShelf (float f, float g, double rate) { return designBiquad (BiquadType::lowShelf, f, 0.707f, g, rate); }
BiquadCoefficients highShelf (float f, float g, double rate) { return designBiquad (BiquadType::highShelf, f, 0.707f, g, rate); }

// A moderate setting of every section, switched on one at a time or all together.
void highPassAt80 (EQSettings& s) { s.highPassOn = true; s.highPassHz = 80.0f; }
// Only the gain is set, so the corner stays at its default. The expected designs count on that
// default being 120 Hz, and on 10 kHz for the high shelf below.
void lowShelfBoost (EQSettings& s) { s.lowShelfGainDb = 6.0f; }
void bell1Cut (EQSettings& s) { s.bells[0] = { 300.0f, -6.0f, 1.5f }; }
void bell2Boost (EQSettings& s) { s.bells[1] = { 1500.0f, 4.5f, 0.7f }; }
void bell3Boost (EQSettings& s) { s.bells[2] = { 5000.0f, 9.0f, 3.0f }; }
void highShelfCut (EQSettings& s) { s.highShelfGainDb = -4.0f; }
void lowPassAt8k (EQSettings& s) { s.lowPassOn = true; s.lowPassHz = 8000.0f; }

// Listed in the order of the engine's stages, so index 0 is the high-pass and index 3 is bell 2.
// The sum in responseDb does not depend on that order, but the values must be kept in step with
// the setters above by hand.
std::vector<BiquadCoefficients> fullDesign (double r)
{
    return { highPass (80.0f, r), lowShelf (120.0f, 6.0f, r), bell (300.0f, 1.5f, -6.0f, r), bell (1500.0f, 0.7f, 4.5f, r),
             bell (5000.0f, 3.0f, 9.0f, r), highShelf (10000.0f, -4.0f, r), lowPass (8000.0f, r) };
}

// The setters touch separate fields, so applying them one after another to the same struct
// switches all seven sections on together.
EQSettings fullSetting()
{
    EQSettings s;
    for (auto* configure : { highPassAt80, lowShelfBoost, bell1Cut, bell2Boost, bell3Boost, highShelfCut, lowPassAt8k })
        configure (s);
    s.outputDb = 3.0f;
    return s;
}
} // namespace

TEST (EQEngine, SteadySineGainMatchesTheAnalyticResponseOfEverySectionAndOfTheFullSetting)
{
    const std::vector<double> mainRates { 44100.0, 48000.0, 96000.0 };
    // The first eight cases check ordinary settings. The rest hand in values outside the range,
    // and their designs hold what the engine should use instead: a bell at 18 kHz with a 32 kHz
    // rate acts at 0.45 * 32000 = 14400 Hz, a 1 Hz high-pass acts at 10 Hz, and +30 dB of output
    // acts as +24 dB. A NaN gain, of a bell or of the output, acts as -36 dB.
    const ResponseCase cases[] = {
        { "high-pass", highPassAt80, [] (double r) { return std::vector { highPass (80.0f, r) }; }, 0.0, mainRates },
        { "low shelf", lowShelfBoost, [] (double r) { return std::vector { lowShelf (120.0f, 6.0f, r) }; }, 0.0, mainRates },
        { "bell 1", bell1Cut, [] (double r) { return std::vector { bell (300.0f, 1.5f, -6.0f, r) }; }, 0.0, mainRates },
        { "bell 2", bell2Boost, [] (double r) { return std::vector { bell (1500.0f, 0.7f, 4.5f, r) }; }, 0.0, mainRates },
        { "bell 3", bell3Boost, [] (double r) { return std::vector { bell (5000.0f, 3.0f, 9.0f, r) }; }, 0.0, mainRates },
        { "high shelf", highShelfCut, [] (double r) { return std::vector { highShelf (10000.0f, -4.0f, r) }; }, 0.0, mainRates },
        { "low-pass", lowPassAt8k, [] (double r) { return std::vector { lowPass (8000.0f, r) }; }, 0.0, mainRates },
        { "all seven and +3 dB out", [] (EQSettings& s) { s = fullSetting(); }, fullDesign, 3.0, mainRates },

        { "bell above 0.45 fs", [] (EQSettings& s) { s.bells[2] = { 18000.0f, 6.0f, 2.0f }; },
          [] (double r) { return std::vector { bell (14400.0f, 2.0f, 6.0f, r) }; }, 0.0, { 32000.0 } },
        { "high-pass at 1 Hz", [] (EQSettings& s) { s.highPassOn = true; s.highPassHz = 1.0f; },
          [] (double r) { return std::vector { highPass (10.0f, r) }; }, 0.0, { 48000.0 } },
        { "NaN bell gain", [] (EQSettings& s) { s.bells[1].gainDb = nanValue; },
          [] (double r) { return std::vector { bell (1500.0f, 1.0f, -36.0f, r) }; }, 0.0, { 48000.0 } },
        { "output above +24 dB", [] (EQSettings& s) { s.outputDb = 30.0f; }, [] (double) { return std::vector<BiquadCoefficients> {}; }, 24.0, { 48000.0 } },
        { "NaN output", [] (EQSettings& s) { s.outputDb = nanValue; }, [] (double) { return std::vector<BiquadCoefficients> {}; }, -36.0, { 48000.0 } },
    };

    const double frequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 19000 };

    for (const auto& c : cases)
        for (const double rate : c.rates)
        {
            EQSettings settings;
            c.configure (settings);
            const auto designs = c.designs (rate);

            for (const double f : frequencies)
            {
                // Tones close to or above half the rate are left out. At 32 kHz the limit is 14400
                // Hz, so 15 and 19 kHz are skipped; at 44.1 kHz it is 19845 Hz and the whole list
                // is measured.
                if (f >= 0.45 * rate)
                    continue;

                // As after activation: prepared with the stored settings, gliding to the new ones.
                EQEngine engine;
                // A fresh engine for each tone keeps one measurement's filter history out of the
                // next. Because the settings arrive after prepare, the glide is part of what is
                // tested and has to finish within the settling time of measuredGainDb.
                engine.prepare (rate, 2);
                engine.setParameters (settings);
                EXPECT_NEAR (measuredGainDb (engine, f, rate), responseDb (designs, f, rate) + c.outputDb, 0.05)
                    << c.name << " at " << f << " Hz, " << rate << " Hz";
            }
        }
}

TEST (EQEngine, DefaultSettingsPassAudioThroughWithinRounding)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        EQEngine engine;
        engine.prepare (rate, 2);

        StereoSignal audio (samplesFor (0.1, rate));
        for (std::size_t i = 0; i < audio.left.size(); ++i)
        {
            const double t = static_cast<double> (i) / rate;
            // The channels carry different tones, so swapped or mixed channels would fail as well
            // as a wrong gain.
            audio.left[i] = static_cast<float> (0.5 * std::sin (twoPi * 97.0 * t) + 0.3 * std::sin (twoPi * 6100.0 * t));
            audio.right[i] = static_cast<float> (0.7 * std::sin (twoPi * 440.0 * t));
        }
        const auto input = audio;
        run (engine, audio);

        // A float direct-form-I shelf at 0 dB is flat only to its rounding, which its poles near
        // z = 1 amplify: about -86 dBFS at 48 kHz and -78 dBFS at 96 kHz.
        for (std::size_t i = 0; i < audio.left.size(); ++i)
        {
            // The bound of 2e-4 is about -74 dBFS, 4 dB above the larger rounding figure given for
            // 96 kHz.
            ASSERT_NEAR (audio.left[i], input.left[i], 2e-4f) << rate << " Hz, sample " << i;
            ASSERT_NEAR (audio.right[i], input.right[i], 2e-4f) << rate << " Hz, sample " << i;
        }
    }
}

namespace
{
// A stage glides every sample and takes its target once a step moves nothing or would leave the
// stable region.
void glideAndLand (FilterStage& stage)
{
    // The whole coefficient set is kept so that a step which changes none of the five values can
    // be recognised. Near the target a step can be smaller than half a unit in the last place, and
    // the sum then rounds back to the old value for good.
    const auto before = stage.coefs;
    stage.advanceGlide();
    // Coefficients are stored as b0, b1, b2, a1, a2, so the feedback pair sits at indices 3 and 4.
    const double a1 = stage.coefs[3], a2 = stage.coefs[4];
    // This is the stability triangle of a second-order section: both poles lie inside the unit
    // circle exactly when it holds. With a2 = 0.9905, a1 = -1.990 passes because 1.990 < 1.9905,
    // while a1 = -1.991 fails. A NaN in either value makes a comparison false and so counts as
    // unstable.
    const bool stable = std::fabs (a2) < 1.0 && std::fabs (a1) < 1.0 + a2;
    if (stage.coefs == before || ! stable)
        stage.snapToTarget();
}
} // namespace

// The cascade skips glide steps once a stage sits on its target; the output must stay exactly
// what gliding every stage on every sample gives.
TEST (EQEngine, OutputIsBitIdenticalToGlidingEveryStageOnEverySample)
{
    EQEngine engine;
    engine.prepare (rate48k, 2);

    // The stages are copied after prepare, so the reference begins with the engine's own
    // coefficients, targets and filter memory and from there on runs by itself.
    std::array<FilterStage, 7> reference {};
    for (std::size_t i = 0; i < 7; ++i)
        reference[i] = engine.getStage (i);
    // One glide coefficient serves all stages and the output gain. The gain starts at 1 because
    // the default output level is 0 dB.
    const float glide = reference[0].glide;
    float gain = 1.0f;

    auto audio = sine (220.0, 0.5, rate48k, samplesFor (0.6, rate48k));
    // Taking every seventh sample of the 220 Hz tone, wrapped at the end, gives the right channel
    // a quieter 1540 Hz tone, so the per-channel filter memories hold different values.
    for (std::size_t i = 0; i < audio.right.size(); ++i)
        audio.right[i] = 0.3f * audio.left[(i * 7) % audio.left.size()];
    auto expected = audio;

    // The five sizes repeat every 917 samples and mix single-sample, odd and power-of-two blocks.
    // Results must not depend on how the audio is divided.
    const std::size_t blockSizes[] = { 1, 7, 64, 333, 512 };
    std::size_t start = 0;
    for (int block = 0; start < audio.left.size(); ++block)
    {
        // Block 3 starts at sample 1 + 7 + 64 = 72 and block 40 at 8 * 917 = 7336. The engine thus
        // gets about 0.15 s with all sections on before it has to glide back to the defaults.
        if (block == 3 || block == 40)
        {
            auto s = block == 3 ? fullSetting() : EQSettings {};
            s.outputDb = block == 3 ? -6.0f : 2.0f;
            engine.setParameters (s);
            // Just the targets are taken over. Copying the coefficients too would hand the
            // engine's own glide to the reference and leave nothing to compare.
            for (std::size_t i = 0; i < 7; ++i)
                reference[i].target = engine.getStage (i).target;
        }
        // Worked out in single precision from the same decibel values given to setParameters,
        // because a target differing in its last bit would break the exact comparison.
        const float targetGain = std::pow (10.0f, (block >= 40 ? 2.0f : block >= 3 ? -6.0f : 0.0f) / 20.0f);

        const auto n = std::min (blockSizes[static_cast<std::size_t> (block) % 5], audio.left.size() - start);
        for (std::size_t t = start; t < start + n; ++t)
        {
            // All stages take their step before either channel is filtered, so both samples of a
            // frame pass through the same coefficients and the same gain.
            for (auto& stage : reference)
                glideAndLand (stage);
            // The form of this expression matters: a rearranged version equal on paper can round
            // differently in float and fail the bitwise check.
            gain = gain + (targetGain - gain) * glide;
            for (std::size_t k = 0; k < 2; ++k)
            {
                auto& x = k == 0 ? expected.left[t] : expected.right[t];
                float y = x;
                for (auto& stage : reference)
                    y = stage.processSample (y, k);
                x = y * gain;
            }
        }

        float* channels[] = { audio.left.data() + start, audio.right.data() + start };
        engine.process (channels, 2, n, nullptr);
        start += n;
    }

    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        ASSERT_EQ (audio.left[i], expected.left[i]) << "sample " << i;
        ASSERT_EQ (audio.right[i], expected.right[i]) << "sample " << i;
    }
}

namespace
{
constexpr float bandHz = 1500.0f;
constexpr float thresholdDb = -30.0f;

// The static gain of the bell is 0 dB, so whatever the band does to a tone at its centre comes
// from the dynamics. The last two values are an attack of 5 ms and a release of 100 ms.
EQSettings dynamicBell2 (float ratio, float rangeDb, bool enabled = true)
{
    EQSettings s;
    s.bells[1] = { bandHz, 0.0f, 1.0f };
    s.dynamics[1] = { enabled, thresholdDb, ratio, rangeDb, 5.0f, 100.0f };
    return s;
}

double amplitudeAt (float dbfs)
{
    return std::pow (10.0, dbfs / 20.0);
}

// Laid out in the order of FilterStage's coefficient array, so it can be compared directly with a
// stage's target.
std::array<float, 5> staticBell2Design()
{
    const auto c = bell (bandHz, 1.0f, 0.0f, rate48k);
    return { c.b0, c.b1, c.b2, c.a1, c.a2 };
}
} // namespace

TEST (EQEngine, DynamicBandCutsBySettledReductionAndOnlyWhenActive)
{
    struct Case
    {
        std::string name;
        EQSettings settings;
        float expectedReductionDb;
    };
    // At ratio 2, a level 10 dB over asks for about 10 * (1 - 1/2) = 5 dB, which the range cuts to
    // 3. Staying against that limit makes the expected value independent of how far the envelope
    // sits below the peak.
    const Case cases[] = {
        { "ratio 2, range 3, 10 dB over: range-limited", dynamicBell2 (2.0f, 3.0f), 3.0f },
        { "ratio 1", dynamicBell2 (1.0f, 3.0f), 0.0f },
        { "range 0", dynamicBell2 (2.0f, 0.0f), 0.0f },
        { "switched off", dynamicBell2 (2.0f, 3.0f, false), 0.0f },
    };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (c.settings, rate48k);
        const double amplitude = amplitudeAt (thresholdDb + 10.0f);
        const auto settle = samplesFor (0.4, rate48k);
        auto audio = sine (bandHz, amplitude, rate48k, settle + samplesFor (0.05, rate48k));
        run (engine, audio);

        // The stored reduction follows the computed one only in steps above 0.02 dB.
        EXPECT_NEAR (engine.getReductionsDb()[1], c.expectedReductionDb, 0.02f) << c.name;
        // The measured cut is held against the stored reduction rather than the ideal one, so the
        // hysteresis does not count as an error here. The two agree directly because the tone sits
        // at the centre of the bell.
        EXPECT_NEAR (toDb (fittedAmplitude (audio.left.data(), settle, audio.left.size(), bandHz, rate48k) / amplitude), -engine.getReductionsDb()[1], 0.05) << c.name;
    }
}

TEST (EQEngine, DynamicReductionFollowsThePeakEnvelopeOfTheDetectedBand)
{
    // Eight dB over at ratio 4 asks for at most 6 dB, far from the 18 dB range, so the result
    // depends on the envelope and not on the limit.
    const double amplitude = amplitudeAt (thresholdDb + 8.0f);
    auto engine = preparedEngine (dynamicBell2 (4.0f, 18.0f), rate48k);
    auto audio = sine (bandHz, amplitude, rate48k, samplesFor (0.5, rate48k));

    // The detector passes its centre at 0 dB, so its output is the sine itself; the envelope of
    // its rectified peaks rides below the peak and sets what the reduction settles on.
    const float attack = EnvelopeFollower::coefficient (5.0f, rate48k);
    const float release = EnvelopeFollower::coefficient (100.0f, rate48k);
    float envelope = 0.0f;
    double lowest = 1e9, highest = -1e9;
    // Has to come before the render, which overwrites the samples this loop reads.
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        envelope = EnvelopeFollower::advance (envelope, std::fabs (audio.left[i]), attack, release);
        // The first 0.3 s are ignored so that the bracket covers just the ripple of the settled
        // envelope and not its rise from zero.
        if (i > samplesFor (0.3, rate48k))
        {
            // The factor is 1 - 1/ratio, which is 0.75 at ratio 4.
            const double reduction = (toDb (envelope) - thresholdDb) * 0.75;
            lowest = std::min (lowest, reduction);
            highest = std::max (highest, reduction);
        }
    }

    run (engine, audio);
    const float reduction = engine.getReductionsDb()[1];
    // The engine's last update can fall anywhere in the ripple, so the result is checked against a
    // bracket. The margin of 0.03 dB leaves room for the 0.02 dB steps in which the stored value
    // follows.
    EXPECT_GE (reduction, lowest - 0.03) << "envelope range " << lowest << " .. " << highest;
    EXPECT_LE (reduction, highest + 0.03) << "envelope range " << lowest << " .. " << highest;
}

TEST (EQEngine, ReductionMovesOnlyEverySixteenSamplesInStepsAboveTheHysteresisAndReleasesToTheStaticBell)
{
    auto engine = preparedEngine (dynamicBell2 (4.0f, 18.0f), rate48k);
    const auto toneLength = samplesFor (0.3, rate48k);
    // The tone has unit amplitude and is shaped below: it climbs to 0.2, about -14 dBFS or 16 dB
    // over the threshold, which asks for up to 12 dB. The second of silence is ten times the
    // release setting, enough for the reduction to return to zero.
    auto audio = sine (bandHz, 1.0, rate48k, toneLength + samplesFor (1.0, rate48k));
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        // A slow swell, then silence.
        const auto level = i < toneLength ? static_cast<float> (i) / static_cast<float> (toneLength) * 0.2f : 0.0f;
        audio.left[i] *= level;
        audio.right[i] *= level;
    }

    float previous = 0.0f;
    int changes = 0;
    bool sawReduction = false;
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        // Blocks of one sample let the reduction be read after each sample, which is the way to
        // see exactly when it moves.
        float* channels[] = { audio.left.data() + i, audio.right.data() + i };
        engine.process (channels, 2, 1, nullptr);

        const float now = engine.getReductionsDb()[1];
        if (now != previous)
        {
            ++changes;
            // The update falls on the first sample of each group of sixteen, and that count runs
            // on across process calls. If it restarted with each block, these one-sample blocks
            // would update on every sample.
            EXPECT_EQ (i % 16, 0u) << "sample " << i;
            // A return to zero is exempt from the minimum step. Otherwise a remainder of, say,
            // 0.015 dB could stay on the band for good.
            EXPECT_TRUE (std::fabs (now - previous) > 0.02f || now == 0.0f) << previous << " -> " << now;
        }
        sawReduction = sawReduction || now > 1.0f;
        previous = now;
    }

    EXPECT_TRUE (sawReduction);
    EXPECT_GT (changes, 10);
    EXPECT_EQ (engine.getReductionsDb()[1], 0.0f);
    // Exact equality is asked of the target, so no trace of the reduction may remain in the design
    // once the band has released.
    EXPECT_EQ (engine.getStage (3).target, staticBell2Design());
}

TEST (EQEngine, SidechainKeysTheDynamicBandsInsteadOfTheInput)
{
    const auto settle = samplesFor (0.4, rate48k);
    const auto n = settle + samplesFor (0.05, rate48k);

    struct Case
    {
        std::string name;
        double mainAmplitude;
        double keyAmplitude;
        float expectedReductionDb;
    };
    // Both cases would give the opposite result if the band listened to its input. At -40 dBFS the
    // first input is below the threshold and would cause no cut, while the second at -10 dBFS
    // would cause the full 3 dB.
    const Case cases[] = {
        { "quiet input, loud key", amplitudeAt (thresholdDb - 10.0f), amplitudeAt (thresholdDb + 10.0f), 3.0f },
        { "loud input, silent key", amplitudeAt (thresholdDb + 20.0f), 0.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (dynamicBell2 (2.0f, 3.0f), rate48k);
        auto audio = sine (bandHz, c.mainAmplitude, rate48k, n);
        auto key = sine (bandHz, c.keyAmplitude, rate48k, n);
        key.right = key.left;
        run (engine, audio, &key);

        EXPECT_NEAR (engine.getReductionsDb()[1], c.expectedReductionDb, 0.02f) << c.name;
        // The cut is measured on the main signal, which shows that the key steers the gain without
        // being mixed into the output.
        EXPECT_NEAR (toDb (fittedAmplitude (audio.left.data(), settle, audio.left.size(), bandHz, rate48k) / c.mainAmplitude), -engine.getReductionsDb()[1], 0.05) << c.name;
    }
}

namespace
{
// Bell 2 boosted by 12 dB: at its centre the full EQ gives 4x, the bell-2 solo band-pass 1x, both
// in phase, so the output over the input reads the crossfade weight directly.
EQSettings soloSetting()
{
    EQSettings s;
    s.bells[1] = { bandHz, 12.0f, 1.0f };
    return s;
}

// Solves output / input = full * (1 - w) + w for the solo weight w. With full = 3.981, a quotient
// of 3.981 gives 0, a quotient of 1 gives 1, and 2.49 gives one half. The input must not be near
// zero, or rounding dominates the quotient.
double soloWeightFromOutput (float output, float input)
{
    const double full = std::pow (10.0, 12.0 / 20.0);
    return (full - static_cast<double> (output) / static_cast<double> (input)) / (full - 1.0);
}

// Plays silence so that fades and filter memories can run down; the rendered audio is thrown away.
void settle (EQEngine& engine, double seconds)
{
    auto silence = sine (bandHz, 0.0, rate48k, samplesFor (seconds, rate48k));
    run (engine, silence);
}
} // namespace

TEST (EQEngine, SoloCrossfadesWithAFiveMillisecondTimeConstantAndEndsOnceTheFullEqIsBack)
{
    auto engine = preparedEngine (soloSetting(), rate48k);
    // Gets the same audio as the engine under test but is not asked for solo, so its filter
    // history stays comparable to the last bit.
    auto reference = preparedEngine (soloSetting(), rate48k);
    const auto n = samplesFor (0.2, rate48k);

    // Request 3 solos bell 2 and 0 asks for the full EQ again. The second pass carries on with the
    // state of the first, and 0.2 s is 40 time constants, so it begins with the solo fully faded
    // in.
    for (const int request : { 3, 0 })
    {
        auto audio = sine (bandHz, 0.5, rate48k, n);
        auto full = audio;
        const auto input = audio;

        engine.requestSolo (request, false);
        // This must hold for request 0 too: solo stays active while it fades out and does not end
        // at the moment of the request.
        EXPECT_TRUE (engine.isSoloActive());
        run (engine, audio);
        run (reference, full);

        // Past the band-pass's own start-up, weight m samples in is 1 - exp(-(m + 1) / 5 ms).
        for (std::size_t m = samplesFor (0.004, rate48k); m < samplesFor (0.03, rate48k); ++m)
        {
            // Near the zero crossings the division in soloWeightFromOutput would blow up small
            // errors, so samples below half the peak are skipped.
            if (std::fabs (input.left[m]) < 0.25f)
                continue;
            // The weight takes its first step on the very first sample, hence m + 1. At 48 kHz 5
            // ms is 240 samples, so m = 239 gives 1 - 1/e, about 0.632.
            const double faded = 1.0 - std::exp (-static_cast<double> (m + 1) / (0.005 * rate48k));
            const double soloWeight = request == 3 ? faded : 1.0 - faded;
            ASSERT_NEAR (soloWeightFromOutput (audio.left[m], input.left[m]), soloWeight, 2e-3) << "request " << request << ", sample " << m;
        }

        if (request == 0)
        {
            // Reaching 0.99999 takes ln(100000), or about 11.5 time constants, which is near 58 ms
            // and well inside the 0.2 s rendered.
            EXPECT_FALSE (engine.isSoloActive()) << "weight 0 passes 0.99999 within 0.2 s";
            EXPECT_EQ (audio.left.back(), full.left.back()) << "after solo ends the output is the full EQ's, bit for bit";
        }
    }
}

TEST (EQEngine, SoloMovesBetweenBandsWithoutPassingThroughTheFullEq)
{
    auto engine = preparedEngine (soloSetting(), rate48k);
    engine.requestSolo (1, false);
    settle (engine, 0.3);
    // The first solo must have faded in fully, or the full EQ would still hold some weight at the
    // start of the move and the check on w[0] would mean nothing.
    ASSERT_GT (engine.getSoloWeights()[1], 0.9999f);

    engine.requestSolo (5, false);
    auto audio = sine (bandHz, 0.5, rate48k, samplesFor (0.05, rate48k));
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        float* channels[] = { audio.left.data() + i, audio.right.data() + i };
        engine.process (channels, 2, 1, nullptr);
        const auto& w = engine.getSoloWeights();
        // Index 0 is the weight of the full EQ and the other indices follow the request numbers.
        // Had the engine faded out to the full EQ before fading in again, this weight would rise
        // during the move.
        ASSERT_LT (w[0], 1e-6f) << "sample " << i;
        // The weight lost by one band goes to the other, so the level does not dip or bulge in
        // between.
        ASSERT_NEAR (w[1] + w[5], 1.0f, 1e-5f) << "sample " << i;
    }
    EXPECT_GT (engine.getSoloWeights()[5], 0.99f);
    EXPECT_TRUE (engine.isSoloActive());
}

TEST (EQEngine, OfflineRenderingForcesSoloOffAtOnceAndRealTimeFadesItBackIn)
{
    auto engine = preparedEngine (soloSetting(), rate48k);
    auto reference = preparedEngine (soloSetting(), rate48k);
    engine.requestSolo (3, false);
    settle (engine, 0.1);
    // The reference plays the same silence so that both engines enter the comparison with matching
    // histories.
    settle (reference, 0.1);

    auto audio = sine (bandHz, 0.5, rate48k, 2048);
    auto full = audio;
    // The same band is still requested; the second argument alone marks the rendering as offline.
    engine.requestSolo (3, true);
    run (engine, audio);
    run (reference, full);
    EXPECT_FALSE (engine.isSoloActive());
    // The buffers must match from the first sample, which rules out even a short fade.
    EXPECT_EQ (audio.left, full.left);

    engine.requestSolo (3, false);
    float* channels[] = { audio.left.data(), audio.right.data() };
    engine.process (channels, 2, 1, nullptr);
    EXPECT_TRUE (engine.isSoloActive());
    // After one sample the weight is 1 - exp(-1/240), about 0.0042. That shows the fade starting
    // from zero again and not resuming at the weight held before the offline stretch.
    EXPECT_NEAR (engine.getSoloWeights()[3], 1.0f - std::exp (-1.0f / 240.0f), 1e-6f);
}

TEST (EQEngine, NonFiniteAndHugeSamplesNeverReachTheOutputOrFreezeTheDynamicBands)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f };

    for (const double rate : { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
    {
        auto settings = fullSetting();
        // The tone of 0.1 is -20 dBFS, 20 dB over this threshold, so the 3 dB range is reached
        // with plenty to spare and the check of the reduction does not depend on the rate.
        for (std::size_t i = 0; i < 3; ++i)
            settings.dynamics[i] = { true, -40.0f, 2.0f, 3.0f, 1.0f, 50.0f };
        auto engine = preparedEngine (settings, rate);
        engine.requestSolo (3, false);

        auto audio = sine (bandHz, 0.1, rate, samplesFor (0.05, rate));
        auto key = audio;
        // The bad values are spread over both channels and the key with different offsets, so they
        // meet clean samples in the other signals. The highest index is 295, which fits the
        // shortest buffer of 400 samples at 8 kHz.
        for (std::size_t i = 0; i < 40; ++i)
        {
            audio.left[100 + 3 * i] = bad[i % 5];
            audio.right[101 + 3 * i] = bad[(i + 2) % 5];
            key.left[100 + 5 * i] = bad[(i + 1) % 5];
        }
        run (engine, audio, &key, 64);

        // The offline flag takes solo off, so the second buffer is heard through the full EQ. It
        // also comes without a key, which makes the detectors listen to the input again.
        engine.requestSolo (3, true);
        auto after = sine (bandHz, 0.1, rate, samplesFor (0.3, rate));
        run (engine, after);

        for (const auto* block : { &audio, &after })
            for (std::size_t i = 0; i < block->left.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (block->left[i]) && std::isfinite (block->right[i])) << rate << " Hz, sample " << i;
                // A finite value can still be absurdly large, for example when 3e38 has passed
                // through a filter, so the size is bounded as well.
                ASSERT_LT (std::fabs (block->left[i]), 1e9f);
            }
        EXPECT_NEAR (engine.getReductionsDb()[1], 3.0f, 0.02f) << rate << " Hz: the band still follows its input";
        // Rules out an engine that stays finite by going silent: the later half of the clean tone
        // must still come through.
        EXPECT_GT (fittedAmplitude (after.left.data(), after.left.size() / 2, after.left.size(), bandHz, rate), 0.01) << rate << " Hz";
    }
}

// In single precision the glide alone stalls short of its target; a high-pass left there passes
// DC, at 48 kHz by -3 dB for a 40 Hz corner and with gain for a 10 Hz one.
TEST (EQEngine, SectionSwitchedOnWhilePlayingLandsExactlyOnItsDesign)
{
    struct Case
    {
        double rate;
        float highPassHz;
    };
    for (const auto c : { Case { 44100.0, 10.0f }, Case { 48000.0, 40.0f }, Case { 96000.0, 20.0f } })
    {
        EQEngine engine;
        // Preparing with the default settings first makes the high-pass glide in from its
        // switched-off state, which is the path on trial here.
        engine.prepare (c.rate, 2);
        EQSettings s;
        s.highPassOn = true;
        s.highPassHz = c.highPassHz;
        engine.setParameters (s);

        StereoSignal dc (samplesFor (2.0, c.rate));
        std::fill (dc.left.begin(), dc.left.end(), 0.1f);
        std::fill (dc.right.begin(), dc.right.end(), 0.1f);
        run (engine, dc);

        const auto design = highPass (c.highPassHz, c.rate);
        // The comparison is exact because the numerator has to cancel at DC. With poles this close
        // to z = 1, a tiny leftover in b0 + b1 + b2 is divided by a very small denominator.
        EXPECT_EQ (engine.getStage (0).coefs, (std::array<float, 5> { design.b0, design.b1, design.b2, design.a1, design.a2 })) << c.rate;
        EXPECT_LT (std::fabs (dc.left.back()), 1e-6f) << c.rate << " Hz: DC through a " << c.highPassHz << " Hz high-pass";
    }
}

// Each coefficient's step rounds on its own; where steps are about an ulp (low sections at high
// rates) the glide between two stable bells could wander out of the stable region.
TEST (EQEngine, LowBellMovedWhilePlayingStaysStableAtHighRates)
{
    struct Case
    {
        double rate;
        EQBell from, to;
    };
    // The bells are written as frequency, gain, Q. At 34 to 97 Hz with these rates the poles lie
    // very close to z = 1, where little separates a stable pair of coefficients from an unstable
    // one.
    const Case cases[] = {
        { 96000.0, { 34.0f, 15.0f, 0.9f }, { 39.0f, 17.0f, 0.72f } },
        { 192000.0, { 97.0f, 2.5f, 6.5f }, { 82.0f, 14.0f, 0.2f } },
        { 384000.0, { 97.0f, 2.5f, 6.5f }, { 82.0f, 14.0f, 0.2f } },
    };

    for (const auto& c : cases)
    {
        EQSettings s;
        s.bells[0] = c.from;
        auto engine = preparedEngine (s, c.rate);
        s.bells[0] = c.to;
        engine.setParameters (s);

        const double amplitude = 0.25;
        auto audio = sine (50.0, amplitude, c.rate, samplesFor (0.5, c.rate));
        run (engine, audio);

        float peak = 0.0f;
        // NaN has to be turned into infinity by hand, since std::max(peak, NaN) returns peak and
        // the fault would go unnoticed. Once infinite, the peak stays so for the rest of the loop.
        for (const float y : audio.left)
            peak = std::isfinite (y) ? std::max (peak, std::fabs (y)) : std::numeric_limits<float>::infinity();
        // Ten times the amplitude is 20 dB, 3 dB above the largest boost in the cases.
        EXPECT_LT (peak, amplitude * 10.0) << c.rate << " Hz: at most 17 dB of boost";
    }
}

TEST (EQEngine, SoloEndsAtEveryRate)
{
    // At 384 kHz the 5 ms constant spans 1920 samples, so the steps near weight 1 become smaller
    // than a float can resolve. A fade that waited to arrive exactly at 1 could stall there.
    for (const double rate : { 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        auto engine = preparedEngine (soloSetting(), rate);
        engine.requestSolo (3, false);
        auto audio = sine (bandHz, 0.5, rate, samplesFor (0.2, rate));
        run (engine, audio);

        engine.requestSolo (0, false);
        // The buffer already holds the first render. That does no harm, as just the weights are
        // checked from here on.
        run (engine, audio);
        EXPECT_FALSE (engine.isSoloActive()) << rate << " Hz";
        // On ending, the weight must be set to exactly 1, not left at the value where the fade
        // stopped.
        EXPECT_EQ (engine.getSoloWeights()[0], 1.0f) << rate << " Hz";
    }
}

TEST (EQEngine, DynamicBandSwitchedOffDropsItsReductionAndTheBellReturnsToItsStaticGain)
{
    auto settings = dynamicBell2 (2.0f, 3.0f);
    settings.bells[1].gainDb = 6.0f;
    auto engine = preparedEngine (settings, rate48k);
    const double amplitude = amplitudeAt (thresholdDb + 10.0f);
    auto loud = sine (bandHz, amplitude, rate48k, samplesFor (0.4, rate48k));
    run (engine, loud);
    // Without a real reduction beforehand the rest of the test would pass trivially, so this stops
    // it early.
    ASSERT_NEAR (engine.getReductionsDb()[1], 3.0f, 0.02f);

    settings.dynamics[1].enabled = false;
    engine.setParameters (settings);
    // Read before any further audio is processed: the stored reduction is dropped by setParameters
    // itself and does not wait for the release.
    EXPECT_EQ (engine.getReductionsDb()[1], 0.0f);

    const auto settle = samplesFor (0.1, rate48k);
    auto after = sine (bandHz, amplitude, rate48k, settle + samplesFor (0.05, rate48k));
    run (engine, after);
    const auto design = bell (bandHz, 1.0f, 6.0f, rate48k);
    // The target must be the plain 6 dB design, with nothing left of the 3 dB that had been taken
    // off.
    EXPECT_EQ (engine.getStage (3).target, (std::array<float, 5> { design.b0, design.b1, design.b2, design.a1, design.a2 }));
    EXPECT_NEAR (toDb (fittedAmplitude (after.left.data(), settle, after.left.size(), bandHz, rate48k) / amplitude), 6.0, 0.05);
}

// The detector is a band-pass of the bell's own width: off the centre, a narrow band hears less
// of a tone and a wide one more. A fast attack and a slowish release hold the envelope near the peak.
TEST (EQEngine, DynamicDetectorListensThroughTheBellsOwnWidth)
{
    struct Case
    {
        float q;
        double toneHz;
    };
    // At Q 4 the tone at 2250 Hz loses roughly 11 dB in the detector, leaving about 9 dB over the
    // threshold and a reduction near 7 dB. At Q 0.5 the 3000 Hz tone loses about 2 dB, which gives
    // around 13.5 dB. Both stay below the 24 dB range.
    for (const auto c : { Case { 4.0f, 2250.0 }, Case { 0.5f, 3000.0 } })
    {
        auto settings = dynamicBell2 (4.0f, 24.0f);
        settings.bells[1].q = c.q;
        settings.dynamics[1].attackMs = 0.1f;
        settings.dynamics[1].releaseMs = 200.0f;
        auto engine = preparedEngine (settings, rate48k);

        // Long enough for the envelope to forget the band-pass's start-up ringing.
        const float toneDb = thresholdDb + 20.0f;
        auto audio = sine (c.toneHz, amplitudeAt (toneDb), rate48k, samplesFor (1.5, rate48k));
        run (engine, audio);

        const auto detector = designBiquad (BiquadType::bandPass, bandHz, c.q, 0.0f, rate48k);
        // The detector's loss is added to the tone's peak level, with no allowance for envelope
        // ripple; the tolerance of 0.1 dB takes that up.
        const double heardDb = toneDb + responseDb ({ detector }, c.toneHz, rate48k);
        EXPECT_NEAR (engine.getReductionsDb()[1], (heardDb - thresholdDb) * 0.75, 0.1) << "Q " << c.q;
    }
}

// Each solo filter is heard alone: the output's steady response equals its design's at a few
// frequencies on either side of its corner or centre.
TEST (EQEngine, EverySoloFilterSoundsLikeItsDesign)
{
    // The bells have gains and the output is at -3 dB on purpose. The expected solo filters take
    // frequency and width from the settings but ignore the bell gains, while the output gain still
    // applies.
    EQSettings settings;
    settings.lowShelfHz = 200.0f;
    settings.bells[0] = { 400.0f, 6.0f, 0.5f };
    settings.bells[1] = { 1500.0f, -6.0f, 4.0f };
    settings.bells[2] = { 5000.0f, 3.0f, 2.0f };
    settings.highShelfHz = 6000.0f;
    settings.outputDb = -3.0f;

    const auto bandPass = [] (const EQBell& b) { return designBiquad (BiquadType::bandPass, b.freqHz, b.q, 0.0f, rate48k); };
    // The request number picks the section: a shelf is heard through a pass filter covering its
    // own side of the corner, and a bell through a band-pass at its centre.
    const std::pair<int, BiquadCoefficients> solos[] = {
        { 1, lowPass (settings.lowShelfHz, rate48k) },
        { 2, bandPass (settings.bells[0]) },
        { 3, bandPass (settings.bells[1]) },
        { 4, bandPass (settings.bells[2]) },
        { 5, highPass (settings.highShelfHz, rate48k) },
    };

    for (const auto& [request, design] : solos)
        for (const double frequency : { 100.0, 400.0, 1000.0, 1800.0, 4000.0, 8000.0 })
        {
            auto engine = preparedEngine (settings, rate48k);
            engine.requestSolo (request, false);
            EXPECT_NEAR (measuredGainDb (engine, frequency, rate48k), responseDb ({ design }, frequency, rate48k) - 3.0, 0.05)
                << "solo " << request << " at " << frequency << " Hz";
        }
}

TEST (EQEngine, SoloStartedAgainBeginsFromClearedFilters)
{
    auto engine = preparedEngine (soloSetting(), rate48k);
    engine.requestSolo (3, false);
    auto loud = sine (bandHz, 0.5, rate48k, samplesFor (0.1, rate48k));
    run (engine, loud);

    // Solo ends while the tone plays, so its filters stop with a loud history.
    engine.requestSolo (0, false);
    // Stops on the very sample at which solo ends, so no quieter audio follows that could empty
    // the solo filters.
    for (std::size_t i = 0; engine.isSoloActive(); ++i)
    {
        // Keeps a solo that does not end from looping forever; about 58 ms are expected, well
        // under this limit.
        ASSERT_LT (i, samplesFor (0.2, rate48k));
        const float sample = static_cast<float> (0.5 * std::sin (twoPi * bandHz * static_cast<double> (i) / rate48k));
        float left = sample, right = sample;
        float* channels[] = { &left, &right };
        engine.process (channels, 2, 1, nullptr);
    }
    // Lets the full EQ's filters run down. During the next fade-in the output still contains the
    // full EQ, so leftover sound there would be mistaken for solo history.
    settle (engine, 0.5);

    engine.requestSolo (3, false);
    auto silence = sine (bandHz, 0.0, rate48k, 2048);
    run (engine, silence);
    // Exact zeros are required, because even a faint remainder of the earlier tone in the solo
    // filters would show here.
    for (std::size_t i = 0; i < silence.left.size(); ++i)
        ASSERT_EQ (silence.left[i], 0.0f) << "sample " << i;
}

// Each out-of-range or non-finite dynamic setting acts exactly as the value it stands for, and
// that value is one the band actually hears: its neighbour sounds different.
TEST (EQEngine, DynamicSettingsOutOfRangeOrNotFiniteActAsTheirLimitOrDefault)
{
    using Field = float EQDynamicBand::*;
    struct Case
    {
        std::string name;
        Field field;
        float given, actsAs, neighbour;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Finite values go to the nearest limit, so a threshold of -200 acts as -80. NaN and
    // infinities fall back to the default instead: an infinite range acts as 3 dB and not as the
    // upper limit of 24.
    const Case cases[] = {
        { "threshold NaN", &EQDynamicBand::thresholdDb, nanValue, -24.0f, -25.0f },
        { "threshold low", &EQDynamicBand::thresholdDb, -200.0f, -80.0f, -79.0f },
        { "threshold high", &EQDynamicBand::thresholdDb, 10.0f, 0.0f, -1.0f },
        { "ratio NaN", &EQDynamicBand::ratio, nanValue, 2.0f, 2.5f },
        { "ratio low", &EQDynamicBand::ratio, 0.5f, 1.0f, 1.1f },
        { "ratio high", &EQDynamicBand::ratio, 50.0f, 20.0f, 19.0f },
        { "range NaN", &EQDynamicBand::rangeDb, nanValue, 3.0f, 4.0f },
        { "range low", &EQDynamicBand::rangeDb, -5.0f, 0.0f, 1.0f },
        { "range high", &EQDynamicBand::rangeDb, 100.0f, 24.0f, 23.0f },
        { "range infinite", &EQDynamicBand::rangeDb, inf, 3.0f, 4.0f },
        { "attack NaN", &EQDynamicBand::attackMs, nanValue, 5.0f, 7.0f },
        { "attack low", &EQDynamicBand::attackMs, 0.0f, 0.1f, 0.3f },
        { "attack high", &EQDynamicBand::attackMs, 1000.0f, 200.0f, 180.0f },
        { "release NaN", &EQDynamicBand::releaseMs, nanValue, 100.0f, 120.0f },
        { "release low", &EQDynamicBand::releaseMs, 1.0f, 5.0f, 7.0f },
        { "release infinite", &EQDynamicBand::releaseMs, -inf, 100.0f, 120.0f },
        { "release high", &EQDynamicBand::releaseMs, 1.0e6f, 2000.0f, 1800.0f },
    };

    // A swell from -100 to +6 dBFS and back to silence crosses every threshold and reaches every range.
    const auto swell = samplesFor (0.6, rate48k);
    auto programme = sine (bandHz, 1.0, rate48k, swell + samplesFor (0.4, rate48k));
    for (std::size_t i = 0; i < programme.left.size(); ++i)
    {
        // The level rises evenly in dB, passing the -60 dB threshold used below after 40/106 of
        // the swell, about 0.23 s in.
        const double db = -100.0 + 106.0 * static_cast<double> (i) / static_cast<double> (swell);
        const auto level = static_cast<float> (i < swell ? amplitudeAt (static_cast<float> (db)) : 0.0);
        programme.left[i] *= level;
        programme.right[i] *= level;
    }

    // Renders the same programme through a new engine with one field changed, so two results can
    // differ only because of that field.
    const auto output = [&programme] (Field field, float value)
    {
        EQSettings s;
        s.bells[1] = { bandHz, 0.0f, 1.0f };
        // At ratio 2 the +6 dBFS peak lies 66 dB over this threshold and asks for 33 dB. That
        // exceeds the 24 dB range, which is what makes the upper range limit audible.
        s.dynamics[1] = { true, -60.0f, 2.0f, 24.0f, 5.0f, 100.0f };
        s.dynamics[1].*field = value;
        auto engine = preparedEngine (s, rate48k);
        auto audio = programme;
        run (engine, audio);
        return audio.left;
    };

    for (const auto& c : cases)
    {
        const auto reference = output (c.field, c.actsAs);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two vectors of 48000 samples.
        EXPECT_TRUE (output (c.field, c.given) == reference) << c.name;
        // Guards the check above: if a nearby value gave the same audio, equality with the limit
        // would prove nothing about where the limit lies.
        EXPECT_TRUE (output (c.field, c.neighbour) != reference) << c.name << ": the limit is not heard";
    }
}
