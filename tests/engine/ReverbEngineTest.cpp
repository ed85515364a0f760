/*
 * Tests a reverb engine by what it renders: seeded noise or a single impulse goes through it in
 * place, and the result is compared with another rendering or measured for decay, onset, level and
 * correlation. Helpers build settings, prepare an engine with them and feed it audio block by
 * block. The engine carries its state from call to call, so the order of setting, preparing and
 * processing decides whether a value glides or holds from the first sample. PlainReverb renders
 * the same algorithm in plain steps, and the last test demands equal samples from both, so even a
 * reordered float sum counts.
 */
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FaithfulSine.h"
#include "core/dsp/FilterStage.h"
#include "core/dsp/GlidePair.h"
#include "core/dsp/OnePole.h"
#include "core/dsp/SampleGuard.h"
#include "plugins/effects/reverb/ReverbEngine.h"
#include "tests/support/ReverberationTime.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double rate48k = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Needs n of at least 1, since it writes the first sample of both channels.
StereoSignal impulse (std::size_t n)
{
    StereoSignal s (n);
    s.left[0] = s.right[0] = 1.0f;
    return s;
}

// The fixed seed makes equal calls give equal samples, so two engines can be fed the same input.
// Left and right draw in turn from one generator and therefore differ.
StereoSignal noise (std::size_t n, unsigned seed)
{
    StereoSignal s (n);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> amplitude (-1.0f, 1.0f);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.left[i] = amplitude (generator);
        s.right[i] = amplitude (generator);
    }
    return s;
}

// Renders [from, to) in place, with a shorter last block when the range is no multiple of
// blockSize. A to of 0 stands for the end of the audio. Splitting one signal over several calls
// lets a test change settings or look at the engine in between.
void run (ReverbEngine& engine, StereoSignal& audio, std::size_t from = 0, std::size_t to = 0, std::size_t blockSize = 512)
{
    to = to == 0 ? audio.size() : to;
    for (std::size_t start = from; start < to; start += blockSize)
    {
        const auto n = std::min (blockSize, to - start);
        float* channels[] = { audio.left.data() + start, audio.right.data() + start };
        engine.process (channels, 2, n);
    }
}

void runMono (ReverbEngine& engine, std::vector<float>& audio)
{
    float* channels[] = { audio.data() };
    engine.process (channels, 1, audio.size());
}

// Puts damping and both cuts at the open ends of their ranges and drops the dry signal and the
// pre-delay, so that a measurement sees little but the network itself. Decay and width keep their
// defaults.
ReverbSettings wetOnly (std::int32_t type)
{
    ReverbSettings s;
    s.type = type;
    s.predelayMs = 0.0f;
    s.dampingHz = 20000.0f;
    s.lowCutHz = 20.0f;
    s.highCutHz = 20000.0f;
    s.mix = 1.0f;
    return s;
}

// Settings go in before prepare, so they hold from the first sample. A test that wants a glide
// calls setParameters once more on the returned engine.
ReverbEngine preparedEngine (const ReverbSettings& settings, double rate = rate48k, std::size_t channels = 2)
{
    ReverbEngine engine;
    engine.setParameters (settings);
    engine.prepare (rate, channels);
    return engine;
}

double energy (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
    return sum;
}

// Takes a ratio of powers, hence the factor 10. A ratio of 0 gives minus infinity, which still
// passes a test for being below some level.
double decibels (double powerRatio) { return 10.0 * std::log10 (powerRatio); }

std::vector<float> leftImpulseResponse (const ReverbSettings& settings, double seconds)
{
    auto engine = preparedEngine (settings);
    auto audio = impulse (samplesFor (seconds, rate48k));
    run (engine, audio);
    return audio.left;
}

const char* const typeNames[] = { "Room", "Plate", "Hall", "Spring" };

// The reverb written step by step in the plainest way: every glide stepped every sample, every
// ring index taken modulo its size, the transform by its three loops. The engine must match it
// bit for bit.
class PlainReverb
{
public:
    // Each ring is longer than its longest delay. At 48 kHz the pre-delay ring has 12480 + 4
    // samples for at most 12000 of delay, and a network ring has 5716 for the hall's longest line
    // of about 4386 plus its modulation. The pre-delay, width and mix glide with a step made from
    // 50 ms, the filter stages with one made from 10 ms.
    PlainReverb (double rate, std::size_t channelCount)
        : fs (static_cast<float> (rate)), channels (channelCount),
          preDelay (static_cast<std::size_t> (std::ceil (0.26 * rate)) + 4),
          diffusers (4, std::vector<float> (static_cast<std::size_t> (std::ceil (0.018199998855590822 * rate)) + 4)),
          lines (8, std::vector<float> (static_cast<std::size_t> (std::ceil (0.11899999237060548 * rate)) + 4)),
          glide (onePoleStep (static_cast<float> (0.05 * rate)))
    {
        for (auto& stage : stages)
            stage.glide = onePoleStep (static_cast<float> (0.01 * rate));
    }

