/*
 * Checks the saturation curves against their formulas, then runs whole engines over sines and
 * noise and compares level, filter coefficients or exact samples with what is expected. The
 * helpers hand an engine its settings, then prepare it, then pass a StereoSignal through in place,
 * so a test that needs the dry signal copies it first. Level tests look only at the later part of
 * a run, when the filters have settled. Tests of moving parameters call setParameters after
 * prepare, because prepare puts the smoothed values straight on their targets. PlainSaturation is
 * a second, per-frame rendering whose arithmetic the engine must match to the last bit.
 */
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FilterStage.h"
#include "core/dsp/GlidePair.h"
#include "core/dsp/SampleGuard.h"
#include "plugins/effects/saturation/SaturationCurve.h"
#include "plugins/effects/saturation/SaturationEngine.h"
#include "tests/support/SineFit.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
// The engine is prepared with the oversampled rate, not the host's, so filter corners and glide
// times are worked out for the samples it is really given.
constexpr double engineRate = SaturationEngine::oversampling * hostRate;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

constexpr SaturationMode allModes[] = { SaturationMode::tube, SaturationMode::tape, SaturationMode::clip };

// Fields not named here keep the defaults of SaturationSettings. The mode is stored as a plain
// integer, which is why it is cast.
SaturationSettings settingsFor (SaturationMode mode, float driveDb, bool autoGain = true)
{
    SaturationSettings s;
    s.mode = static_cast<std::int32_t> (mode);
    s.driveDb = driveDb;
    s.autoGain = autoGain;
    return s;
}

// Settings go in before prepare so that the engine starts on them. In the opposite order the first
// samples would be a glide from the defaults, and the exact comparison in the mix-zero test would
// fail at once.
SaturationEngine preparedEngine (const SaturationSettings& s, double rate = engineRate, std::size_t channels = 2)
{
    SaturationEngine engine;
    engine.setParameters (s);
    engine.prepare (rate, channels);
    return engine;
}

StereoSignal sine (std::size_t length, double frequency, float amplitude, double rate = engineRate)
{
    StereoSignal s (length);
    // The phase is worked out from the index in double rather than summed up, so no error builds
    // up over long signals.
    for (std::size_t i = 0; i < length; ++i)
        s.left[i] = s.right[i] = amplitude * static_cast<float> (std::sin (6.283185307179586 * frequency * static_cast<double> (i) / rate));
    return s;
}

// A fixed seed makes a failure repeatable. Left and right take turns drawing from one generator,
// so the channels differ and swapped or shared channel state would show.
StereoSignal noise (std::size_t length, unsigned seed, float amplitude = 1.0f)
{
    StereoSignal s (length);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    for (std::size_t i = 0; i < length; ++i)
    {
        s.left[i] = uniform (generator);
        s.right[i] = uniform (generator);
    }
    return s;
}

void process (SaturationEngine& engine, StereoSignal& signal)
{
    auto pointers = signal.pointers();
    engine.process (pointers.data(), signal.left.size());
}

// Level change in dB of a sine through the engine, fitted over the second half of a quarter second.
double sineGainDb (const SaturationSettings& s, double frequency, float amplitude, double rate = engineRate)
{
    // The first 125 ms are left out of the fit. The slowest filter, the DC blocker, has a time
    // constant of about 16 ms, so nearly eight of them pass before measuring starts.
    auto engine = preparedEngine (s, rate);
    const auto length = static_cast<std::size_t> (rate / 4);
    auto signal = sine (length, frequency, amplitude, rate);
    process (engine, signal);
    return 20.0 * std::log10 (fittedAmplitude (signal.left.data(), length / 2, length, frequency, rate) / amplitude);
}

// Evaluates the transfer function on the unit circle, with z1 as a delay of one sample. The
// coefficients are ordered b0, b1, b2, a1, a2 and already divided by a0, hence the bare 1 in the
// denominator.
std::complex<double> response (const std::array<float, 5>& c, double frequency, double rate)
{
    const auto z1 = std::polar (1.0, -6.283185307179586 * frequency / rate);
    const auto z2 = z1 * z1;
    return (static_cast<double> (c[0]) + static_cast<double> (c[1]) * z1 + static_cast<double> (c[2]) * z2)
         / (1.0 + static_cast<double> (c[3]) * z1 + static_cast<double> (c[4]) * z2);
}

