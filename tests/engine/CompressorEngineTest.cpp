/*
 * Tests the compressor engine, its soft knee, its detector high-pass and the choice of sidechain
 * key. Signals run through a prepared engine in place, and the results are checked against the
 * static curve, the time constants, the dry input or PlainCompressor, a second version of the
 * algorithm written one sample at a time. Settings given before prepare apply from the first
 * sample; those given later glide, so the order of the two calls matters. Bit-exact comparisons
 * are used where audio must pass untouched or where two paths must do the same arithmetic.
 */
#include "plugins/dynamics/DetectorHighPass.h"
#include "plugins/dynamics/DynamicsGainComputer.h"
#include "core/SidechainKey.h"
#include "plugins/dynamics/compressor/CompressorBlock.h"
#include "plugins/dynamics/compressor/CompressorEngine.h"
#include "plugins/dynamics/compressor/HistoryRing.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;

// The left channel is filled completely before the right, so the two differ. The same seed gives
// the same signal again.
StereoSignal noise (std::size_t length, unsigned seed)
{
    StereoSignal signal (length);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> amplitude (-1.0f, 1.0f);
    for (auto* channel : { &signal.left, &signal.right })
        for (auto& x : *channel)
            x = amplitude (generator);
    return signal;
}

CompressorSettings compressing (float thresholdDb, float ratio, float kneeDb)
{
    CompressorSettings settings;
    settings.thresholdDb = thresholdDb;
    settings.ratio = ratio;
    settings.kneeDb = kneeDb;
    return settings;
}

// Sets the parameters before prepare, so the engine starts on these values and does not glide from
// the defaults.
CompressorEngine preparedEngine (const CompressorSettings& settings, double rate = testRate)
{
    CompressorEngine engine;
    engine.setParameters (settings);
    engine.prepare (rate);
    return engine;
}

// Overwrites the signal with the output. Without a key the detectors listen to the main input.
void process (CompressorEngine& engine, StereoSignal& signal, int numChannels = 2, const float* const* key = nullptr)
{
    auto pointers = signal.pointers();
    engine.process (pointers.data(), numChannels, static_cast<int> (signal.size()), key, nullptr);
}

// Gives -infinity for a gain of 0.
float decibels (float gain) { return 20.0f * std::log10 (gain); }

// The compressor written sample by sample, step by step, to hold the engine's staged loops to.
struct PlainCompressor
{
    // Smoothing is the factor per sample of a 10 ms time constant: at 48 kHz exp (-1 / 480), about
    // 0.9979. The current values start on the settings, as in an engine prepared with them.
    PlainCompressor (const CompressorSettings& s, double fs)
        : settings (s), rate (static_cast<float> (fs)), smoothing (std::exp (-1.0f / (rate * 0.01f)))
    {
        current = { s.thresholdDb, s.ratio, s.kneeDb, s.makeupDb, s.mix, s.link };
    }