    // Turns settings into coefficients and glide targets. Lengths, gains, diffusion and damping
    // jump to their new values at once, while pre-delay, width, mix and the filters only get a new
    // target and move there during process.
    void set (const ReverbSettings& s)
    {
        // The finite check has to come before the clamp: a NaN would pass through std::clamp, and
        // plus infinity would end at the upper bound instead of the fallback c.
        const auto finiteOr = [] (float v, float lo, float hi, float c) { return std::isfinite (v) ? std::clamp (v, lo, hi) : c; };
        // Must be worked out before type is overwritten below, or a change of type would go
        // unnoticed.
        const bool restart = ! pushed || s.type != type;
        pushed = true;
        type = s.type;
        const auto t = static_cast<std::size_t> (std::clamp (s.type, 0, 3));
        const float size = std::array { 0.45f, 0.62f, 1.25f, 0.5f }[t];
        diffusion = std::array { 0.55f, 0.72f, 0.62f, 0.5f }[t];
        const float diffuserScale = t == 2 ? 1.3f : 1.0f;
        const std::array base { 29.7f, 37.1f, 41.1f, 43.7f, 53.0f, 59.9f, 67.7f, 73.1f };
        const std::array diffuserBase { 4.77f, 3.59f, 12.73f, 9.31f };
        const float decay = finiteOr (s.decaySeconds, 0.1f, 20.0f, 0.1f);
        float mean = 0.0f;
        for (std::size_t l = 0; l < 8; ++l)
        {
            // Length in samples, fraction kept because the lines are read with interpolation. The
            // plate's shortest line is 0.62 * 29.7 ms = 18.4 ms, or about 883.9 samples at 48 kHz.
            lengths[l] = size * base[l] * 0.001f * fs;
            mean += lengths[l] * 0.125f;
            // Sets the loss of one pass so that the passes made in decay seconds add up to a
            // factor of 0.001, which is 60 dB. For 883.9 samples at 48 kHz and a decay of 1.6 s
            // this is about 0.924. Longer lines lose more per pass, so the lines fade at the same
            // speed.
            gains[l] = std::pow (10.0f, -3.0f * lengths[l] / (fs * decay));
        }
        // Diffuser delays are cut to whole samples. The lower bound of 1 matters because a delay
        // of 0 would read the slot about to be overwritten, which holds the oldest sample, a full
        // ring back.
        for (std::size_t k = 0; k < 4; ++k)
            delays[k] = std::max<std::size_t> (1, static_cast<std::size_t> (diffuserScale * diffuserBase[k] * 0.001f * fs));
        const float g = std::pow (10.0f, -3.0f * mean / (fs * decay));
        // A loop with gain g gathers energy in proportion to 1 / (1 - g * g), and the root takes
        // that back so that long decays don't come out much louder. The power term then lets them
        // grow a little: it is 1 at 1.6 s and about 1.34 at 10 s.
        outputScale = std::pow (decay / 1.6f, 0.16f) * std::sqrt (std::max (1.0f - g * g, 0.0001f));
        // Coefficient of the one-pole low-pass inside the loop. Higher means duller: at 48 kHz,
        // 20000 Hz gives about 0.07 and 500 Hz about 0.94.
        dampingCoef = std::exp (-6.2831855f * finiteOr (s.dampingHz, 500.0f, 20000.0f, 500.0f) / fs);
        preDelaySamples.target = std::clamp (finiteOr (s.predelayMs, 0.0f, 250.0f, 0.0f) * 0.001f * fs, 0.0f,
                                             static_cast<float> (preDelay.size() - 2));
        float low = finiteOr (s.lowCutHz, 20.0f, 1000.0f, 20.0f), high = finiteOr (s.highCutHz, 1000.0f, 20000.0f, 1000.0f);
        // The spring narrows the band but never widens it: a low cut of 300 Hz stays at 300, while
        // one of 20 Hz is raised to 180.
        if (t == 3)
        {
            low = std::max (low, 180.0f);
            high = std::min (high, 5000.0f);
        }
        for (std::size_t c = 0; c < 2; ++c)
        {
            stages[c].setTarget (designBiquad (BiquadType::highPass, low, 0.707f, 0.0f, fs));
            stages[2 + c].setTarget (designBiquad (BiquadType::lowPass, high, 0.707f, 0.0f, fs));
        }
        width.target = finiteOr (s.width, 0.0f, 1.5f, 0.0f);
        mix.target = finiteOr (s.mix, 0.0f, 1.0f, 0.0f);

        // Clears what the network and diffusers hold so that the old type's tail doesn't ring on
        // through the new delays. The pre-delay ring, the filter memories, the write positions and
        // the modulation phase are left as they are.
        if (restart)
        {
            for (auto& ring : lines)
                std::fill (ring.begin(), ring.end(), 0.0f);
            for (auto& ring : diffusers)
                std::fill (ring.begin(), ring.end(), 0.0f);
            damped = {};
            spring = {};
        }
        // The first settings apply at once. Without the snap the rendering would open with a glide
        // from the initial values of the pairs and stages.
        if (first)
        {
            for (auto& stage : stages)
                stage.snapToTarget();
            for (auto* pair : { &mix, &width, &preDelaySamples })
                pair->snapToTarget();
            first = false;
        }
    }