// The order must match that of a FilterStage's coefs, since the tests compare the two arrays
// directly.
std::array<float, 5> asArray (const BiquadCoefficients& c) { return { c.b0, c.b1, c.b2, c.a1, c.a2 }; }

// The saturation rendered frame by frame, step by step, with the same shared pieces, to hold the
// engine's passes to.
struct PlainSaturation
{
    void prepare (double rate, std::size_t numChannels)
    {
        fs = static_cast<float> (rate);
        channels = numChannels;
        // One-pole step with a 20 ms time constant: at 48000 Hz that is 960 samples, so each frame
        // closes about 0.1 % of the remaining gap. The filter coefficients below use 10 ms.
        glide = 1.0f - std::exp (-1.0f / (0.02f * fs));
        // Pole of the DC blocker at 10 Hz, as 62.83 is 2 pi times 10. At 48000 Hz it comes to
        // about 0.9987.
        dcPole = std::exp (-62.831856f / fs);
        tone.glide = tape.glide = 1.0f - std::exp (-1.0f / (0.01f * fs));
        // The targets are worked out again because both filter designs depend on fs, which has
        // only just been set. This has to come before the snaps below, or they would land on
        // coefficients for the old rate.
        setParameters (settings);
        for (auto* stage : { &tone, &tape })
        {
            stage->clearState();
            stage->snapToTarget();
        }
        for (auto* pair : { &drive, &output, &mix })
            pair->snapToTarget();
    }

    void setParameters (const SaturationSettings& s)
    {
        settings = s;
        // The mode switches at once, while gains and filter coefficients glide to their new
        // targets.
        mode = saturationModeFrom (s.mode);
        // NaN needs its own test because each comparison inside std::clamp is false for it, so it
        // would come out unchanged.
        const auto lowestIfNaN = [] (float v, float lo, float hi) { return std::isnan (v) ? lo : std::clamp (v, lo, hi); };
        const float g = std::pow (10.0f, lowestIfNaN (s.driveDb, 0.0f, 36.0f) / 20.0f);
        drive.target = g;
        mix.target = lowestIfNaN (s.mix, 0.0f, 1.0f);
        const float m = s.autoGain ? autoGainFactor (mode, g) : 1.0f;
        // Dividing by g takes the drive back out, and m makes up for what the curve squashes. For
        // Tape at 24 dB, g is 15.85 and m is 3.0808, so with outputDb at 0 the target is about
        // 0.194.
        output.target = std::pow (10.0f, lowestIfNaN (s.outputDb, -24.0f, 24.0f) / 20.0f) * m / g;
        tone.setTarget (designBiquad (BiquadType::highShelf, 4000.0f, 0.707f, lowestIfNaN (s.toneDb, -12.0f, 12.0f), fs));

        // The default set lets the signal through unchanged, which is what the modes other than
        // Tape need.
        BiquadCoefficients lowPass;
        if (mode == SaturationMode::tape)
        {
            // At 32000 Hz the 0.45 limit gives 14400 Hz, below the usual 16000. Staying under half
            // the rate keeps w below pi, so the sine below stays positive and the poles stable.
            const float f = std::max (10.0f, std::min (16000.0f, std::min (0.45f * fs, 30000.0f)));
            const float w = 6.2831855f * f / fs;
            // Dividing by 1.2 is dividing by twice the Q of 0.6.
            const float alpha = std::sin (w) / 1.2f;
            const float d = 1.0f + alpha;
            // Everything is divided by d so that a0 becomes 1. At DC the numerator and the
            // denominator both sum to 2(1 - cos w)/d, so low frequencies pass at gain 1.
            lowPass = { (1.0f - std::cos (w)) * 0.5f / d, (1.0f - std::cos (w)) / d, (1.0f - std::cos (w)) * 0.5f / d,
                        -2.0f * std::cos (w) / d, (1.0f - alpha) / d };
        }
        // Set in every mode, so that leaving Tape glides the filter back to pass-through.
        tape.setTarget (lowPass);
    }