    // The engine is compared with this bit for bit, so the float types and the order of the
    // operations are part of the result. Rearranging a formula here can change the last bit and
    // fail the comparison.
    void process (float* const* channels, int numChannels, int numSamples, const float* const* key)
    {
        // The order has to match the constructor's list and the names unpacked from current below.
        // Attack, release and the high-pass are not in it: they take new settings at once.
        const std::array<float, 6> target { settings.thresholdDb, settings.ratio, settings.kneeDb,
                                            settings.makeupDb, settings.mix, settings.link };
        const float attack = std::exp (-1.0f / (settings.attackMs * 0.001f * rate));
        const float release = std::exp (-1.0f / (settings.releaseMs * 0.001f * rate));
        const bool highPassOn = settings.detectorHighPassHz > 0.0f;
        // The corner stops at 0.45 times the rate. For 100 Hz at 48 kHz, k = exp (-0.01309), about
        // 0.987.
        const float k = std::exp (-6.2831853f * std::min (settings.detectorHighPassHz, 0.45f * rate) / rate);
        const auto used = static_cast<std::size_t> (numChannels);

        for (std::size_t i = 0; i < static_cast<std::size_t> (numSamples); ++i)
        {
            for (std::size_t p = 0; p < 6; ++p)
            {
                // Near the target the step gets smaller than half the spacing of floats and rounds
                // away. At a target of 1 that happens about 480 * 6e-8 = 2.9e-5 above it. On the
                // target itself both branches leave the value alone.
                const float next = (current[p] - target[p]) * smoothing + target[p];
                // A step that stalls short of the target moves one float step instead.
                current[p] = next != current[p] ? next : std::nextafter (current[p], target[p]);
                // Lands exactly on the target, which a gain of exactly 1 depends on.
                if (std::fabs (current[p] - target[p]) < 1e-6f)
                    current[p] = target[p];
            }
            const auto [t, r, w, m, x, link] = current;
            const float makeupGain = std::pow (10.0f, m / 20.0f);

            std::array<float, 2> dry {}, level {};
            for (std::size_t c = 0; c < used; ++c)
            {
                // A non-finite sample becomes silence and a huge one is held to 1e6, so neither
                // can get into the filter or reduction state.
                const auto clean = [] (float v) { return std::isfinite (v) ? std::clamp (v, -1e6f, 1e6f) : 0.0f; };
                dry[c] = clean (channels[c][i]);
                // Chosen per channel: a null key channel falls back to the main input of that
                // channel.
                const float d = key != nullptr && key[c] != nullptr ? clean (key[c][i]) : dry[c];
                float y = d;
                if (highPassOn)
                {
                    // A one-pole high-pass: a constant input leaves only the old output times k,
                    // which shrinks towards zero.
                    y = (d + y1[c] - x1[c]) * k;
                    // Ends the decaying tail at exact zero before it reaches denormal numbers.
                    if (std::fabs (y) < 1e-20f)
                        y = 0.0f;
                }
                // The input history is kept while the filter is off but the output history is
                // zeroed, so switching it on starts from the change in the input and not from its
                // whole level.
                x1[c] = d;
                y1[c] = highPassOn ? y : 0.0f;
                level[c] = std::fabs (y);
            }

            const float loudest = used == 2 ? std::max (level[0], level[1]) : level[0];
            float largest = 0.0f;
            for (std::size_t c = 0; c < used; ++c)
            {
                // Link 0 leaves the channel its own level and link 1 gives it the louder one. With
                // levels 0.1 and 0.5, link 0.5 gives the quiet channel 0.3.
                const float linked = level[c] + (loudest - level[c]) * link;
                // The floor of 1e-12, -240 dB, keeps silence away from the logarithm of zero.
                const float over = 20.0f * std::log10 (std::max (linked, 1e-12f)) - t;
                const float targetDb = std::max (softKneeReduction (over, w, r), 0.0f);
                // One pole towards the target, with the attack factor while the reduction has to
                // rise and the release factor otherwise.
                reductionDb[c] = (reductionDb[c] - targetDb) * (targetDb > reductionDb[c] ? attack : release) + targetDb;
                // The tail would approach zero for a long time. Cutting it off makes the gain
                // exactly 1, so audio that is no longer compressed passes bit for bit.
                if (reductionDb[c] < 1e-6f)
                    reductionDb[c] = 0.0f;
                // Makeup acts on the wet part only. With mix 0 the factor is 0 + 1, and with mix
                // 1, no makeup and no reduction it is 1 + 0; both return the dry sample unchanged.
                channels[c][i] = dry[c] * (std::pow (10.0f, -reductionDb[c] / 20.0f) * x * makeupGain + (1.0f - x));
                largest = std::max (largest, reductionDb[c]);
            }
            // Holds the larger reduction of the used channels at the latest sample, not a maximum
            // over the block.
            lastReductionDb = largest;
        }
    }

    CompressorSettings settings;
    // The order of declaration matters: the initialiser of smoothing reads rate.
    float rate, smoothing;
    std::array<float, 6> current {};
    std::array<float, 2> x1 {}, y1 {}, reductionDb {};
    float lastReductionDb = 0.0f;
};
} // namespace

