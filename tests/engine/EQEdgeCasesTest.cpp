/*
 * Checks the equaliser where float arithmetic is tightest: very low corners at very high rates,
 * sections at 0 dB and blocks with fewer or more channels than were prepared. Filter designs are
 * compared directly with the same formulas in double precision, as gain at chosen frequencies and
 * as pole positions. The other tests play sines, constant signals or noise through an engine and
 * look at the samples that come out. As settings go in before prepare, an engine starts at its
 * final response; the tests of moving settings call setParameters again during playback.
 */
#include "core/dsp/BiquadDesigner.h"
#include "plugins/eq/EQEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Audio
{
    explicit Audio (std::size_t n) : left (n), right (n) {}
    std::vector<float> left, right;
};

// Left and right take turns drawing from one generator, so a longer signal with the same seed
// begins with the same samples as a shorter one.
Audio noise (std::size_t n, float amplitude, unsigned seed = 7)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    Audio a (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        a.left[i] = uniform (random);
        a.right[i] = uniform (random);
    }
    return a;
}

// Each sample is computed from its index in double precision, so no phase error builds up over
// long runs at high rates.
Audio sine (double frequency, double amplitude, double rate, std::size_t n)
{
    Audio a (n);
    for (std::size_t i = 0; i < n; ++i)
        a.left[i] = a.right[i] = static_cast<float> (amplitude * std::sin (twoPi * frequency * static_cast<double> (i) / rate));
    return a;
}

// Processes in place, so a test that needs the input must copy it first. The last block is
// shortened to what remains.
void run (EQEngine& engine, Audio& audio, std::size_t blockSize = 512)
{
    for (std::size_t start = 0; start < audio.left.size(); start += blockSize)
    {
        const auto n = std::min (blockSize, audio.left.size() - start);
        float* channels[] = { audio.left.data() + start, audio.right.data() + start };
        engine.process (channels, 2, n, nullptr);
    }
}

EQEngine preparedEngine (const EQSettings& settings, double rate)
{
    EQEngine engine;
    engine.setParameters (settings);
    engine.prepare (rate, 2);
    return engine;
}

std::size_t samplesFor (double seconds, double rate) { return static_cast<std::size_t> (seconds * rate); }

bool allFinite (const Audio& a)
{
    const auto finite = [] (float x) { return std::isfinite (x); };
    return std::all_of (a.left.begin(), a.left.end(), finite) && std::all_of (a.right.begin(), a.right.end(), finite);
}

// The cookbook section in double precision: the response a design stands for.
struct ExactSection
{
    double b0, b1, b2, a0, a1, a2;

    double gainDbAt (double frequency, double rate) const
    {
        // z1 stands for a delay of one sample at this frequency. Dividing the two polynomials
        // gives the complex gain, so a0 need not be 1: a common factor cancels.
        const auto z1 = std::polar (1.0, -twoPi * frequency / rate);
        const auto z2 = z1 * z1;
        return 20.0 * std::log10 (std::abs ((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2)));
    }
};

ExactSection exactDesign (BiquadType type, double f, double q, double gainDb, double rate)
{
    const double w0 = twoPi * f / rate, c = std::cos (w0), s = std::sin (w0);
    // A is the square root of the linear gain, because the bell applies it once above and once
    // below the fraction. At 6 dB A is about 1.413, and the gain at the centre is A * A, about
    // 1.995.
    const double A = std::pow (10.0, gainDb / 40.0), alpha = s / (2.0 * q);
    // The shelf term has a fixed Q of 1 / sqrt (2) built in, so the shelves ignore the q argument.
    const double r = 2.0 * std::sqrt (A) * s / std::sqrt (2.0);

    switch (type)
    {
        case BiquadType::bell:
            return { 1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A };
        case BiquadType::lowShelf:
            return { A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - r),
                     (A + 1) + (A - 1) * c + r, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r };
        case BiquadType::highShelf:
            return { A * ((A + 1) + (A - 1) * c + r), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - r),
                     (A + 1) - (A - 1) * c + r, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - r };
        case BiquadType::highPass:
            return { (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha };
        case BiquadType::lowPass:
            return { (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha };
        case BiquadType::bandPass:
            return { alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha };
    }
    // Reached only by a value outside the listed types, for which the section passes its input
    // through.
    return { 1, 0, 0, 1, 0, 0 };
}