    // Renders n samples in place. Each one goes through pre-delay, four diffusers, the spring's
    // extra chain where chosen, the eight-line feedback network, the output filters, then width
    // and mix. The order of steps and of float operations is part of the result, since the output
    // is compared bit for bit.
    void process (float* const* ch, std::size_t n)
    {
        const auto P = preDelay.size(), N = lines[0].size();
        // Modulation depth in samples, 12 at 48 kHz.
        const float o = 0.00025f * fs;
        // Reads between two neighbouring samples. r must not be negative, as it is converted to an
        // unsigned index, so callers add one ring size before passing it. With a ring of 5716, r =
        // 5716.25 wraps to slots 0 and 1 and takes a quarter of the step between them.
        const auto at = [] (const std::vector<float>& ring, float r)
        {
            const auto i = static_cast<std::size_t> (r);
            const float a = ring[i % ring.size()], b = ring[(i + 1) % ring.size()];
            return a + (b - a) * (r - static_cast<float> (i));
        };
        for (std::size_t k = 0; k < n; ++k)
        {
            // Glides step before the sample is rendered, so the first sample after a change
            // already uses a moved value.
            for (auto* pair : { &mix, &width, &preDelaySamples })
                pair->advance (glide);
            for (auto& stage : stages)
                stage.glideAndLand();

            const float L = guardSample (ch[0][k]);
            // With one channel R repeats L, which makes the half sum below equal to L and lets
            // mono and stereo share the same path.
            const float R = channels == 2 ? guardSample (ch[1][k]) : L;
            preDelay[preDelayPosition] = (L + R) * 0.5f;
            // The extra 1 keeps the upper of the two interpolated slots from passing the sample
            // just written. A pre-delay of 0 therefore reads the previous input sample, one sample
            // late.
            float q = at (preDelay, static_cast<float> (preDelayPosition) - (preDelaySamples.current + 1.0f) + static_cast<float> (P));
            preDelayPosition = (preDelayPosition + 1) % P;

            for (std::size_t d = 0; d < 4; ++d)
            {
                auto& ring = diffusers[d];
                // All-pass step: the delayed value is read before its ring is written, and the
                // same coefficient feeds back into v and forward into q with opposite sign. This
                // smears the sound in time without changing the balance of its frequencies. Part
                // of q passes straight through, so the diffusers don't hold back the onset.
                const float x = ring[(diffuserPositions[d] + ring.size() - delays[d]) % ring.size()];
                const float v = q + diffusion * x;
                ring[diffuserPositions[d]] = v;
                diffuserPositions[d] = (diffuserPositions[d] + 1) % ring.size();
                q = x - diffusion * v;
            }
            // Sixteen first-order all-passes in series, each fed by the one before. Together they
            // hold low frequencies back by about 68 samples but the highest by under 4, which
            // spreads a click into a downward chirp.
            if (std::clamp (type, 0, 3) == 3)
                for (auto& state : spring)
                {
                    const float y = state - 0.62f * q;
                    state = q + 0.62f * y;
                    q = y;
                }

            // Advances one turn per second at any rate. The wrap comes after 100 turns, not one,
            // because the lines below scale the phase by 0.31, 0.48, 0.65 and 0.82: 100 turns
            // become 31, 48, 65 and 82 whole turns, so no line jumps at the wrap.
            phase += static_cast<double> (6.2831855f) / static_cast<double> (fs);
            if (phase > static_cast<double> (628.31854f))
                phase -= static_cast<double> (628.31854f);

            std::array<float, 8> h {};
            for (std::size_t l = 0; l < 8; ++l)
            {
                const auto lf = static_cast<float> (l);
                // The first four lines are modulated, each at its own speed and starting angle, so
                // that they don't swing together. The other four stay still.
                const float e = l < 4 ? o * faithfulSine ((0.17f * lf + 0.31f) * static_cast<float> (phase) + lf) : 0.0f;
                // Adding o centres the swing above the nominal length: as e moves between -o and
                // o, the line is lengthened by 0 to 2 * o samples and never shortened. Unmodulated
                // lines get the fixed o as well.
                const float v = at (lines[l], static_cast<float> (position) - (lengths[l] + e + o + 1.0f) + static_cast<float> (N));
                // The low-pass memory doubles as the output tap: the wet sums below read damped
                // before the loop gain is applied.
                damped[l] = v + (damped[l] - v) * dampingCoef;
                h[l] = damped[l] * gains[l];
            }
            // Mixes the eight lines by sums and differences at distances 1, 2 and 4, so that each
            // line feeds all of them. With the factor 0.35355338, which is 1 / sqrt (8), the mix
            // keeps the energy unchanged, leaving the loss to gains and damping.
            for (std::size_t stride = 1; stride < 8; stride *= 2)
                for (std::size_t block = 0; block < 8; block += 2 * stride)
                    for (std::size_t j = block; j < block + stride; ++j)
                    {
                        const float a = h[j], b = h[j + stride];
                        h[j] = a + b;
                        h[j + stride] = a - b;
                    }
            const float u = q * 0.35355338f;
            for (std::size_t l = 0; l < 8; ++l)
            {
                // The input enters even lines with a plus and odd lines with a minus.
                const float w = l % 2 == 0 ? h[l] * 0.35355338f + u : h[l] * 0.35355338f - u;
                // Tiny values become exact zeros, so a fading tail ends in true silence rather
                // than in ever smaller, slow subnormal numbers.
                lines[l][position] = std::fabs (w) < 1e-20f ? 0.0f : w;
            }
            // The eight lines share one write position, so it may move only after the last of them
            // has been written.
            position = (position + 1) % N;

            const auto& z = damped;
            // The two sign patterns agree on four lines and differ on the other four, so their
            // product sums to zero. That is what keeps left and right from sounding alike.
            const float wetL = outputScale * (z[0] - z[1] + z[2] - z[3] - z[4] + z[5] - z[6] + z[7]);
            const float wetR = outputScale * (z[0] + z[1] - z[2] - z[3] + z[4] + z[5] - z[6] - z[7]);
            const float l2 = stages[2].processSample (stages[0].processSample (wetL, 0), 0);
            const float r2 = stages[3].processSample (stages[1].processSample (wetR, 0), 0);
            const float mid = (l2 + r2) * 0.5f;
            // One channel gets the middle of the wet signal. The side is never formed, so width
            // can't matter here, though both filter pairs still run.
            if (channels == 1)
            {
                ch[0][k] = L + mix.current * (mid - L);
                continue;
            }
            const float side = (l2 - r2) * 0.5f * width.current;
            // Written as dry plus a scaled difference, so a mix of 0 returns the guarded input
            // exactly as long as the wet signal is finite.
            ch[0][k] = L + mix.current * (mid + side - L);
            ch[1][k] = R + mix.current * (mid - side - R);
        }
    }

private:
    float fs;
    std::size_t channels;
    std::vector<float> preDelay;
    std::vector<std::vector<float>> diffusers, lines;
    float glide;
    // pushed makes the first call of set count as a restart, and first makes it snap the glides.
    bool pushed = false, first = true;
    std::int32_t type = 1;
    std::array<float, 8> lengths {}, gains {}, damped {};
    std::array<std::size_t, 4> delays {}, diffuserPositions {};
    std::array<float, 16> spring {};
    std::size_t preDelayPosition = 0, position = 0;
    float diffusion = 0.0f, outputScale = 0.0f, dampingCoef = 0.0f;
    // Kept in double, since near the wrap a float could no longer take the small step of a high
    // rate.
    double phase = 0.0;
    GlidePair mix, width, preDelaySamples;
    std::array<FilterStage, 4> stages {}; // low cuts left and right, then high cuts
};


} // namespace