// One second is a hundred of the default 10 ms attack constants, enough to settle. Above the knee
// the reduction is over * (1 - 1 / ratio): -6 dB against -18 at ratio 4 gives 12 * 0.75 = 9. At
// the threshold a 6 dB knee gives 3 * 3 * 0.75 / 12 = 0.5625.
TEST (CompressorEngine, SettlesOnTheStaticCurveForAConstantMagnitude)
{
    struct Case { float thresholdDb, ratio, kneeDb, levelDb; bool square; float expectedDb; };
    const Case cases[] = {
        { -18.0f, 4.0f, 6.0f, -18.0f, false, 0.5625f },  // at the threshold, inside the knee
        { -18.0f, 4.0f, 6.0f, -15.0f, true, 2.25f },     // the knee's upper edge
        { -18.0f, 4.0f, 6.0f, -6.0f, false, 9.0f },
        { -18.0f, 4.0f, 6.0f, -21.5f, true, 0.0f },      // below the knee
        { -20.0f, 2.0f, 0.0f, -20.5f, false, 0.0f },     // hard knee: nothing below the threshold
        { -20.0f, 2.0f, 0.0f, -10.0f, true, 5.0f },
        { -30.0f, 20.0f, 0.0f, 0.0f, false, 28.5f },
    };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (compressing (c.thresholdDb, c.ratio, c.kneeDb));
        const float amplitude = std::pow (10.0f, c.levelDb / 20.0f);
        StereoSignal signal (48000, amplitude, amplitude);
        // Flipping the sign of alternate samples keeps the magnitude constant, so the detector has
        // to give the same reduction as for a DC signal.
        if (c.square)
            for (std::size_t i = 1; i < signal.size(); i += 2)
                signal.left[i] = signal.right[i] = -amplitude;

        process (engine, signal);

        // In single precision the one-pole step stops moving within about 1e-3 dB of its target.
        const auto last = signal.size() - 1;
        EXPECT_NEAR (engine.getCurrentReductionDb(), c.expectedDb, 2e-3f) << "level " << c.levelDb;
        // With full mix and no makeup, the gain measured on the audio has to equal the published
        // reduction.
        EXPECT_NEAR (decibels (std::fabs (signal.left[last]) / amplitude), -engine.getCurrentReductionDb(), 1e-5f);
        EXPECT_EQ (signal.left[last], signal.right[last]);
    }
}