    void process (float* const* ch, std::size_t numSamples)
    {
        for (std::size_t i = 0; i < numSamples; ++i)
        {
            // Smoothers move once per frame, outside the channel loop. Inside it, stereo would
            // glide twice as fast as mono and the two channels would get different gains.
            drive.advance (glide);
            output.advance (glide);
            mix.advance (glide);
            tone.glideAndLand();
            tape.glideAndLand();

            for (std::size_t c = 0; c < channels; ++c)
            {
                // The guarded sample feeds both the curve and the dry side of the mix, so a raw
                // bad input reaches neither.
                const float d = guardSample (ch[c][i]);
                // The highest drive, 36 dB, is a gain of about 63, so this limit acts only on
                // inputs beyond roughly 15.8.
                const float a = std::clamp (d * drive.current, -1000.0f, 1000.0f);
                const float s = saturationCurve (mode, a);
                // The difference of successive inputs is zero for a steady offset, and the pole
                // lets what is left die away. The previous input and output must be read here
                // before the next two lines overwrite them.
                float y = s - dcIn[c] + dcPole * dcOut[c];
                dcIn[c] = s;
                dcOut[c] = y;
                y = tone.processSample (tape.processSample (y, c), c);
                // Written as the dry sample plus a scaled difference, so a mix of 0 gives back d
                // exactly. The algebraically equal d * (1 - mix) + wet * mix rounds differently
                // and would break the bit comparison.
                ch[c][i] = d + mix.current * (y * output.current - d);
            }
        }
    }

    SaturationSettings settings;
    SaturationMode mode = SaturationMode::tube;
    float fs = 48000.0f, glide = 0.0f, dcPole = 0.0f;
    // At most 2, since the DC blocker memories below hold two entries.
    std::size_t channels = 2;
    GlidePair drive { 1.0f, 1.0f }, output { 1.0f, 1.0f }, mix { 1.0f, 1.0f };
    std::array<float, 2> dcIn {}, dcOut {};
    FilterStage tone, tape;
};
} // namespace

// The cubic a - a^3 / 6.75 gives 1.5 - 3.375 / 6.75 = 1 at a = 1.5, where its slope 1 - 3a^2 /
// 6.75 is 0, so it joins the flat part without a corner.
TEST (SaturationCurve, ClipReachesExactlyOneAtOneAndAHalfAndMeetsItWithSlopeZero)
{
    for (const float a : { 1.5f, 1.6f, 3.0f, 1000.0f })
    {
        EXPECT_EQ (saturationCurve (SaturationMode::clip, a), 1.0f) << a;
        EXPECT_EQ (saturationCurve (SaturationMode::clip, -a), -1.0f) << a;
    }

    const float below = std::nextafter (1.5f, 0.0f);
    EXPECT_NEAR (saturationCurve (SaturationMode::clip, below), 1.0f, 1e-6f);
    // With zero slope at the join, a step back of 0.01 changes the value by only about 0.000067. A
    // slope of even 0.02 there would change it by 0.0002 and fail.
    EXPECT_NEAR (saturationCurve (SaturationMode::clip, 1.5f) - saturationCurve (SaturationMode::clip, 1.49f), 0.0f, 1e-4f);
}