// The sizes follow from the rate, rounded up with 4 samples to spare: at 44.1 kHz, 0.26 * 44100 =
// 11466, so 11470. At 1 kHz the three come to 260, 19 and 119 plus 4. The spring is used for the
// run because it takes in the extra all-pass chain.
TEST (ReverbEngine, RingsAreSizedForTheRateAndAnyRateRuns)
{
    struct Case { double rate; std::size_t preDelay, diffuser, network; };
    const Case cases[] = {
        { 48000.0, 12484, 878, 5716 },
        { 44100.0, 11470, 807, 5252 },
        // Unusable rates run at 1 kHz, absurd ones at 768 kHz.
        { std::numeric_limits<double>::quiet_NaN(), 264, 23, 123 },
        { 0.0, 264, 23, 123 },
        { std::numeric_limits<double>::infinity(), 199684, 13982, 91396 },
        { 1e12, 199684, 13982, 91396 },
    };
    for (const auto& c : cases)
    {
        ReverbEngine engine;
        engine.prepare (c.rate, 2);
        EXPECT_EQ (engine.preDelayRingSize(), c.preDelay) << c.rate;
        EXPECT_EQ (engine.diffuserRingSize(), c.diffuser) << c.rate;
        EXPECT_EQ (engine.networkRingSize(), c.network) << c.rate;

        engine.setParameters (wetOnly (3));
        auto audio = noise (4096, 41);
        run (engine, audio);
        EXPECT_TRUE (std::all_of (audio.left.begin(), audio.left.end(), [] (float x) { return std::isfinite (x); })) << c.rate;
    }
}

// A 10 s decay gets only 7.5 s of response, in which the tail falls by about 45 dB, so the
// measured time rests on the slope. The 250 Hz band lies far below the open damping, which leaves
// the loop gains to set that slope.
TEST (ReverbEngine, DecayTimeMatchesTheSettingForEveryType)
{
    for (std::int32_t type = 0; type < 4; ++type)
        for (const float decay : { 0.5f, 1.6f, 4.0f, 10.0f })
        {
            auto settings = wetOnly (type);
            settings.decaySeconds = decay;
            const auto response = leftImpulseResponse (settings, 0.7 * decay + 0.5);
            const double measured = reverberationTime (bandOf (response, 250.0f, rate48k), rate48k);
            EXPECT_NEAR (measured, decay, 0.1 * decay) << typeNames[type] << " at " << decay << " s";
        }
}