double designGainDbAt (const BiquadCoefficients& c, double frequency, double rate)
{
    // The float design is already divided by a0 and does not store it, so 1.0 takes its place.
    return ExactSection { c.b0, c.b1, c.b2, 1.0, c.a1, c.a2 }.gainDbAt (frequency, rate);
}

// For a second-order section these two conditions are equivalent to both poles lying inside the
// unit circle. The values are widened first because 1 + a2 in float can round up to 2 when a2 is
// just below 1, hiding how close a pole is to the edge. A pole exactly on the circle, as with a1 =
// -2 and a2 = 1, fails.
bool polesStrictlyInside (const BiquadCoefficients& c)
{
    const double a1 = c.a1, a2 = c.a2;
    return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
}
} // namespace

TEST (EQEdgeCases, ProcessesOnlyTheChannelsBothTheBlockAndThePrepareStepHave)
{
    EQSettings boosted;
    // The values are frequency, gain and Q. A 6 dB boost roughly doubles a 1 kHz sine of 0.25 to
    // 0.5, so a peak above 0.45 shows that the filter ran.
    boosted.bells[1] = { 1000.0f, 6.0f, 1.0f };

    {
        auto engine = preparedEngine (boosted, 48000.0);
        auto audio = sine (1000.0, 0.25, 48000.0, 4096);
        const auto input = audio.left;
        // The second pointer is null, so touching a channel beyond the count of 1 would crash
        // rather than go unnoticed.
        float* mono[] = { audio.left.data(), nullptr };
        engine.process (mono, 1, audio.left.size(), nullptr);
        EXPECT_GT (*std::max_element (audio.left.begin(), audio.left.end()), 0.45f) << "a stereo-prepared EQ filters a mono block";

        float* none[] = { nullptr, nullptr };
        engine.process (none, 0, 64, nullptr);
    }
    {
        EQEngine engine;
        engine.setParameters (boosted);
        engine.prepare (48000.0, 1);
        auto audio = sine (1000.0, 0.25, 48000.0, 4096);
        const auto right = audio.right;
        run (engine, audio);
        EXPECT_EQ (audio.right, right) << "a mono-prepared EQ leaves the second channel of a stereo block alone";
        EXPECT_GT (*std::max_element (audio.left.begin(), audio.left.end()), 0.45f);
    }
}

// The lowest settings the EQ offers, where a single-precision design runs out of room at high rates.
TEST (EQEdgeCases, LowSectionsAtHighRatesKeepTheirPolesInsideAndTheirPassbandTrue)
{
    struct Section
    {
        BiquadType type;
        float frequency, q, gainDb;
    };
    std::vector<Section> sections;
    // Whole-number steps are exact in float, so the loop does reach 40 Hz: 31 corners, each as a
    // high-pass and a low-pass.
    for (float f = 10.0f; f <= 40.0f; f += 1.0f)
        for (const auto type : { BiquadType::highPass, BiquadType::lowPass })
            sections.push_back ({ type, f, 0.707f, 0.0f });
    for (const float g : { -18.0f, -6.0f, 6.0f, 18.0f })
    {
        sections.push_back ({ BiquadType::lowShelf, 30.0f, 0.707f, g });
        sections.push_back ({ BiquadType::highShelf, 1000.0f, 0.707f, g });
        for (const float q : { 0.1f, 0.2f, 1.0f, 3.0f, 10.0f })
            sections.push_back ({ BiquadType::bell, 30.0f, q, g });
    }

    // The room is smallest at 10 Hz and 384 kHz, where 1 + a1 + a2 is about 2.7e-8. The float
    // spacing of a1 near -2 is about 1.2e-7, so a coefficient that is simply rounded can put a
    // pole on or outside the circle.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        for (const auto& s : sections)
        {
            const auto design = designBiquad (s.type, s.frequency, s.q, s.gainDb, rate);
            // The same float settings are widened to double here, so both designs describe the
            // same filter and differ only in how the coefficients were computed.
            const auto exact = exactDesign (s.type, s.frequency, s.q, s.gainDb, rate);
            SCOPED_TRACE (testing::Message() << rate << " Hz, type " << static_cast<int> (s.type) << ", " << s.frequency
                                             << " Hz, Q " << s.q << ", " << s.gainDb << " dB");

            EXPECT_TRUE (polesStrictlyInside (design));

            // Away from the corner, where the float grid of a1 and a2 still resolves the design: the
            // low-pass at DC, everything else from 1 kHz up.
            const std::vector<double> probes = s.type == BiquadType::lowPass
                                                   ? std::vector<double> { 0.0 }
                                                   : std::vector<double> { 1000.0, 5000.0, 15000.0 };
            // For the low-pass at DC the gain is the ratio of two tiny sums, b0 + b1 + b2 over 1 +
            // a1 + a2. Rounding either one alone would shift the whole passband.
            for (const double f : probes)
                EXPECT_NEAR (designGainDbAt (design, f, rate), exact.gainDbAt (f, rate), 0.1) << "at " << f << " Hz";
        }
}