// The arguments are the level over the threshold, the knee width and the ratio, the first two in
// dB. Just under the upper edge of 3 the quadratic has to reach the straight line's 3 * 0.75 =
// 2.25, or the curve would jump.
TEST (CompressorEngine, SoftKneeIsQuadraticInsideTheKneeMeetsTheSlopeAndIsHardAtZeroWidth)
{
    EXPECT_EQ (softKneeReduction (0.0f, 6.0f, 4.0f), 0.5625f);
    EXPECT_EQ (softKneeReduction (12.0f, 6.0f, 4.0f), 9.0f);
    EXPECT_EQ (softKneeReduction (-3.0f, 6.0f, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ (softKneeReduction (std::nextafter (3.0f, 0.0f), 6.0f, 4.0f), 2.25f);
    EXPECT_EQ (softKneeReduction (3.0f, 6.0f, 4.0f), 2.25f);
    EXPECT_EQ (softKneeReduction (-0.5f, 0.0f, 4.0f), 0.0f);
    // A knee of 1e-4 counts as hard. The quadratic would give about 9e-6 here instead of 0.
    EXPECT_EQ (softKneeReduction (0.0f, 1e-4f, 4.0f), 0.0f);
    EXPECT_EQ (softKneeReduction (8.0f, 1e-4f, 4.0f), 6.0f);
}

TEST (CompressorEngine, DefaultSettingsPassAudioThroughBitExactly)
{
    CompressorEngine engine;
    engine.setParameters (CompressorSettings {});
    engine.prepare (testRate);

    auto signal = noise (4096, 1);
    const auto input = signal;
    process (engine, signal);

    EXPECT_EQ (signal.left, input.left);
    EXPECT_EQ (signal.right, input.right);
    EXPECT_EQ (engine.getCurrentReductionDb(), 0.0f);
}

// The makeup of 12 dB would show in the output if it were applied after the mix instead of to the
// wet part.
TEST (CompressorEngine, MixZeroOutputsTheDryInputWhileStillPublishingTheReduction)
{
    auto settings = compressing (-30.0f, 8.0f, 0.0f);
    settings.mix = 0.0f;
    settings.makeupDb = 12.0f;
    auto engine = preparedEngine (settings);

    auto signal = noise (4800, 2);
    const auto input = signal;
    process (engine, signal);

    EXPECT_EQ (signal.left, input.left);
    EXPECT_EQ (signal.right, input.right);
    EXPECT_GT (engine.getCurrentReductionDb(), 10.0f);
}

// Left at 0.5 is -6 dB, 12 dB over the threshold, which gives about 9 dB of reduction and a gain
// near 0.36. Right at 0.01 is -40 dB and would never compress alone, so unlinked it has to come
// out bit for bit.
TEST (CompressorEngine, LinkDecidesWhetherAQuietChannelFollowsTheLoudOne)
{
    for (const float link : { 0.0f, 1.0f })
    {
        auto settings = compressing (-18.0f, 4.0f, 0.0f);
        settings.link = link;
        auto engine = preparedEngine (settings);

        StereoSignal signal (24000, 0.5f, 0.01f);
        process (engine, signal);

        const auto last = signal.size() - 1;
        const float leftGain = signal.left[last] / 0.5f;
        const float rightGain = signal.right[last] / 0.01f;
        EXPECT_LT (leftGain, 0.5f) << "link " << link;
        if (link == 0.0f)
        {
            EXPECT_EQ (signal.right, std::vector<float> (signal.size(), 0.01f));
        }
        else
        {
            EXPECT_FLOAT_EQ (rightGain, leftGain);
        }
    }
}

TEST (CompressorEngine, ReductionRisesWithTheAttackTimeAndFallsWithTheReleaseTime)
{
    auto settings = compressing (-20.0f, 2.0f, 0.0f);
    settings.attackMs = 10.0f;
    settings.releaseMs = 100.0f;
    auto engine = preparedEngine (settings);

    // -10 dBFS wants 5 dB; one time constant covers 1 - 1/e of the way.
    StereoSignal loud (480, 0.316227766f, 0.316227766f);
    // 480 samples are 10 ms, one attack constant, so the reduction gets to 5 * 0.632 = 3.16 dB.
    process (engine, loud);
    EXPECT_NEAR (engine.getCurrentReductionDb(), 5.0f * (1.0f - std::exp (-1.0f)), 0.01f);

    StereoSignal settle (48000, 0.316227766f, 0.316227766f);
    process (engine, settle);
    const float held = engine.getCurrentReductionDb();

    // 4800 samples are 100 ms, one release constant, after which 0.368 of the held reduction is
    // left.
    StereoSignal quiet (4800);
    process (engine, quiet);
    EXPECT_NEAR (engine.getCurrentReductionDb(), held * std::exp (-1.0f), 0.01f);
}

// The second setParameters comes after prepare, so the makeup glides in dB. Sample 479 ends the
// first 10 ms, where 6 * 0.632 = 3.79 dB is reached. The default ratio of 1 keeps compression out
// of the measured gain.
TEST (CompressorEngine, ParameterChangesGlideOverTenMilliseconds)
{
    auto settings = CompressorSettings {};
    auto engine = preparedEngine (settings);
    settings.makeupDb = 6.0f;
    engine.setParameters (settings);

    StereoSignal up (48000, 0.25f, 0.25f);
    process (engine, up);
    EXPECT_NEAR (decibels (up.left[479] / 0.25f), 6.0f * (1.0f - std::exp (-1.0f)), 0.01f);
    EXPECT_NEAR (decibels (up.left.back() / 0.25f), 6.0f, 1e-3f);

    // Back at 0 dB the glide comes within 1e-6 and lands exactly: the audio is untouched again.
    settings.makeupDb = 0.0f;
    engine.setParameters (settings);
    // Only gives the glide a second to finish; the samples in this buffer no longer matter.
    process (engine, up);
    StereoSignal settled (256, 0.25f, 0.25f);
    process (engine, settled);
    EXPECT_EQ (settled.left, std::vector<float> (256, 0.25f));
}

// One value goes into all nine fields. Finite values stop at each field's limit, but +infinity
// goes to the defaults like NaN and not to the upper limits, so the finite check has to come
// before the clamp.
TEST (CompressorEngine, ClampsSettingsAndReplacesNonFiniteOnesByTheirDefaults)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case { float given; CompressorSettings expected; };
    const Case cases[] = {
        { nan, { -18.0f, 1.0f, 10.0f, 100.0f, 6.0f, 0.0f, 1.0f, 0.0f, 1.0f } },
        { inf, { -18.0f, 1.0f, 10.0f, 100.0f, 6.0f, 0.0f, 1.0f, 0.0f, 1.0f } },
        { -1e9f, { -80.0f, 1.0f, 0.05f, 5.0f, 0.0f, -24.0f, 0.0f, 0.0f, 0.0f } },
        { 1e9f, { 0.0f, 20.0f, 200.0f, 2000.0f, 24.0f, 24.0f, 1.0f, 2000.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        CompressorEngine engine;
        engine.setParameters ({ c.given, c.given, c.given, c.given, c.given, c.given, c.given, c.given, c.given });
        const auto& s = engine.getSettings();
        const auto& e = c.expected;
        EXPECT_EQ (s.thresholdDb, e.thresholdDb) << c.given;
        EXPECT_EQ (s.ratio, e.ratio) << c.given;
        EXPECT_EQ (s.attackMs, e.attackMs) << c.given;
        EXPECT_EQ (s.releaseMs, e.releaseMs) << c.given;
        EXPECT_EQ (s.kneeDb, e.kneeDb) << c.given;
        EXPECT_EQ (s.makeupDb, e.makeupDb) << c.given;
        EXPECT_EQ (s.mix, e.mix) << c.given;
        EXPECT_EQ (s.detectorHighPassHz, e.detectorHighPassHz) << c.given;
        EXPECT_EQ (s.link, e.link) << c.given;
    }
}

// Both ends of the range from 8000 to 768000 Hz are accepted as they are; a rate outside it or a
// non-finite one is replaced by 44100.
TEST (CompressorEngine, UsesTheHostRateOnlyWhenItIsUsable)
{
    const std::pair<double, double> cases[] = {
        { 8000.0, 8000.0 }, { 96000.0, 96000.0 }, { 768000.0, 768000.0 },
        { 7999.0, 44100.0 }, { 768001.0, 44100.0 }, { 1.0e6, 44100.0 },
        { std::numeric_limits<double>::quiet_NaN(), 44100.0 }, { std::numeric_limits<double>::infinity(), 44100.0 },
    };
    for (const auto& [host, expected] : cases)
    {
        CompressorEngine engine;
        engine.prepare (host);
        EXPECT_EQ (engine.getSampleRate(), expected) << host;
    }
}

// Unfiltered, the constant key of 0.5 holds 0.75 * (18 - 6.02), about 9 dB, of reduction. Through
// the high-pass only its first step gets in; that dies away and the short release brings the
// reduction to zero well within the second played here.
TEST (CompressorEngine, DetectorHighPassRemovesADcKey)
{
    for (const float hz : { 0.0f, 100.0f })
    {
        auto settings = compressing (-18.0f, 4.0f, 0.0f);
        settings.detectorHighPassHz = hz;
        settings.releaseMs = 5.0f;
        auto engine = preparedEngine (settings);

        StereoSignal signal (1024, 0.01f, 0.01f);
        StereoSignal key (1024, 0.5f, 0.5f);
        const std::array<const float*, 2> keyPointers { key.left.data(), key.right.data() };
        for (int block = 0; block < 48; ++block)
        {
            // Refilled because the engine works in place; otherwise each block would compress the
            // output of the one before. The key is only read and can stay.
            signal = StereoSignal (1024, 0.01f, 0.01f);
            process (engine, signal, 2, keyPointers.data());
        }

        if (hz > 0.0f)
        {
            EXPECT_EQ (signal.left.back(), 0.01f) << "a DC key passes no level";
        }
        else
        {
            EXPECT_NEAR (engine.getCurrentReductionDb(), 0.75f * (decibels (0.5f) + 18.0f), 2e-3f);
        }
    }
}

TEST (CompressorEngine, DetectorHighPassSwitchedOnLaterStartsFromAZeroOutputHistory)
{
    DetectorHighPass filter;
    const auto off = DetectorHighPass::coefficientFor (0.0f, testRate);
    const auto on = DetectorHighPass::coefficientFor (100.0f, testRate);
    EXPECT_FALSE (off.enabled);
    EXPECT_FLOAT_EQ (on.k, std::exp (-6.2831853f * 100.0f / 48000.0f));
    EXPECT_EQ (DetectorHighPass::coefficientFor (30000.0f, testRate).k, DetectorHighPass::coefficientFor (21600.0f, testRate).k)
        << "the corner stops at 0.45 fs";

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (filter.process (0.5f, off), 0.5f);

    EXPECT_EQ (filter.process (0.5f, on), 0.0f);
    EXPECT_EQ (filter.process (0.75f, on), 0.25f * on.k);
}

TEST (CompressorEngine, KeyChannelsDriveTheDetectors)
{
    // Main input below the threshold; only the key can cause a reduction.
    auto settings = compressing (-18.0f, 4.0f, 0.0f);
    // Unlinked, so each channel's reduction can come only from the key its own detector hears.
    settings.link = 0.0f;

    {
        // A mono key on a stereo bus feeds both detectors.
        std::vector<float> keyChannel (24000, 0.5f);
        const float* sidechain[] = { keyChannel.data() };
        const auto key = selectSidechainKey (1.0f, 2, 1, sidechain, 1);

        auto engine = preparedEngine (settings);
        StereoSignal signal (24000, 0.01f, 0.01f);
        process (engine, signal, 2, key.pointers());
        EXPECT_NEAR (decibels (signal.left.back() / 0.01f), -0.75f * (decibels (0.5f) + 18.0f), 2e-3f);
        EXPECT_EQ (signal.left.back(), signal.right.back());
    }
    {
        // A mono bus listens to key channel 0 alone.
        StereoSignal keySignal (24000, 0.0f, 0.5f);
        const float* sidechain[] = { keySignal.left.data(), keySignal.right.data() };
        const auto key = selectSidechainKey (1.0f, 2, 2, sidechain, 2);

        auto engine = preparedEngine (settings);
        StereoSignal signal (24000, 0.01f, 0.5f);
        process (engine, signal, 1, key.pointers());
        EXPECT_EQ (signal.left, std::vector<float> (signal.size(), 0.01f));
        EXPECT_EQ (engine.getCurrentReductionDb(), 0.0f);
    }
}

// The key is taken only for a value above 0.5, so 0.5 itself and NaN refuse it. It also needs a
// second bus and channels in both the layout and the view. A mono sidechain fills both entries
// with the same pointer, and a refused key gives null pointers, so the detectors hear the main
// input.
TEST (SidechainKey, IsUsedOnlyWhenWantedAndTheSidechainHasChannels)
{
    const float left = 0.0f, right = 0.0f;
    const float* stereo[] = { &left, &right };
    struct Case { float external; int buses, layoutChannels, viewChannels; const float* first; const float* second; };
    const Case cases[] = {
        { 1.0f, 2, 2, 2, &left, &right },
        { 1.0f, 2, 1, 1, &left, &left },
        { 0.51f, 3, 2, 2, &left, &right },
        { 0.5f, 2, 2, 2, nullptr, nullptr },      // not wanted
        { std::numeric_limits<float>::quiet_NaN(), 2, 2, 2, nullptr, nullptr },
        { 1.0f, 1, 2, 2, nullptr, nullptr },      // no sidechain bus
        { 1.0f, 2, 0, 2, nullptr, nullptr },      // bus disabled
        { 1.0f, 2, 2, 0, nullptr, nullptr },      // empty view
    };

    for (const auto& c : cases)
    {
        const auto key = selectSidechainKey (c.external, c.buses, c.layoutChannels, stereo, c.viewChannels);
        EXPECT_EQ (key.channels[0], c.first) << c.external << ' ' << c.buses << ' ' << c.layoutChannels << ' ' << c.viewChannels;
        EXPECT_EQ (key.channels[1], c.second);
        EXPECT_EQ (key.pointers() == nullptr, c.first == nullptr);
    }
}

// One engine runs through the whole list, so damage to its state by one value would show in the
// blocks after it. The bad samples arrive both in the audio and as a constant key, with filter,
// makeup and mix at work.
TEST (CompressorEngine, NonFiniteAndHugeSamplesNeverProduceNonFiniteOutput)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    auto settings = compressing (-40.0f, 20.0f, 12.0f);
    settings.detectorHighPassHz = 50.0f;
    settings.makeupDb = 24.0f;
    settings.mix = 0.5f;
    auto engine = preparedEngine (settings);

    const float hostile[] = { nan, inf, -inf, 3.0e38f, -3.0e38f, 1.0e30f };
    for (const float bad : hostile)
    {
        auto signal = noise (2048, 3);
        signal.left[100] = bad;
        signal.right[101] = bad;
        StereoSignal key (2048, bad, 0.25f);
        const std::array<const float*, 2> keyPointers { key.left.data(), key.right.data() };
        process (engine, signal, 2, keyPointers.data());
        // A second pass over the output, now without the key, has to be finite as well.
        process (engine, signal);

        for (const auto* channel : { &signal.left, &signal.right })
            for (const float y : *channel)
                ASSERT_TRUE (std::isfinite (y)) << "after " << bad;
        EXPECT_TRUE (std::isfinite (engine.getCurrentReductionDb()));
        if (! std::isfinite (bad))
        {
            EXPECT_EQ (signal.left[100], 0.0f) << "a non-finite sample is processed as silence";
        }
    }

    // Still compressing normally afterwards: nothing latched.
    auto signal = noise (48000, 4);
    process (engine, signal);
    // Noise peaks near 0 dB, 40 dB over the threshold, and ratio 20 takes at most about 38 dB of
    // that. A reduction above 60 would be left over from the huge key levels.
    EXPECT_GT (engine.getCurrentReductionDb(), 0.0f);
    EXPECT_LT (engine.getCurrentReductionDb(), 60.0f);
    EXPECT_NE (signal.left.back(), 0.0f);
}

// Covers a null channel list, 0 and 3 channels, 0 and negative lengths and a null channel. The
// signal at -6 dB lies far above the -40 dB threshold, so a call that did process it would change
// the samples and the reduction.
TEST (CompressorEngine, IgnoresCallsItCannotProcess)
{
    auto engine = preparedEngine (compressing (-40.0f, 4.0f, 0.0f));
    StereoSignal signal (64, 0.5f, 0.5f);
    auto pointers = signal.pointers();
    float* withNull[] = { pointers[0], nullptr };

    engine.process (nullptr, 2, 64, nullptr, nullptr);
    engine.process (pointers.data(), 0, 64, nullptr, nullptr);
    engine.process (pointers.data(), 3, 64, nullptr, nullptr);
    engine.process (pointers.data(), 2, 0, nullptr, nullptr);
    engine.process (pointers.data(), 2, -5, nullptr, nullptr);
    engine.process (withNull, 2, 64, nullptr, nullptr);

    EXPECT_EQ (signal.left, std::vector<float> (64, 0.5f));
    EXPECT_EQ (signal.right, std::vector<float> (64, 0.5f));
    EXPECT_EQ (engine.getCurrentReductionDb(), 0.0f);
}

TEST (CompressorEngine, ALongBlockMatchesTheSameAudioInSmallBlocks)
{
    auto settings = compressing (-24.0f, 6.0f, 6.0f);
    settings.detectorHighPassHz = 120.0f;
    settings.link = 0.4f;
    settings.mix = 0.8f;
    settings.makeupDb = 3.0f;

    const auto input = noise (20000, 5);
    auto whole = input;
    auto pieces = input;

    auto engineWhole = preparedEngine (settings);
    auto ringWhole = std::make_unique<HistoryRing>();
    auto wholePointers = whole.pointers();
    // Takes the whole 20000 samples in one call through the block function and its history ring,
    // while the other path calls the engine directly.
    processCompressorBlock (engineWhole, *ringWhole, wholePointers.data(), 2, 20000, nullptr);

    auto enginePieces = preparedEngine (settings);
    for (std::size_t start = 0; start < input.size(); start += 333)
    {
        // 333 does not divide 20000: after 60 full chunks a last one of 20 samples remains. The
        // results match only if smoothers, filter and reduction carry on across each border,
        // wherever it falls.
        const auto length = std::min<std::size_t> (333, input.size() - start);
        float* chunk[] = { pieces.left.data() + start, pieces.right.data() + start };
        enginePieces.process (chunk, 2, static_cast<int> (length), nullptr, nullptr);
    }

    EXPECT_EQ (whole.left, pieces.left);
    EXPECT_EQ (whole.right, pieces.right);
    EXPECT_EQ (engineWhole.getCurrentReductionDb(), enginePieces.getCurrentReductionDb());
}

// Runs engine and PlainCompressor side by side over one and two channels, with and without a key.
// The second settings change each field, switch the high-pass off and make the knee hard, so both
// states of these branches are covered.
TEST (CompressorEngine, MatchesTheSampleBySampleFormulasBitForBit)
{
    const CompressorSettings first { -30.0f, 6.0f, 2.0f, 150.0f, 9.0f, 4.0f, 0.7f, 150.0f, 0.5f };
    const CompressorSettings second { -12.0f, 2.5f, 0.3f, 40.0f, 0.0f, -3.0f, 1.0f, 0.0f, 1.0f };
    const auto keySignal = noise (8000, 7);
    // The null second entry makes the right detector fall back to the main input while the left
    // one follows the key.
    const std::array<const float*, 2> key { keySignal.left.data(), nullptr };

    for (const int numChannels : { 1, 2 })
    {
        for (const bool keyed : { false, true })
        {
            auto engine = preparedEngine (first);
            PlainCompressor plain (first, testRate);
            auto signal = noise (8000, 8);
            // A NaN and a value beyond the 1e6 limit, so both sides have to clean their input
            // alike. The NaN has to come out as a number, since NaN never compares equal below.
            signal.left[77] = std::numeric_limits<float>::quiet_NaN();
            signal.right[1500] = 2.0e9f;
            // Quiet stretches, where reductions and levels repeat.
            std::fill (signal.left.begin() + 2000, signal.left.begin() + 2400, 0.0f);
            // Overlaps the left channel's silence from 2200 to 2400, so there are stretches with
            // one silent channel and one with both.
            std::fill (signal.right.begin() + 2200, signal.right.begin() + 2600, 0.0f);
            auto expected = signal;

            for (std::size_t start = 0; start < signal.size(); start += 1000)
            {
                // New settings after the first chunk: the smoothers glide, then stall or land.
                const auto& settings = start < 1000 ? first : second;
                engine.setParameters (settings);
                // Assigned directly so that current keeps its values and glides, as the engine
                // does after setParameters.
                plain.settings = settings;

                float* actualChunk[] = { signal.left.data() + start, signal.right.data() + start };
                float* expectedChunk[] = { expected.left.data() + start, expected.right.data() + start };
                const std::array<const float*, 2> keyChunk { key[0] + start, nullptr };
                engine.process (actualChunk, numChannels, 1000, keyed ? keyChunk.data() : nullptr, nullptr);
                plain.process (expectedChunk, numChannels, 1000, keyed ? keyChunk.data() : nullptr);
            }

            EXPECT_EQ (signal.left, expected.left) << numChannels << " channels, key " << keyed;
            EXPECT_EQ (signal.right, expected.right) << numChannels << " channels, key " << keyed;
            EXPECT_EQ (engine.getCurrentReductionDb(), plain.lastReductionDb);
        }
    }
}

// At ratio 1 the slope 1 - 1 / ratio is zero, but a ratio stuck just above 1 would keep a tiny
// reduction on loud audio and change its bits. The short release lets the old 18 dB or so die out
// within the second of gliding.
TEST (CompressorEngine, RatioAutomatedBackToOnePassesAudioBitForBitAgain)
{
    // A single-precision glide from 4 stalls about 3e-5 above 1 unless it keeps moving.
    auto settings = compressing (-30.0f, 4.0f, 6.0f);
    settings.releaseMs = 5.0f;
    auto engine = preparedEngine (settings);
    StereoSignal loud (48000, 0.5f, -0.5f);
    process (engine, loud);
    ASSERT_GT (engine.getCurrentReductionDb(), 10.0f);

    settings.ratio = 1.0f;
    engine.setParameters (settings);
    StereoSignal gliding (48000, 0.5f, -0.5f);
    process (engine, gliding);

    // Measured on new noise after the glide, so only what is left in the engine's state could
    // alter it.
    auto after = noise (4096, 9);
    const auto input = after;
    process (engine, after);
    EXPECT_EQ (after.left, input.left);
    EXPECT_EQ (after.right, input.right);
}