// The damping filter acts once per pass, so a small loss adds up. At 7000 Hz its coefficient is
// about 0.4, which costs 4 kHz roughly 1.1 dB a pass and 250 Hz next to nothing.
TEST (ReverbEngine, DampingShortensTheHighFrequencyDecay)
{
    for (std::int32_t type = 0; type < 4; ++type)
        for (const float decay : { 1.6f, 4.0f })
        {
            auto settings = wetOnly (type);
            settings.decaySeconds = decay;
            settings.dampingHz = 7000.0f;
            const auto response = leftImpulseResponse (settings, 0.7 * decay + 0.5);
            const double low = reverberationTime (bandOf (response, 250.0f, rate48k), rate48k);
            const double high = reverberationTime (bandOf (response, 4000.0f, rate48k), rate48k);
            EXPECT_LT (high, 0.75 * low) << typeNames[type] << " at " << decay << " s";
        }
}

TEST (ReverbEngine, PreDelayHoldsTheResponseBackAtEveryRate)
{
    for (const double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        auto settings = wetOnly (1);
        settings.predelayMs = 250.0f;
        auto engine = preparedEngine (settings, rate);
        auto audio = impulse (samplesFor (0.4, rate));
        run (engine, audio);

        // Comparing with exactly zero works because the wet path is truly silent until the impulse
        // arrives. If nothing ever sounded, onset would be the full 0.4 s and fail the upper
        // bound.
        const auto onset = static_cast<std::size_t> (std::find_if (audio.left.begin(), audio.left.end(),
                                                                   [] (float x) { return x != 0.0f; })
                                                     - audio.left.begin());
        // The shortest line of the plate adds about 18 ms.
        EXPECT_GE (onset, samplesFor (0.25, rate)) << rate;
        EXPECT_LT (onset, samplesFor (0.25 + 0.02, rate)) << rate;
        EXPECT_TRUE (std::all_of (audio.left.begin(), audio.left.end(), [] (float x) { return std::isfinite (x); })) << rate;
    }
}

// At 384 kHz the phase moves by about 1.64e-5 rad per sample. Floats from 512 up lie about 6.1e-5
// apart, so such a step would round away to nothing. Ninety seconds carry the phase to about 565
// rad, past that point.
TEST (ReverbEngine, ModulationKeepsMovingAtTheHighestRates)
{
    constexpr double rate = 384000.0;
    auto engine = preparedEngine (ReverbSettings {}, rate, 1);
    std::vector<float> silence (samplesFor (1.0, rate));

    // In single precision the phase would stick near 512 rad, about 81 s in.
    double previous = 0.0;
    for (int second = 0; second < 90; ++second)
    {
        std::fill (silence.begin(), silence.end(), 0.0f);
        runMono (engine, silence);
        const double phase = engine.getModulationPhase();
        // The remainder would absorb a wrap of the phase, so the test asks only for one turn per
        // second.
        EXPECT_NEAR (std::remainder (phase - previous, 628.31854), 6.2831855, 1e-3) << second;
        previous = phase;
    }
}

// The wet signal is still computed and multiplied by 0, and 0 times infinity or NaN is NaN. Bad or
// huge input that reached the network would therefore show up here. 3e38 is finite but close to
// the largest float.
TEST (ReverbEngine, MixZeroPassesTheSanitisedInputBitForBit)
{
    ReverbEngine engine;
    auto settings = wetOnly (3);
    settings.mix = 0.0f;
    engine.setParameters (settings);
    engine.prepare (rate48k, 2);

    auto audio = noise (samplesFor (0.5, rate48k), 7);
    audio.left[100] = notANumber;
    audio.right[200] = -infinity;
    audio.left[300] = 3e38f;
    audio.right[300] = -3e38f;
    const auto input = audio;
    run (engine, audio);

    for (std::size_t i = 0; i < audio.size(); ++i)
    {
        ASSERT_EQ (audio.left[i], guardSample (input.left[i])) << i;
        ASSERT_EQ (audio.right[i], guardSample (input.right[i])) << i;
    }
}

TEST (ReverbEngine, WidthHasNoEffectOnOneChannel)
{
    std::vector<std::vector<float>> outputs;
    for (const float width : { 0.0f, 1.5f })
    {
        auto settings = wetOnly (1);
        settings.width = width;
        auto engine = preparedEngine (settings, rate48k, 1);
        auto audio = noise (samplesFor (0.3, rate48k), 3).left;
        runMono (engine, audio);
        outputs.push_back (audio);
    }
    EXPECT_EQ (outputs[0], outputs[1]);
}

TEST (ReverbEngine, OneChannelGivenToAStereoEngineIsProcessedAsMono)
{
    const auto input = noise (samplesFor (0.3, rate48k), 3).left;
    auto mono = input;
    auto monoEngine = preparedEngine (wetOnly (0), rate48k, 1);
    runMono (monoEngine, mono);

    auto given = input;
    auto stereoEngine = preparedEngine (wetOnly (0), rate48k, 2);
    runMono (stereoEngine, given);
    EXPECT_EQ (given, mono);
}