TEST (EQEdgeCases, HighPassAtItsLowestAtTheHighestRatesAddsNoOffset)
{
    struct Case
    {
        double rate;
        float highPassHz;
    };
    for (const auto& c : { Case { 384000.0, 18.0f }, Case { 352800.0, 16.0f }, Case { 384000.0, 10.0f } })
    {
        EQSettings s;
        s.highPassOn = true;
        s.highPassHz = c.highPassHz;
        auto engine = preparedEngine (s, c.rate);

        const double amplitude = std::pow (10.0, -18.0 / 20.0);
        // The first second lets the start-up of the filter die away, and only the last half second
        // is measured.
        auto audio = sine (1000.0, amplitude, c.rate, samplesFor (1.5, c.rate));
        run (engine, audio);

        const auto tail = samplesFor (0.5, c.rate);
        double sum = 0.0, peak = 0.0;
        // Half a second holds 500 whole periods of the 1 kHz sine, so the sine adds nothing to the
        // mean and whatever is left is an offset. The peak is taken as well, since an offset or a
        // wrong passband gain would move it away from -18 dB.
        for (auto i = audio.left.size() - tail; i < audio.left.size(); ++i)
        {
            sum += audio.left[i];
            peak = std::max (peak, static_cast<double> (std::fabs (audio.left[i])));
        }
        // What is left is the float section's own rounding noise near DC, some 50 dB down.
        EXPECT_NEAR (sum / static_cast<double> (tail), 0.0, 1e-3) << c.rate << " Hz, " << c.highPassHz << " Hz";
        EXPECT_NEAR (20.0 * std::log10 (peak), -18.0, 0.25) << c.rate << " Hz, " << c.highPassHz << " Hz";
    }
}

TEST (EQEdgeCases, LowPassAtItsLowestAtTheHighestRatesPassesDc)
{
    for (const double rate : { 352800.0, 384000.0 })
        for (const float lowPassHz : { 14.0f, 16.0f, 18.0f })
        {
            EQSettings s;
            s.lowPassOn = true;
            s.lowPassHz = lowPassHz;
            auto engine = preparedEngine (s, rate);

            // A constant input settles at input times DC gain, so after one second the last sample
            // alone shows that gain. The 0.1 dB allowed is a little over 1 %.
            Audio dc (samplesFor (1.0, rate));
            std::fill (dc.left.begin(), dc.left.end(), 0.25f);
            std::fill (dc.right.begin(), dc.right.end(), 0.25f);
            run (engine, dc);
            EXPECT_NEAR (20.0 * std::log10 (dc.left.back() / 0.25f), 0.0, 0.1) << rate << " Hz, " << lowPassHz << " Hz";
        }
}

TEST (EQEdgeCases, RatesAboveTheSupportedRangeStayStableAndRecover)
{
    for (const double rate : { 705600.0, 768000.0 })
    {
        // A 10 Hz high-pass together with an 18 dB shelf at 30 Hz keeps poles very close to the
        // unit circle at these rates, where an unstable section would soon grow without limit.
        EQSettings extreme;
        extreme.highPassOn = true;
        extreme.highPassHz = 10.0f;
        extreme.lowShelfHz = 30.0f;
        extreme.lowShelfGainDb = 18.0f;
        auto engine = preparedEngine (extreme, rate);

        auto audio = noise (samplesFor (0.5, rate), 0.5f);
        run (engine, audio);
        EXPECT_TRUE (allFinite (audio)) << rate;

        // The defaults arrive without a new prepare, so the filter memory from the extreme
        // settings has to fade while audio runs. Only the last 4096 samples of the following
        // second are compared, and with a tolerance.
        engine.setParameters (EQSettings {});
        auto after = noise (samplesFor (1.0, rate), 0.5f, 11);
        const auto input = after;
        run (engine, after);
        EXPECT_TRUE (allFinite (after)) << rate;
        for (auto i = after.left.size() - 4096; i < after.left.size(); ++i)
            ASSERT_NEAR (after.left[i], input.left[i], 5e-3f) << rate << " Hz: back at the defaults, sample " << i;
    }

    // Anything above 768 kHz runs as 768 kHz.
    EQSettings s;
    s.bells[0] = { 300.0f, 6.0f, 1.0f };
    auto bounded = preparedEngine (s, 768000.0);
    // A billion hertz has to give the very same samples as 768000, which shows that the limit
    // applies to every value derived from the rate.
    auto unbounded = preparedEngine (s, 1.0e9);
    auto a = noise (20000, 0.5f);
    auto b = a;
    run (bounded, a);
    run (unbounded, b);
    EXPECT_EQ (a.left, b.left);
}