// Each curve against its formula in double precision over the driven span, and through the origin
// with slope 1.
TEST (SaturationCurve, EveryCurveFollowsItsFormulaAndLeavesTheOriginWithSlopeOne)
{
    // The tube curve is tanh shifted by 0.25. Subtracting t brings it back through the origin, and
    // 1 - t * t is the slope of tanh at that point, so dividing by it restores slope 1.
    const double t = std::tanh (0.25);
    const auto formula = [t] (SaturationMode mode, double a)
    {
        switch (mode)
        {
            case SaturationMode::tube: return (std::tanh (a + 0.25) - t) / (1.0 - t * t);
            case SaturationMode::tape: return std::tanh (a);
            case SaturationMode::clip: return std::fabs (a) >= 1.5 ? std::copysign (1.0, a) : a - a * a * a / 6.75;
        }
        return 0.0;
    };

    for (const auto mode : allModes)
    {
        // Exact zero matters for the tube: any remainder of the shift would turn silence into an
        // offset.
        EXPECT_EQ (saturationCurve (mode, 0.0f), 0.0f);

        const float h = 1.0e-4f;
        // A difference taken evenly on both sides cancels the even part of the curve, so the
        // tube's asymmetry does not bias the slope.
        const double slope = (static_cast<double> (saturationCurve (mode, h)) - saturationCurve (mode, -h)) / (2.0 * h);
        EXPECT_NEAR (slope, 1.0, 1e-4) << static_cast<int> (mode);

        // Repeated adding of 0.001 drifts a little, but the curve and the formula get the same a,
        // so the drift does no harm.
        for (float a = -4.0f; a <= 4.0f; a += 0.001f)
            ASSERT_NEAR (saturationCurve (mode, a), formula (mode, static_cast<double> (a)), 4e-7) << static_cast<int> (mode) << " at " << a;
    }
}