// Both inputs are made equal so that the dry part cancels in left minus right, leaving the side of
// the wet signal. The energy check at the end makes sure that the ratio of 1.5 wasn't met by two
// silent differences.
TEST (ReverbEngine, WidthScalesTheSideOfTheWetSignal)
{
    std::vector<StereoSignal> outputs;
    for (const float width : { 0.0f, 1.0f, 1.5f })
    {
        auto settings = wetOnly (2);
        settings.width = width;
        settings.mix = 0.5f;
        auto engine = preparedEngine (settings);
        auto audio = noise (samplesFor (0.3, rate48k), 5);
        audio.right = audio.left;
        run (engine, audio);
        outputs.push_back (audio);
    }

    EXPECT_EQ (outputs[0].left, outputs[0].right);
    double differenceEnergy = 0.0;
    for (std::size_t i = 0; i < outputs[1].size(); ++i)
    {
        const double normal = outputs[1].left[i] - outputs[1].right[i];
        const double wide = outputs[2].left[i] - outputs[2].right[i];
        ASSERT_NEAR (wide, 1.5 * normal, 1e-5) << i;
        differenceEnergy += normal * normal;
    }
    EXPECT_GT (differenceEnergy, 1.0);
}

TEST (ReverbEngine, GlidingSettingsLandExactlyOnTheirTargets)
{
    // In silence the network stays at exactly zero, so once a glide has landed, an impulse must
    // come out as from an engine that started on the target.
    struct Case { const char* name; float ReverbSettings::*field; float from, to; };
    const Case cases[] = { { "mix", &ReverbSettings::mix, 0.25f, 1.0f },
                           { "predelay", &ReverbSettings::predelayMs, 20.0f, 100.0f },
                           { "width", &ReverbSettings::width, 1.0f, 0.3f } };
    for (const auto& c : cases)
    {
        auto target = wetOnly (1);
        target.mix = 0.5f;
        target.*c.field = c.to;
        auto start = target;
        start.*c.field = c.from;

        auto gliding = preparedEngine (start);
        // Set after prepare, so this engine has to glide from start to target while the settled
        // one begins there.
        gliding.setParameters (target);
        auto settled = preparedEngine (target);

        StereoSignal glided (samplesFor (3.5, rate48k)), reference (glided.size());
        // Three seconds is 60 times the 50 ms behind these glides. The right impulse is -0.5
        // rather than -1 because opposite equal impulses would cancel in the mono sum and leave
        // the network silent.
        const auto impulseAt = samplesFor (3.0, rate48k);
        glided.left[impulseAt] = reference.left[impulseAt] = 1.0f;
        glided.right[impulseAt] = reference.right[impulseAt] = -0.5f;
        run (gliding, glided);
        run (settled, reference);
        EXPECT_EQ (glided.left, reference.left) << c.name;
        EXPECT_EQ (glided.right, reference.right) << c.name;
    }
}