TEST (EQEdgeCases, ZeroDecibelSectionsPassAudioBitForBitAtEveryRate)
{
    EQSettings lowBells;
    // With 0 dB A is 1, so the bell's numerator and denominator are the same and its ideal
    // response is exactly 1. A corner at 30 Hz with a Q of 10 still puts the poles close to the
    // circle, where any rounding left in the path would show.
    for (auto& bell : lowBells.bells)
        bell = { 30.0f, 0.0f, 10.0f };
    lowBells.lowShelfHz = 30.0f;

    for (const double rate : { 44100.0, 96000.0, 192000.0, 384000.0 })
        for (const auto& setting : { EQSettings {}, lowBells })
        {
            auto engine = preparedEngine (setting, rate);
            auto audio = noise (samplesFor (0.2, rate), 0.5f);
            const auto input = audio;
            // Blocks of 397 samples fall on uneven positions, so the result cannot depend on a
            // round block size.
            run (engine, audio, 397);
            EXPECT_EQ (audio.left, input.left) << rate;
            EXPECT_EQ (audio.right, input.right) << rate;
        }
}

// A bell moved off 0 dB and back while playing: the earlier response dies away through the poles,
// so the output joins its input without a step once the glide has landed.
TEST (EQEdgeCases, BellMovedAwayAndBackToZeroDecibelsRejoinsItsInputWithoutAStep)
{
    for (const double rate : { 48000.0, 384000.0 })
    {
        EQSettings s;
        s.bells[0] = { 60.0f, 0.0f, 4.0f };
        auto engine = preparedEngine (s, rate);

        const auto n = samplesFor (3.0, rate);
        // The sine sits on the centre of the bell, where the 6 dB move has its full effect and the
        // output moves furthest from the input.
        auto audio = sine (60.0, 0.25, rate, n);
        const auto input = audio;

        std::size_t start = 0;
        // Continues from the position the previous call reached, since start is captured by
        // reference. That keeps the audio continuous across the setting changes.
        const auto runFor = [&] (double seconds)
        {
            // The second call asks for 3 seconds although half a second has already run, so the
            // limit of n makes it stop at the end of the buffer.
            const auto end = std::min (n, start + samplesFor (seconds, rate));
            for (; start < end; start += 256)
            {
                const auto count = std::min<std::size_t> (256, end - start);
                float* channels[] = { audio.left.data() + start, audio.right.data() + start };
                engine.process (channels, 2, count, nullptr);
            }
        };

        s.bells[0].gainDb = 6.0f;
        engine.setParameters (s);
        runFor (0.5);
        // Returning to 0 dB takes the boost away, but the filter memory still holds the ringing of
        // the boosted bell, which has to decay before output and input can be equal.
        s.bells[0].gainDb = 0.0f;
        engine.setParameters (s);
        runFor (3.0);

        // The last sample the output differs from the input, and by how much.
        std::size_t last = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (audio.left[i] != input.left[i])
                last = i;
        // Output and input must be identical for at least the last half second, not merely close.
        ASSERT_LT (last, n - samplesFor (0.5, rate)) << rate << " Hz: output and input join";
        // This is the size of the jump at the moment they join: 0.25 * 1e-4 is 2.5e-5, or 80 dB
        // below the sine's amplitude.
        EXPECT_LT (std::fabs (audio.left[last] - input.left[last]), 0.25f * 1e-4f) << rate << " Hz: no step (-80 dB) where they join";
    }
}