// The factor takes the drive as a linear gain, not in dB. It is above 1 even at 0 dB, since the
// curves already squash a peak of 0.25 slightly; at 24 dB that peak is driven to about 4, and the
// factor reaches roughly 3.
TEST (SaturationCurve, AutoGainFactorRestoresTheLevelOfAMinusTwelveDecibelSine)
{
    struct Case { SaturationMode mode; float driveDb; double expected; };
    const Case cases[] = {
        { SaturationMode::tube, 0.0f, 1.011519 }, { SaturationMode::tube, 6.0f, 1.045826 },
        { SaturationMode::tube, 12.0f, 1.179389 }, { SaturationMode::tube, 24.0f, 2.830121 },
        { SaturationMode::tape, 0.0f, 1.015678 }, { SaturationMode::tape, 6.0f, 1.061329 },
        { SaturationMode::tape, 12.0f, 1.229258 }, { SaturationMode::tape, 24.0f, 3.080798 },
        { SaturationMode::clip, 0.0f, 1.007057 }, { SaturationMode::clip, 6.0f, 1.028664 },
        { SaturationMode::clip, 12.0f, 1.124025 }, { SaturationMode::clip, 24.0f, 3.008611 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (autoGainFactor (c.mode, std::pow (10.0f, c.driveDb / 20.0f)), c.expected, 1e-6)
            << static_cast<int> (c.mode) << " at " << c.driveDb << " dB";
}

// At an amplitude of 0.001 the curve is practically straight, so the make-up gain for Tube at 0 dB
// shows in full: 1.011519 is about 0.0995 dB.
TEST (SaturationEngine, DefaultsRaiseAQuietSineByTheAutoGainFactorAtZeroDrive)
{
    EXPECT_NEAR (sineGainDb (SaturationSettings {}, 1000.0, 0.001f), 20.0 * std::log10 (1.011519), 0.002);
}

// The output gain divides the drive back out, so without auto gain a quiet signal keeps its level
// whatever the drive and curve (Tape's low-pass takes about 0.013 dB at 1 kHz).
TEST (SaturationEngine, WithoutAutoGainAQuietSineKeepsItsLevelAtAnyDrive)
{
    // Even at 24 dB the driven peak is only about 0.016, where tanh loses less than 0.001 dB, so
    // the tolerance is left for the filters.
    for (const auto mode : allModes)
        for (const float driveDb : { 0.0f, 12.0f, 24.0f })
            EXPECT_NEAR (sineGainDb (settingsFor (mode, driveDb, false), 1000.0, 0.001f), 0.0, 0.02)
                << static_cast<int> (mode) << " at " << driveDb << " dB";
}

// Tube loses a little to the DC blocker, which removes the offset its asymmetry adds.
TEST (SaturationEngine, AutoGainHoldsAMinusTwelveDecibelSineNearItsLevelInEveryMode)
{
    for (const auto mode : allModes)
        for (const float driveDb : { 0.0f, 12.0f, 24.0f })
        {
            auto engine = preparedEngine (settingsFor (mode, driveDb));
            const auto length = static_cast<std::size_t> (engineRate / 4);
            auto signal = sine (length, 1000.0, 0.2511886f);
            // Copied before processing, because the engine overwrites its input.
            const auto dry = signal.left;
            process (engine, signal);

            // Energy is compared instead of a fitted sine, so the harmonics the curve adds count
            // towards the level too.
            double dryEnergy = 0.0, wetEnergy = 0.0;
            for (std::size_t i = length / 2; i < length; ++i)
            {
                dryEnergy += static_cast<double> (dry[i]) * dry[i];
                wetEnergy += static_cast<double> (signal.left[i]) * signal.left[i];
            }
            EXPECT_NEAR (10.0 * std::log10 (wetEnergy / dryEnergy), 0.0, 0.25)
                << static_cast<int> (mode) << " at " << driveDb << " dB";
        }
}

// A 4 kHz high shelf: flat well below, the full gain well above, half the gain in dB at 4 kHz.
TEST (SaturationEngine, ToneShelfsTheHighsAroundFourKilohertz)
{
    for (const float toneDb : { -6.0f, 6.0f })
    {
        // Clip at 0 dB drive with a tiny sine is practically linear, which leaves the shelf as the
        // only thing that shapes the measured gain.
        auto s = settingsFor (SaturationMode::clip, 0.0f, false);
        s.toneDb = toneDb;
        const auto shelf = asArray (designBiquad (BiquadType::highShelf, 4000.0f, 0.707f, toneDb, engineRate));

        for (const double frequency : { 200.0, 4000.0, 20000.0 })
        {
            const double expected = 20.0 * std::log10 (std::abs (response (shelf, frequency, engineRate)));
            // Holds the engine to the designed response. The two checks after the loop hold the
            // design itself to its half-gain and full-gain points.
            EXPECT_NEAR (sineGainDb (s, frequency, 0.001f), expected, 0.01) << toneDb << " dB at " << frequency << " Hz";
        }
        EXPECT_NEAR (20.0 * std::log10 (std::abs (response (shelf, 4000.0, engineRate))), toneDb / 2.0, 0.05);
        EXPECT_NEAR (20.0 * std::log10 (std::abs (response (shelf, 40000.0, engineRate))), toneDb, 0.1);
    }
}

// Equality from the first sample needs the mix to start at 0 instead of gliding there. It also
// needs a finite wet path, as 0 times NaN or infinity is NaN.
TEST (SaturationEngine, MixZeroReturnsTheInputUnchangedAtAnyDrive)
{
    for (const auto mode : allModes)
    {
        auto s = settingsFor (mode, 24.0f);
        s.mix = 0.0f;
        auto engine = preparedEngine (s);
        auto signal = noise (4096, 7);
        const auto dry = signal;
        process (engine, signal);
        EXPECT_EQ (signal.left, dry.left);
        EXPECT_EQ (signal.right, dry.right);
    }
}

// The wet path does not depend on the mix, so once the mix has landed on 1 the output is that of
// an engine that started at 1. A plain single-precision glide stops short of 1 and never gets there.
TEST (SaturationEngine, MixMovedWhilePlayingLandsExactlyOnItsTarget)
{
    // The higher rate is the harder case: the glide's step per sample shrinks as the rate grows,
    // so rounding swallows it further from the target.
    for (const double rate : { engineRate, SaturationEngine::oversampling * 384000.0 })
    {
        auto fromZero = settingsFor (SaturationMode::tape, 12.0f);
        fromZero.mix = 0.0f;
        auto moving = preparedEngine (fromZero, rate);
        auto reference = preparedEngine (settingsFor (SaturationMode::tape, 12.0f), rate);
        // Set after prepare, so the mix glides from 0 while the reference has been at 1 from the
        // start.
        moving.setParameters (settingsFor (SaturationMode::tape, 12.0f));

        // One second is fifty time constants of the mix glide, ample time to land before the last
        // 1000 samples are compared.
        const auto length = static_cast<std::size_t> (rate);
        auto a = noise (length, 3, 0.5f);
        auto b = a;
        process (moving, a);
        process (reference, b);
        EXPECT_EQ (std::vector<float> (a.left.end() - 1000, a.left.end()), std::vector<float> (b.left.end() - 1000, b.left.end()))
            << rate;
    }
}

// A plain glide of the shelf's coefficients stalls off its design at these rates and, high up,
// passes through unstable sets.
TEST (SaturationEngine, ToneMovedWhilePlayingLandsOnItsDesignAndStaysStable)
{
    for (const double host : { 48000.0, 384000.0 })
    {
        const double rate = SaturationEngine::oversampling * host;
        auto engine = preparedEngine (SaturationSettings {}, rate);
        auto s = SaturationSettings {};
        s.toneDb = 6.0f;
        engine.setParameters (s);

        auto block = noise (64, 11, 0.3f);
        for (std::size_t done = 0; done < static_cast<std::size_t> (rate / 2); done += 64)
        {
            // The same block goes through again and again, each output becoming the next input.
            // Only the coefficients are checked, so its level does not matter.
            process (engine, block);
            ASSERT_TRUE (engine.getToneFilter().hasStablePoles()) << host << " after " << done;
        }
        // Exact equality after half a second, fifty time constants of the coefficient glide: close
        // to the design is not enough.
        EXPECT_EQ (engine.getToneFilter().coefs, asArray (designBiquad (BiquadType::highShelf, 4000.0f, 0.707f, 6.0f, rate))) << host;
    }
}

// The low-pass of a Q of 0.6 passes 0.6 at its corner: 16 kHz wherever the rate allows, else 0.45 of
// the rate, and an unusable rate runs at 1 kHz.
TEST (SaturationEngine, TapeLowPassSitsAtSixteenKilohertzOrBelowNearlyHalfTheRate)
{
    // The requested rate and the rate the engine really runs at are kept apart. NaN, zero and
    // negative rates run at 1000 Hz, giving a corner of 0.45 * 1000 = 450 Hz, while infinite or
    // huge ones are held at 3072000 Hz.
    struct Case { double rate; double runsAt; double cornerHz; };
    const Case cases[] = {
        { 32000.0, 32000.0, 14400.0 }, { engineRate, engineRate, 16000.0 },
        { static_cast<double> (notANumber), 1000.0, 450.0 }, { 0.0, 1000.0, 450.0 }, { -1.0, 1000.0, 450.0 },
        { std::numeric_limits<double>::infinity(), 3072000.0, 16000.0 }, { 1.0e12, 3072000.0, 16000.0 },
    };

    for (const auto& c : cases)
    {
        const auto engine = preparedEngine (settingsFor (SaturationMode::tape, 0.0f), c.rate);
        EXPECT_EQ (engine.getSampleRate(), c.runsAt) << c.rate;
        // The response is taken at the rate in use, since the requested one may be NaN or
        // infinite.
        EXPECT_NEAR (std::abs (response (engine.getTapeFilter().coefs, c.cornerHz, c.runsAt)), 0.6, 1e-3) << c.rate;
    }

    const auto tube = preparedEngine (settingsFor (SaturationMode::tube, 0.0f));
    EXPECT_EQ (tube.getTapeFilter().coefs, asArray (BiquadCoefficients {}));
}

// A NaN field takes its clamp's lower end (drive 0, tone -12 dB, mix 0, output -24 dB) and the
// engine carries on once the field is sound again.
TEST (SaturationEngine, NaNSettingsTakeTheLowerEndsAndRecover)
{
    const auto base = settingsFor (SaturationMode::tube, 12.0f);
    // A pointer to member lets one loop break each field in turn and set the same field of the
    // reference to its lower end.
    struct Case { float SaturationSettings::*field; float lowerEnd; };
    const Case cases[] = {
        { &SaturationSettings::driveDb, 0.0f }, { &SaturationSettings::toneDb, -12.0f },
        { &SaturationSettings::mix, 0.0f }, { &SaturationSettings::outputDb, -24.0f },
    };

    for (const auto& c : cases)
    {
        auto broken = base, lowest = base;
        broken.*c.field = notANumber;
        lowest.*c.field = c.lowerEnd;

        auto engine = preparedEngine (base);
        auto reference = preparedEngine (base);
        auto a = noise (4096, 5, 0.5f);
        auto b = a;
        for (std::size_t offset = 0; offset < 4096; offset += 512)
        {
            // The settings are sent again before each of the eight blocks, so the NaN arrives both
            // at the start and in the middle of running glides.
            engine.setParameters (broken);
            reference.setParameters (lowest);
            float* pa[] = { a.left.data() + offset, a.right.data() + offset };
            float* pb[] = { b.left.data() + offset, b.right.data() + offset };
            engine.process (pa, 512);
            reference.process (pb, 512);
        }
        // NaN never equals itself, so this also fails if one reached the left output.
        EXPECT_EQ (a.left, b.left);

        engine.setParameters (base);
        auto after = sine (static_cast<std::size_t> (engineRate / 4), 1000.0, 0.25f);
        process (engine, after);
        // A NaN left in a filter or gain would fail here too, because comparing NaN with 0.2 is
        // false.
        EXPECT_GT (fittedAmplitude (after.left.data(), after.left.size() / 2, after.left.size(), 1000.0, engineRate), 0.2);
    }
}

// The engine works in passes over chunks of a block; a frame-by-frame rendering with the same shared
// pieces gives the same bits, through drive, mode, tone and mix changes, bad samples and any block size.
TEST (SaturationEngine, OutputIsBitIdenticalToAFrameByFrameRendering)
{
    for (const std::size_t channels : { std::size_t { 1 }, std::size_t { 2 } })
    {
        SaturationEngine engine;
        PlainSaturation plain;
        engine.prepare (engineRate, channels);
        plain.prepare (engineRate, channels);

        auto fast = noise (96000, 9, 0.8f);
        // The NaN sits on the left channel because a mono run leaves the right one untouched, and
        // a NaN remaining there would make even identical vectors compare unequal.
        fast.left[1000] = notANumber;
        fast.right[2000] = std::numeric_limits<float>::infinity();
        // Finite, but so near the top of the float range that multiplying by the drive can
        // overflow.
        fast.left[3000] = 3.4e38f;
        auto slow = fast;

        std::mt19937 generator (21);
        std::uniform_int_distribution<std::size_t> blockSize (1, 2500);
        std::size_t offset = 0, changes = 0;
        while (offset < fast.left.size())
        {
            // A new setting every few blocks: every mode, and Tape entered and left while filters run.
            if (++changes % 3 == 0)
            {
                // Different divisors keep the fields from changing in step. At changes = 3 they
                // give mode number 1, drive 21 dB, tone -3 dB, mix 0.75, output 0 dB and auto gain
                // off.
                SaturationSettings s;
                s.mode = static_cast<std::int32_t> ((changes / 3) % 4);
                s.driveDb = static_cast<float> ((changes * 7) % 30);
                s.toneDb = static_cast<float> (changes % 13) - 6.0f;
                s.mix = static_cast<float> (changes % 5) / 4.0f;
                s.outputDb = static_cast<float> (changes % 7) - 3.0f;
                s.autoGain = changes % 2 == 0;
                engine.setParameters (s);
                plain.setParameters (s);
            }

            // Both renderings get the same block, cut short at the end of the signal, so setting
            // changes fall on the same frame in each.
            const auto n = std::min (blockSize (generator), fast.left.size() - offset);
            // In mono the second pointer is null, so touching a channel beyond the prepared count
            // would crash rather than go unnoticed.
            float* pf[] = { fast.left.data() + offset, channels == 2 ? fast.right.data() + offset : nullptr };
            float* ps[] = { slow.left.data() + offset, channels == 2 ? slow.right.data() + offset : nullptr };
            engine.process (pf, n);
            plain.process (ps, n);
            offset += n;
        }

        ASSERT_EQ (fast.left, slow.left) << channels;
        ASSERT_EQ (fast.right, slow.right) << channels;
    }
}