TEST (ReverbEngine, LowCutGlidingDownStaysStableAtHighRates)
{
    for (const double rate : { 96000.0, 192000.0, 384000.0 })
    {
        ReverbSettings settings;
        settings.mix = 1.0f;
        auto engine = preparedEngine (settings, rate);
        settings.lowCutHz = 20.0f;
        engine.setParameters (settings);

        auto audio = noise (samplesFor (1.0, rate), 37);
        for (std::size_t start = 0; start < audio.size(); start += 64)
        {
            run (engine, audio, start, std::min (start + 64, audio.size()));
            ASSERT_TRUE (engine.getLowCutStage (0).hasStablePoles()) << rate << " Hz, sample " << start;
        }
        const auto peak = std::max_element (audio.left.begin(), audio.left.end(),
                                            [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
        EXPECT_LT (std::fabs (*peak), 10.0f) << rate;
        EXPECT_EQ (engine.getLowCutStage (0).coefs, engine.getLowCutStage (0).target) << rate;
    }
}

TEST (ReverbEngine, WetChannelsAreDecorrelatedAndEquallyLoud)
{
    for (std::int32_t type = 0; type < 4; ++type)
    {
        const auto settings = wetOnly (type);
        auto engine = preparedEngine (settings);
        auto audio = impulse (samplesFor (1.5, rate48k));
        run (engine, audio);

        // The first 50 ms are left out so that the later tail is judged and not its first few
        // echoes.
        const auto from = samplesFor (0.05, rate48k);
        double cross = 0.0;
        for (std::size_t i = from; i < audio.size(); ++i)
            cross += static_cast<double> (audio.left[i]) * static_cast<double> (audio.right[i]);
        const double left = energy (audio.left, from, audio.size());
        const double right = energy (audio.right, from, audio.size());

        // Normalised correlation: 0 means unrelated channels, 1 or -1 means the same signal up to
        // scale. The 0.5 dB allowed below is about 12 % in energy.
        EXPECT_LT (std::fabs (cross / std::sqrt (left * right)), 0.2) << typeNames[type];
        EXPECT_NEAR (decibels (left / right), 0.0, 0.5) << typeNames[type];
    }
}

TEST (ReverbEngine, TypeChangeCutsTheTailAndOtherChangesKeepIt)
{
    struct Case { const char* name; ReverbSettings after; bool cuts; };
    // The default cuts: a 20 Hz low cut would ring on for longer than the tail takes to stop.
    ReverbSettings plate;
    plate.mix = 1.0f;
    auto hall = plate;
    hall.type = 2;
    auto darker = plate;
    darker.dampingHz = 3000.0f;
    const Case cases[] = { { "type", hall, true }, { "damping", darker, false } };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (plate);
        auto audio = noise (samplesFor (1.5, rate48k), 11);
        const auto change = samplesFor (0.8, rate48k);
        // Input stops 0.3 s before the change, longer than the longest pre-delay, so what still
        // sounds by then is the tail alone.
        const auto silentFrom = static_cast<std::ptrdiff_t> (samplesFor (0.5, rate48k));
        std::fill (audio.left.begin() + silentFrom, audio.left.end(), 0.0f);
        std::fill (audio.right.begin() + silentFrom, audio.right.end(), 0.0f);

        run (engine, audio, 0, change);
        engine.setParameters (c.after);
        run (engine, audio, change, audio.size());

        const auto window = samplesFor (0.1, rate48k);
        const double before = energy (audio.left, change - window, change) / static_cast<double> (window);
        // Skips 20 ms after the change, as the output filters keep their memory and need a moment
        // to die out. The two windows differ in length, hence energies per sample.
        const auto from = change + samplesFor (0.02, rate48k);
        const double after = energy (audio.left, from, audio.size()) / static_cast<double> (audio.size() - from);
        if (c.cuts)
            EXPECT_LT (decibels (after / before), -120.0) << c.name;
        else
            EXPECT_GT (decibels (after / before), -20.0) << c.name;
    }
}

// The impulse is 50 ms into a 100 ms pre-delay when the type changes. It must come out later
// through the new type's network; had the ring been cleared, the rest would be silent.
TEST (ReverbEngine, TypeChangeKeepsWhatThePreDelayHolds)
{
    auto settings = wetOnly (1);
    settings.predelayMs = 100.0f;
    auto engine = preparedEngine (settings);
    auto audio = impulse (samplesFor (0.3, rate48k));

    const auto change = samplesFor (0.05, rate48k);
    run (engine, audio, 0, change);
    settings.type = 2;
    engine.setParameters (settings);
    run (engine, audio, change, audio.size());

    EXPECT_GT (energy (audio.left, samplesFor (0.1, rate48k), audio.size()), 1e-4);
}

// The plate is the counter-check: the same settings must reach its filters unchanged. Targets are
// compared, so no audio needs to run first.
TEST (ReverbEngine, SpringKeepsItsCutsInsideItsBand)
{
    struct Case { std::int32_t type; float lowHz, highHz; };
    const Case cases[] = { { 3, 180.0f, 5000.0f }, { 1, 20.0f, 20000.0f } };
    for (const auto& c : cases)
    {
        const auto engine = preparedEngine (wetOnly (c.type));
        const auto lowCut = designBiquad (BiquadType::highPass, c.lowHz, 0.707f, 0.0f, rate48k);
        const auto highCut = designBiquad (BiquadType::lowPass, c.highHz, 0.707f, 0.0f, rate48k);
        for (std::size_t stage = 0; stage < 2; ++stage)
        {
            const auto& low = engine.getLowCutStage (stage).target;
            const auto& high = engine.getHighCutStage (stage).target;
            EXPECT_EQ (low, (std::array<float, 5> { lowCut.b0, lowCut.b1, lowCut.b2, lowCut.a1, lowCut.a2 })) << c.type;
            EXPECT_EQ (high, (std::array<float, 5> { highCut.b0, highCut.b1, highCut.b2, highCut.a1, highCut.a2 })) << c.type;
        }
    }
}

TEST (ReverbEngine, NonFiniteSamplesCountAsSilence)
{
    auto clean = noise (samplesFor (0.3, rate48k), 13);
    auto dirty = clean;
    // Left and right are spoiled one sample apart, so each bad sample meets a good one on the
    // other channel, which must still be heard. Comparing whole signals also catches a NaN, as it
    // equals nothing.
    for (const std::size_t i : { 10u, 500u, 4000u })
    {
        clean.left[i] = 0.0f;
        clean.right[i + 1] = 0.0f;
        dirty.left[i] = notANumber;
        dirty.right[i + 1] = i == 500 ? -infinity : infinity;
    }
    auto cleanEngine = preparedEngine (wetOnly (0));
    auto dirtyEngine = preparedEngine (wetOnly (0));
    run (cleanEngine, clean);
    run (dirtyEngine, dirty);
    EXPECT_EQ (clean.left, dirty.left);
    EXPECT_EQ (clean.right, dirty.right);
}

// The fallback is the lower end of each range, for plus infinity too. The base values lie away
// from the fallbacks, so a bad value that was merely ignored would be noticed.
TEST (ReverbEngine, NonFiniteSettingsTakeTheirFallbacks)
{
    struct Case { const char* name; float ReverbSettings::*field; float fallback; };
    const Case cases[] = {
        { "predelay", &ReverbSettings::predelayMs, 0.0f },   { "decay", &ReverbSettings::decaySeconds, 0.1f },
        { "damping", &ReverbSettings::dampingHz, 500.0f },   { "lowcut", &ReverbSettings::lowCutHz, 20.0f },
        { "highcut", &ReverbSettings::highCutHz, 1000.0f },  { "width", &ReverbSettings::width, 0.0f },
        { "mix", &ReverbSettings::mix, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto base = wetOnly (1);
        base.predelayMs = 30.0f;
        base.decaySeconds = 3.0f;
        base.dampingHz = 9000.0f;
        base.lowCutHz = 300.0f;
        base.highCutHz = 8000.0f;
        base.mix = c.field == &ReverbSettings::mix ? 0.5f : 1.0f;

        auto withFallback = base;
        withFallback.*c.field = c.fallback;
        auto expected = noise (samplesFor (0.3, rate48k), 19);
        auto engine = preparedEngine (withFallback);
        run (engine, expected);

        for (const float bad : { notANumber, infinity, -infinity })
        {
            auto withBad = base;
            withBad.*c.field = bad;
            auto audio = noise (samplesFor (0.3, rate48k), 19);
            auto badEngine = preparedEngine (withBad);
            run (badEngine, audio);
            EXPECT_EQ (audio.left, expected.left) << c.name << " " << bad;
            EXPECT_EQ (audio.right, expected.right) << c.name << " " << bad;
        }
    }
}

// Large finite values go to the nearest type, but infinities give 0 like NaN. The bound has to
// apply before the conversion, since casting an out-of-range float to an integer is undefined.
TEST (ReverbEngine, RawTypeIsTruncatedAndBounded)
{
    struct Case { float raw; std::int32_t type; };
    const Case cases[] = { { 0.0f, 0 }, { 1.99f, 1 }, { 3.0f, 3 }, { -0.5f, 0 }, { 1e30f, 3 }, { -1e30f, 0 },
                           { notANumber, 0 }, { infinity, 0 }, { -infinity, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (reverbTypeFromRaw (c.raw), c.type) << c.raw;
}

// The expected time is 1.2 times the decay plus the pre-delay, after both are limited: 1.2 * 1.6 +
// 0.02 = 1.94, and 50 s with 1000 ms become 1.2 * 20 + 0.25 = 24.25.
TEST (ReverbEngine, TailCoversDecayAndPreDelay)
{
    struct Case { float decay, predelay; double seconds; };
    const Case cases[] = { { 1.6f, 20.0f, 1.94 }, { 10.0f, 250.0f, 12.25 }, { notANumber, notANumber, 0.12 },
                           { 0.0f, -5.0f, 0.12 }, { 50.0f, 1000.0f, 24.25 } };
    for (const auto& c : cases)
        EXPECT_NEAR (reverbTailSeconds (c.decay, c.predelay), c.seconds, 1e-6) << c.decay << " " << c.predelay;
}

TEST (ReverbEngine, ProcessingBeforePrepareLeavesTheAudioAlone)
{
    ReverbEngine engine;
    engine.setParameters (wetOnly (1));
    auto audio = noise (512, 29);
    const auto input = audio;
    run (engine, audio);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);
}

TEST (ReverbEngine, MatchesAPlainRenderingBitForBitThroughSettingChanges)
{
    // Block by block: a glide of every setting, a change of type, then the spring.
    auto start = wetOnly (1);
    start.mix = 0.4f;
    auto changed = start;
    changed.predelayMs = 70.0f;
    changed.decaySeconds = 3.0f;
    changed.dampingHz = 5000.0f;
    changed.lowCutHz = 300.0f;
    changed.highCutHz = 6000.0f;
    changed.width = 1.4f;
    changed.mix = 1.0f;
    auto hall = changed;
    hall.type = 2;
    auto spring = hall;
    spring.type = 3;
    // Each entry lasts 0.1 s. Repeated entries check that setting the same values again neither
    // restarts the network nor disturbs a glide still under way.
    const ReverbSettings schedule[] = { start, changed, changed, hall, hall, spring, spring };

    for (const std::size_t channels : { 1u, 2u })
    {
        auto engine = preparedEngine (start, rate48k, channels);
        PlainReverb plain (rate48k, channels);
        plain.set (start);

        auto engineAudio = noise (samplesFor (0.7, rate48k), 31);
        auto plainAudio = engineAudio;
        const auto blockLength = samplesFor (0.1, rate48k);
        for (std::size_t block = 0; block < std::size (schedule); ++block)
        {
            float* engineChannels[] = { engineAudio.left.data() + block * blockLength, engineAudio.right.data() + block * blockLength };
            float* plainChannels[] = { plainAudio.left.data() + block * blockLength, plainAudio.right.data() + block * blockLength };
            engine.setParameters (schedule[block]);
            engine.process (engineChannels, channels, blockLength);
            plain.set (schedule[block]);
            plain.process (plainChannels, blockLength);
        }
        EXPECT_EQ (engineAudio.left, plainAudio.left) << channels;
        EXPECT_EQ (engineAudio.right, plainAudio.right) << channels;
    }
}
