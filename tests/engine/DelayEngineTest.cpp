/*
 * Runs the delay engine on impulses, clicks and noise and checks its output, mostly by exact float
 * equality rather than by tolerance. Most engines come from one helper that sets the parameters
 * before the prepare call, so a run starts at its settings instead of gliding towards them. Exact
 * arrival times are read off impulses, while changing settings are compared with PlainDelay, a
 * slow rendering of the same algorithm. That comparison holds only while both sides use the same
 * float expressions in the same order. Later tests cover hostile input, non-finite settings, a
 * repeated prepare and the separate functions for synced times and tail length.
 */
#include "core/dsp/BiquadCoefficients.h"
#include "core/dsp/FilterStage.h"
#include "core/dsp/GlidePair.h"
#include "plugins/effects/delay/DelayEngine.h"
#include "plugins/effects/delay/DelaySync.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <iterator>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace
{
// 48 samples per millisecond, so delays in whole milliseconds fall on whole samples: 375 ms is
// 18000.
constexpr double testRate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

std::vector<float>& channelOf (StereoSignal& signal, std::size_t c) { return c == 0 ? signal.left : signal.right; }
const std::vector<float>& channelOf (const StereoSignal& signal, std::size_t c) { return c == 0 ? signal.left : signal.right; }

// Exact comparison of every sample and of the lengths. A NaN on either side fails, since NaN
// equals nothing, while -0 and +0 count as equal.
void expectSameAudio (const StereoSignal& actual, const StereoSignal& expected)
{
    EXPECT_EQ (actual.left, expected.left);
    EXPECT_EQ (actual.right, expected.right);
}

StereoSignal impulse (std::size_t length)
{
    StereoSignal buffer (length);
    buffer.left[0] = buffer.right[0] = 1.0f;
    return buffer;
}

// One generator fills the left channel and then goes on into the right, so the channels differ.
// The same length, amplitude and seed give the same signal again, which the test of a second
// prepare relies on.
StereoSignal noise (std::size_t length, float amplitude, unsigned seed)
{
    StereoSignal buffer (length);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> sample (-amplitude, amplitude);
    for (auto* channel : { &buffer.left, &buffer.right })
        for (auto& x : *channel)
            x = sample (generator);
    return buffer;
}

// Wet only and no feedback: each channel is its read alone.
DelaySettings echoOnly (float timeMs, float rightRatio = 1.0f)
{
    // Fields not set here keep their defaults. Tests that expect an echo on one exact sample
    // therefore count on the default wobble moving nothing.
    DelaySettings s;
    s.timeMs = timeMs;
    s.rightRatio = rightRatio;
    s.feedback = 0.0f;
    s.mix = 1.0f;
    return s;
}

// The settings go in before prepare so that the glides begin landed. Set afterwards, they would be
// approached gradually, and an impulse at sample 0 would not come back on its exact sample.
DelayEngine preparedEngine (const DelaySettings& settings, double rate = testRate, std::size_t channels = 2)
{
    DelayEngine engine;
    engine.setParameters (settings);
    engine.prepare (rate, channels);
    return engine;
}

void process (DelayEngine& engine, StereoSignal& buffer, std::size_t numChannels = 2)
{
    auto pointers = buffer.pointers();
    engine.process (pointers.data(), numChannels, buffer.size());
}

// Blocks as a host hands them over, the same settings pushed before each.
void processInBlocks (DelayEngine& engine, StereoSignal& buffer, const DelaySettings& settings, std::size_t blockSize)
{
    for (std::size_t start = 0; start < buffer.size(); start += blockSize)
    {
        auto channels = buffer.pointers (start);
        // Pushing unchanged settings again must not disturb a glide under way, or the tests that
        // wait for one to land would fail.
        engine.setParameters (settings);
        engine.process (channels.data(), 2, std::min (blockSize, buffer.size() - start));
    }
}

// A negative zero counts as zero here, while a NaN is reported as a non-zero sample, so stray NaNs
// show up in the list.
std::vector<std::size_t> nonZeroSamples (const std::vector<float>& channel)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < channel.size(); ++i)
        if (channel[i] != 0.0f)
            found.push_back (i);
    return found;
}

void expectSingleEcho (const std::vector<float>& channel, std::size_t at)
{
    EXPECT_EQ (nonZeroSamples (channel), std::vector<std::size_t> { at });
    // The check above does not end the function when it fails, so this guard keeps an echo time
    // beyond the buffer from being used as an index.
    if (at < channel.size())
    {
        EXPECT_EQ (channel[at], 1.0f);
    }
}

// The comparison is negated on purpose: NaN <= bound is false, so a NaN is rejected along with
// infinities and values that are too large. Writing it as x > bound would let NaN through.
bool allFiniteWithin (const StereoSignal& buffer, float bound)
{
    for (const auto* channel : { &buffer.left, &buffer.right })
        for (const float x : *channel)
            if (! (std::fabs (x) <= bound))
                return false;
    return true;
}

// The feedback path's cuts written out directly, Q 0.707, to hold the engine's designs to.
BiquadCoefficients plainCut (bool highPass, float frequencyHz, float sampleRate)
{
    const float w = 6.2831855f * frequencyHz / sampleRate;
    const float alpha = std::sin (w) / 1.414f;
    const float a0 = 1.0f + alpha;
    const float c = std::cos (w);
    // The low-pass numerator sums to 2(1 - c) / a0, the same as 1 + a1 + a2, so its gain at DC is
    // 1. The high-pass numerator sums to zero and blocks DC. Results are compared bit for bit, so
    // regrouping these expressions can break tests even where the algebra is equal.
    const float b0 = (highPass ? 1.0f + c : 1.0f - c) * 0.5f / a0;
    const float b1 = highPass ? -(1.0f + c) / a0 : (1.0f - c) / a0;
    return { b0, b1, b0, -2.0f * c / a0, (1.0f - alpha) / a0 };
}

// Snapping puts the coefficients in force from the first sample. With setTarget alone the stage
// would still be on its way to them.
FilterStage landedStage (const BiquadCoefficients& c)
{
    FilterStage stage;
    stage.setTarget (c);
    stage.snapToTarget();
    return stage;
}

// Applied to what is written into a line, so a fading feedback tail ends in exact zeros. The
// comparison is strict: a magnitude of exactly 1e-20 is kept, and a NaN passes through unchanged.
float flushed (float x) { return std::fabs (x) < 1e-20f ? 0.0f : x; }

// The delay as plainly as it can be written: modulo taps, the wobble sine in every frame and every
// glide stepped in every frame. The engine skips work that cannot change a bit; this holds it to that.
struct PlainDelay
{
    // Has to come before setParameters, which uses fs and length: with length still 0, the
    // unsigned length - 4 would wrap to a huge number. The full order is prepare, setParameters,
    // snapGlides, then process.
    void prepare (double rate)
    {
        fs = static_cast<float> (rate);
        // At 48 kHz this is 120480 + 4 = 120484. The four extra samples leave room for the
        // neighbours that the interpolated read takes around the longest delay, length - 4.
        length = static_cast<std::size_t> (std::ceil (2.51 * rate)) + 4;
        lines = { std::vector<float> (length), std::vector<float> (length) };
        // The step is the share of the remaining distance covered in each frame. At 48 kHz, 0.08 s
        // is 3840 frames, after which about 63 % of a change is done; the gains take 960 frames
        // and the cuts 480.
        timeStep = 1.0f - std::exp (-1.0f / static_cast<float> (0.08 * rate));
        gainStep = 1.0f - std::exp (-1.0f / static_cast<float> (0.02 * rate));
        lowCut.glide = highCut.glide = 1.0f - std::exp (-1.0f / static_cast<float> (0.01 * rate));
    }

    // Moves the targets of times, gains and cuts, which process then approaches frame by frame.
    // Drive, wobble depth and routing have no glide and change at the next frame. std::clamp hands
    // a NaN back unchanged, so this reference is for finite settings only.
    void setParameters (const DelaySettings& s)
    {
        const float longest = static_cast<float> (length - 4);
        left.target = std::clamp (std::clamp (s.timeMs, 1.0f, 2500.0f) * 0.001f * fs, 1.0f, longest);
        // Scales the left target after its own clamping, then holds the result to the line. For
        // 2000 ms and a ratio of 2 at 48 kHz, 96000 becomes 192000 and is held to 120480.
        right.target = std::clamp (std::clamp (s.rightRatio, 0.5f, 2.0f) * left.target, 1.0f, longest);
        feedback.target = std::clamp (s.feedback, 0.0f, 0.95f);
        mix.target = std::clamp (s.mix, 0.0f, 1.0f);
        drive = std::clamp (s.drive, 0.0f, 1.0f);
        // Full wobble is 2 ms, or 96 samples at 48 kHz.
        depth = std::clamp (s.wobble, 0.0f, 1.0f) * 0.002f * fs;
        lowCut.setTarget (plainCut (true, std::clamp (s.lowCutHz, 20.0f, 2000.0f), fs));
        highCut.setTarget (plainCut (false, std::clamp (s.highCutHz, 1000.0f, 20000.0f), fs));
        pingPong = s.pingPong;
    }

    void snapGlides()
    {
        for (auto* pair : { &left, &right, &feedback, &mix })
            pair->snapToTarget();
        lowCut.snapToTarget();
        highCut.snapToTarget();
    }

    // Reads d samples behind the write position through a cubic over four neighbours. With
    // writeIndex 100, d 480.25 and length 120484, p is 120103.75, so k is 120103 and t is 0.75,
    // three quarters of the way from x0 towards the newer x1.
    float read (const std::vector<float>& line, float d) const
    {
        // Adding the length keeps p positive when the read reaches back past the start of the
        // line; a negative float must not be converted to an unsigned index.
        const float p = static_cast<float> (writeIndex) - d + static_cast<float> (length);
        const auto k = static_cast<std::size_t> (p);
        const float t = p - static_cast<float> (k);
        const float xm = line[(k + length - 1) % length], x0 = line[k % length];
        const float x1 = line[(k + 1) % length], x2 = line[(k + 2) % length];
        // At t = 0 this returns x0 untouched, which is why whole-sample delays reproduce an
        // impulse exactly. At t = 0.5 the inner two samples weigh 0.5625 each and the outer two
        // -0.0625 each.
        return ((xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2 + (1.5f * (x0 - x1) + 0.5f * (x2 - xm)) * t) * t + 0.5f * (x1 - xm)) * t + x0;
    }

    // The filters keep separate memory for each channel, so c has to stay with the line that y was
    // read from, even when ping-pong sends the result to the other side.
    float fed (float y, std::size_t c)
    {
        y = highCut.processSample (lowCut.processSample (y, c), c);
        // A drive of 0 skips the curve, since tanh (y) would still bend the signal. At 0.5 the
        // factor is 3: small values pass almost unchanged and large ones level off at 1/3.
        if (drive > 0.0f)
            y = std::tanh ((1.0f + 4.0f * drive) * y) / (1.0f + 4.0f * drive);
        return y * feedback.current;
    }

    void process (StereoSignal& buffer)
    {
        for (std::size_t i = 0; i < buffer.size(); ++i)
        {
            // The glides step before the reads, so a frame already uses its new values. Moving
            // these lines below the reads would shift the rendering by one frame and break the
            // bit-exact match.
            left.advance (timeStep);
            right.advance (timeStep);
            feedback.advance (gainStep);
            mix.advance (gainStep);
            lowCut.glideAndLand();
            highCut.glideAndLand();

            // The phase advances before it is used, so the first frame has one step rather than
            // zero. The step is 2 pi times 0.6 over the rate, one swing in 80000 frames at 48 kHz.
            phase += 3.7699115f / fs;
            if (phase > 6.2831855f)
                phase -= 6.2831855f;
            // Runs from 0 to depth. The left read adds v and the right adds depth - v, so one
            // delay lengthens while the other shortens and neither falls below its set time.
            const float v = (std::sin (phase) + 1.0f) * depth * 0.5f;

            const float dryL = buffer.left[i], dryR = buffer.right[i];
            const float yL = read (lines[0], left.current + v);
            // The right target may already sit at length - 4, where any wobble would carry it past
            // the line. The left needs no such limit: its time stops at 2.5 s, and 120000 + 96 is
            // still below 120480.
            const float yR = read (lines[1], std::min (right.current + depth - v, static_cast<float> (length - 4)));
            float intoLeft, intoRight;
            if (pingPong)
            {
                // Half the sum of both inputs enters on the left only, and each line feeds the
                // other. Both reads were taken before either write, so the two directions see
                // lines of the same age.
                intoLeft = (dryL + dryR) * 0.5f + fed (yR, 1);
                intoRight = fed (yL, 0);
            }
            else
            {
                intoLeft = dryL + fed (yL, 0);
                intoRight = dryR + fed (yR, 1);
            }
            lines[0][writeIndex] = flushed (intoLeft);
            lines[1][writeIndex] = flushed (intoRight);
            writeIndex = (writeIndex + 1) % length;

            // With mix 0 this is exactly the dry sample, as long as the read is finite. With mix 1
            // it equals the read exactly where the dry sample is zero; elsewhere the subtraction
            // and addition may round.
            buffer.left[i] = dryL + mix.current * (yL - dryL);
            buffer.right[i] = dryR + mix.current * (yR - dryR);
        }
    }

    float fs = 48000.0f;
    std::size_t length = 0, writeIndex = 0;
    std::array<std::vector<float>, 2> lines;
    float timeStep = 0.0f, gainStep = 0.0f, drive = 0.0f, depth = 0.0f, phase = 0.0f;
    GlidePair left, right, feedback, mix;
    FilterStage lowCut, highCut;
    bool pingPong = false;
};
} // namespace

TEST (DelayEngine, LinesHoldTwoPointFiveOneSecondsPlusFourSamplesAtTheBoundedRate)
{
    struct Case { double rate; std::size_t length; };
    // Rates are held between 1000 Hz and 768 kHz: 2.51 * 1000 + 4 is 2514, and 2.51 * 768000 + 4
    // is 1927684. Zero and NaN end up at the lower limit, infinity at the upper.
    const Case cases[] = {
        { 48000.0, 120484 }, { 44100.0, 110695 }, { 8000.0, 20084 }, { 384000.0, 963844 },
        { 768000.0, 1927684 }, { std::numeric_limits<double>::infinity(), 1927684 }, { 1e12, 1927684 },
        { std::numeric_limits<double>::quiet_NaN(), 2514 }, { 0.0, 2514 },
    };

    for (const auto& c : cases)
    {
        DelaySettings busy;
        busy.wobble = 1.0f;
        busy.drive = 0.5f;
        auto engine = preparedEngine (busy, c.rate);
        EXPECT_EQ (engine.getLineLength(), c.length) << "rate " << c.rate;

        // The same 8192 samples are over eight seconds at the 1000 Hz limit but about 11 ms at 768
        // kHz, so the low rates go through many repeats.
        auto signal = noise (8192, 1.0f, 3);
        process (engine, signal);
        EXPECT_TRUE (allFiniteWithin (signal, 10.0f)) << "rate " << c.rate;
    }

    // Without a prepare call there is no line, and the audio has to come back untouched.
    DelayEngine unprepared;
    auto signal = noise (512, 1.0f, 4);
    const auto input = signal;
    process (unprepared, signal);
    EXPECT_EQ (unprepared.getLineLength(), 0u);
    expectSameAudio (signal, input);
}

TEST (DelayEngine, EchoesLandExactlyOnTheSampleOfTheirTime)
{
    struct Case { float timeMs, rightRatio; double rate; std::size_t left, right; };
    const Case cases[] = {
        { 375.0f, 1.0f, 48000.0, 18000, 18000 },
        { 500.0f, 1.0f, 44100.0, 22050, 22050 },
        { 375.0f, 0.5f, 48000.0, 18000, 9000 },
        { 375.0f, 1.5f, 48000.0, 18000, 27000 },
        { 10.0f, 0.5f, 48000.0, 480, 240 },
        { 3000.0f, 1.0f, 48000.0, 120000, 120000 },   // a slow synced "1/2", held to 2.5 s
        { 2000.0f, 2.0f, 48000.0, 96000, 120480 },    // the right read held to the line
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.timeMs << " ms, right " << c.rightRatio << ", " << c.rate << " Hz");
        auto engine = preparedEngine (echoOnly (c.timeMs, c.rightRatio), c.rate);
        // The buffer runs 100 samples past the later echo. With a ratio of 0.5 it also covers
        // twice the right time, so a second repeat on the right would be caught.
        auto signal = impulse (std::max (c.left, c.right) + 100);
        process (engine, signal);
        expectSingleEcho (signal.left, c.left);
        expectSingleEcho (signal.right, c.right);
    }
}

TEST (DelayEngine, SyncChoicesEchoOnTheirNoteLengthsAtTheHostTempo)
{
    struct Case { int choice; std::size_t at; };
    // At 120 bpm a beat is 500 ms or 24000 samples, and the choices are 2, 1, 3/4, 1/2, 2/3 and
    // 1/4 of it. Choice 5 is 333.33 ms, which no float holds exactly, yet it must still land on
    // 16000 alone.
    const Case cases[] = { { 1, 48000 }, { 2, 24000 }, { 3, 18000 }, { 4, 12000 }, { 5, 16000 }, { 6, 6000 } };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (echoOnly (delayTimeMs (375.0f, static_cast<float> (c.choice), 120.0)));
        auto signal = impulse (c.at + 100);
        process (engine, signal);
        SCOPED_TRACE (testing::Message() << "choice " << c.choice);
        expectSingleEcho (signal.left, c.at);
    }

    // At 44.1 kHz "1/8 dotted" and "1/16" fall halfway between samples: the read interpolates.
    for (const auto& [choice, first] : { std::pair { 3, std::size_t { 16537 } }, std::pair { 6, std::size_t { 5512 } } })
    {
        auto engine = preparedEngine (echoOnly (delayTimeMs (375.0f, static_cast<float> (choice), 120.0)), 44100.0);
        auto signal = impulse (first + 100);
        process (engine, signal);
        const auto& left = signal.left;
        // 375 ms at 44.1 kHz is 16537.5 samples and 125 ms is 5512.5. Halfway between samples the
        // impulse spreads over four outputs whose weights add up to 1.
        EXPECT_EQ (left[first], 0.5625f);
        EXPECT_EQ (left[first + 1], 0.5625f);
        EXPECT_EQ (left[first - 1], -0.0625f);
        EXPECT_EQ (left[first + 2], -0.0625f);
    }
}

TEST (DelayEngine, WithoutAChoiceOrAUsableTempoTheFreeTimeStays)
{
    struct Case { float note; std::optional<double> bpm; float expectedMs; };
    // A tempo of 20 is refused while 21 gives 60000 / 21, about 2857.14 ms. Refused tempos, choice
    // 0 and non-finite choices all return the free time of 375 ms.
    const Case cases[] = {
        { 2.0f, std::nullopt, 375.0f },
        { 2.0f, 20.0, 375.0f },
        { 2.0f, std::numeric_limits<double>::quiet_NaN(), 375.0f },
        { 2.0f, std::numeric_limits<double>::infinity(), 375.0f },
        { 0.0f, 120.0, 375.0f },
        { notANumber, 120.0, 375.0f },
        { infinity, 120.0, 375.0f },
        { 2.0f, 21.0, static_cast<float> (60000.0 / 21.0) },
        { 1.0f, 40.0, 3000.0f },     // longer than the engine's 2.5 s; the engine holds it there
        { 2.9f, 120.0, 500.0f },     // a choice is truncated
    };

    for (const auto& c : cases)
        EXPECT_EQ (delayTimeMs (375.0f, c.note, c.bpm), c.expectedMs) << "note " << c.note;
}

TEST (DelayEngine, ATimeChangedWhilePlayingGlidesAndLandsExactly)
{
    // The high rate is the hard one. With the 80 ms glide of PlainDelay, a bare float step towards
    // 192000 would stall roughly 240 samples short, where a step of 1/30720 of the distance is
    // less than half the float spacing of 1/64. Only a glide that lands puts the echo on its exact
    // sample.
    for (const double rate : { 48000.0, 384000.0 })
    {
        auto engine = preparedEngine (echoOnly (375.0f), rate);
        const auto settings = echoOnly (500.0f);
        const auto twoSeconds = static_cast<std::size_t> (2.0 * rate);
        // Two seconds of silence let the glide finish with nothing in the lines, so the impulse
        // afterwards is heard at the new time alone.
        StereoSignal silence (twoSeconds);
        processInBlocks (engine, silence, settings, 512);

        const auto echo = static_cast<std::size_t> (0.5 * rate);
        auto signal = impulse (echo + 100);
        processInBlocks (engine, signal, settings, 512);
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        expectSingleEcho (signal.left, echo);
        expectSingleEcho (signal.right, echo);
    }
}

TEST (DelayEngine, TheFirstRepeatIsTheInputAndEachLaterOnePassesLowCutHighCutDriveAndGainOnce)
{
    DelaySettings s = echoOnly (10.0f);
    s.feedback = 0.5f;
    s.lowCutHz = 300.0f;
    s.highCutHz = 3000.0f;
    s.drive = 0.5f;
    auto engine = preparedEngine (s);

    constexpr std::size_t echo = 480;
    auto signal = impulse (6 * echo);
    // Unequal impulses keep the channels apart. Drive is not linear, so the right repeats are not
    // simply half the left ones and each channel has to be followed separately.
    signal.right[0] = 0.5f;
    const auto input = signal;
    process (engine, signal);

    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto& out = channelOf (signal, c);
        EXPECT_EQ (out[echo], channelOf (input, c)[0]);

        // Each read is what the line was written an echo earlier: the dry input plus the path over the reads.
        auto lowCut = landedStage (plainCut (true, 300.0f, 48000.0f));
        auto highCut = landedStage (plainCut (false, 3000.0f, 48000.0f));
        // The expected value comes from the engine's own output one echo earlier, which equals the
        // raw read here because mix is 1 and the dry signal is zero after sample 0. The filters
        // have to see every sample in order, zeros included, to keep their memory in step.
        for (std::size_t n = 0; n + echo < out.size(); ++n)
        {
            float fed = highCut.processSample (lowCut.processSample (out[n], 0), 0);
            // Drive 0.5 makes the factor 1 + 4 * 0.5 = 3, and the last 0.5 is the feedback.
            fed = std::tanh (3.0f * fed) / 3.0f * 0.5f;
            ASSERT_EQ (out[n + echo], flushed (channelOf (input, c)[n] + fed)) << "channel " << c << ", sample " << n + echo;
        }
    }
}

TEST (DelayEngine, PingPongFeedsTheInputLeftAndCrossesEveryRepeat)
{
    // Left is 4800 samples and right 7200, so the sound is heard left at 4800, right at 12000,
    // left at 16800, right at 24000 and left at 28800.
    DelaySettings s = echoOnly (100.0f, 1.5f);
    s.feedback = 0.5f;
    s.lowCutHz = 20.0f;
    s.highCutHz = 20000.0f;
    s.pingPong = true;
    auto engine = preparedEngine (s);

    StereoSignal signal (32000);
    signal.right[0] = 1.0f;
    process (engine, signal);
    const auto& left = signal.left;
    const auto& right = signal.right;

    // The right input arrives on the left, as half of the two inputs' sum.
    EXPECT_EQ (nonZeroSamples ({ left.begin(), left.begin() + 16800 }), std::vector<std::size_t> { 4800 });
    EXPECT_EQ (left[4800], 0.5f);
    EXPECT_TRUE (nonZeroSamples ({ right.begin(), right.begin() + 12000 }).empty());
    EXPECT_NE (right[12000], 0.0f);

    // Finds the largest magnitude within 2000 samples either side of the expected place and
    // returns its index in the channel. The place must be at least 2000 samples from both ends.
    const auto peakNear = [] (const std::vector<float>& channel, std::size_t at)
    {
        const auto first = channel.begin() + static_cast<std::ptrdiff_t> (at - 2000);
        const auto peak = std::max_element (first, first + 4000, [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
        return static_cast<std::size_t> (peak - channel.begin());
    };
    // The cuts may delay a peak by up to three samples. The subtraction is unsigned, so a peak
    // that came early wraps to a huge number and fails as well.
    for (const std::size_t at : { std::size_t { 16800 }, std::size_t { 28800 } })
        EXPECT_LE (peakNear (left, at) - at, 3u) << "left repeat at " << at;
    EXPECT_LE (peakNear (right, 24000) - 24000, 3u);
}

TEST (DelayEngine, OnAMonoBusPingPongGivesTheAverageOfBothReads)
{
    DelaySettings s = echoOnly (100.0f, 1.5f);
    s.feedback = 0.6f;
    s.pingPong = true;

    auto stereoEngine = preparedEngine (s);
    // Both inputs carry the same impulse, so their half sum equals the single mono input and the
    // two engines start from the same line content.
    auto stereo = impulse (30000);
    process (stereoEngine, stereo);

    // Prepared for one channel, or handed one channel after being prepared for two.
    for (const std::size_t preparedChannels : { std::size_t { 1 }, std::size_t { 2 } })
    {
        auto monoEngine = preparedEngine (s, testRate, preparedChannels);
        auto mono = impulse (30000);
        // The 7.0 is a marker: any write to the second channel would disturb it.
        mono.right.assign (mono.size(), 7.0f);
        float* channels[] = { mono.left.data() };
        monoEngine.process (channels, 1, mono.size());

        for (std::size_t i = 0; i < mono.size(); ++i)
            ASSERT_EQ (mono.left[i], (stereo.left[i] + stereo.right[i]) * 0.5f) << i;
        EXPECT_EQ (mono.right, std::vector<float> (mono.size(), 7.0f));
    }
}

TEST (DelayEngine, WobbleSwingsTheTwoReadsOppositeWaysByUpToTwoMillisecondsAtPointSixHertz)
{
    DelaySettings s = echoOnly (10.0f);
    s.wobble = 1.0f;
    auto engine = preparedEngine (s);

    // Clicks stand further apart than the longest delay of 576 samples, so each echo can be
    // measured alone. The 100000 samples span more than one wobble swing of 80000.
    constexpr std::size_t spacing = 1200;
    StereoSignal signal (100000);
    for (std::size_t c = 0; c < signal.size(); c += spacing)
        signal.left[c] = signal.right[c] = 1.0f;
    process (engine, signal);

    // The wobble's phase as the engine accumulates it, one step before each frame's reads.
    std::vector<float> offset (signal.size());
    float phase = 0.0f;
    for (auto& v : offset)
    {
        phase += 3.7699115f / 48000.0f;
        if (phase > 6.2831855f)
            phase -= 6.2831855f;
        v = (std::sin (phase) + 1.0f) * 96.0f * 0.5f;
    }

    // The signed centroid of an interpolated click lies at its fractional delay.
    const auto delayOf = [&] (const std::vector<float>& out, std::size_t click)
    {
        double weight = 0.0, moment = 0.0;
        // The window covers delays from 470 to 589 samples, a little wider than the 480 to 576 the
        // wobble can reach.
        for (std::size_t n = click + 470; n < click + 590; ++n)
        {
            weight += out[n];
            moment += out[n] * static_cast<double> (n);
        }
        return moment / weight - static_cast<double> (click);
    };

    double shortest = 1e9, longest = 0.0;
    for (std::size_t click = 0; click + spacing < signal.size(); click += spacing)
    {
        const double left = delayOf (signal.left, click);
        const double right = delayOf (signal.right, click);
        // The delay in force is that of the frame in which the click is heard, not the one in
        // which it went in, so the offset is looked up at the output position.
        const auto at = [click] (double delay) { return click + static_cast<std::size_t> (std::lround (delay)); };
        EXPECT_NEAR (left, 480.0 + offset[at (left)], 0.05) << "click " << click;
        EXPECT_NEAR (right, 480.0 + 96.0 - offset[at (right)], 0.05) << "click " << click;
        shortest = std::min (shortest, left);
        longest = std::max (longest, left);
    }
    EXPECT_LT (shortest, 480.2);
    EXPECT_GT (longest, 575.8);
}

TEST (DelayEngine, MixZeroGivesTheGuardedInputWhateverTheOtherSettings)
{
    DelaySettings s;
    s.timeMs = 7.0f;
    s.feedback = 0.95f;
    s.drive = 1.0f;
    s.wobble = 1.0f;
    s.pingPong = true;
    s.mix = 0.0f;
    auto engine = preparedEngine (s);

    auto signal = noise (4096, 1.0f, 5);
    const float hostile[] = { notANumber, infinity, -infinity, 3.4e38f, -3.4e38f, 1e-30f };
    // Non-finite input becomes silence and huge values are held to a magnitude of 1e6. The 1e-30
    // stays, since the flush applies to what enters a line and not to the dry path.
    const float guarded[] = { 0.0f, 0.0f, 0.0f, 1e6f, -1e6f, 1e-30f };
    for (std::size_t k = 0; k < std::size (hostile); ++k)
        channelOf (signal, k % 2)[100 + 50 * k] = hostile[k];
    auto expected = signal;
    for (std::size_t k = 0; k < std::size (hostile); ++k)
        channelOf (expected, k % 2)[100 + 50 * k] = guarded[k];

    // In a mix formed as dry + mix * (wet - dry), a wet value that is not finite would spoil the
    // output even at mix 0, so this also shows that the feedback path stays finite.
    process (engine, signal);
    expectSameAudio (signal, expected);
}

TEST (DelayEngine, ValuesBelowTheFlushThresholdNeverEnterALine)
{
    auto engine = preparedEngine (echoOnly (1.0f));
    StereoSignal signal (300);
    // 9e-21 lies below the 1e-20 threshold and leaves no echo at 48, while 2e-20 lies above it and
    // returns 48 samples after position 100.
    signal.left[0] = 9e-21f;
    signal.left[100] = 2e-20f;
    process (engine, signal);
    EXPECT_EQ (nonZeroSamples (signal.left), std::vector<std::size_t> { 148 });
    EXPECT_EQ (signal.left[148], 2e-20f);
}

TEST (DelayEngine, TheRightReadStaysInsideTheLineAtTheLongestRightTimeWithTheWobbleOn)
{
    DelaySettings s;
    s.timeMs = 2000.0f;
    s.rightRatio = 2.0f;
    s.wobble = 1.0f;
    s.feedback = 0.3f;
    auto engine = preparedEngine (s);

    // Eight seconds take the write position round the 2.51 s line several times, so reads cross
    // its end at many wobble positions.
    auto signal = noise (8 * 48000, 1.0f, 6);
    processInBlocks (engine, signal, s, 512);
    EXPECT_TRUE (allFiniteWithin (signal, 10.0f));
    EXPECT_NE (signal.right.back(), 0.0f);

    // Where the wobble would take the right read past the line, it stays at the line's longest read.
    auto clickEngine = preparedEngine ([] { auto e = echoOnly (2000.0f, 2.0f); e.wobble = 1.0f; return e; }());
    auto click = impulse (121000);
    process (clickEngine, click);
    // The wobble only adds to the right time, which is already at its limit, so the read stays at
    // 120480 throughout and the echo is a single exact sample.
    expectSingleEcho (click.right, 120480);
}

TEST (DelayEngine, HugeInputUnderHighFeedbackLeavesTheOutputFiniteAndBounded)
{
    DelaySettings s;
    s.timeMs = 50.0f;
    s.feedback = 0.9f;
    s.mix = 0.5f;
    auto engine = preparedEngine (s);

    auto signal = noise (48000, 1.0f, 7);
    for (std::size_t i = 1000; i < 1200; ++i)
    {
        signal.left[i] = i % 2 == 0 ? 1e38f : -3.4e38f;
        signal.right[i] = i % 3 == 0 ? notANumber : 3.4e38f;
    }
    process (engine, signal);
    // Guarded to 1e6, a loop of gain below 0.9 cannot reach ten times that.
    EXPECT_TRUE (allFiniteWithin (signal, 1e7f));
}

TEST (DelayEngine, NonFiniteSettingsTakeTheirFallbacks)
{
    // Time 1 ms, right time 50 %, feedback, drive and wobble 0; the cuts at their lowest.
    DelaySettings s { infinity, notANumber, notANumber, infinity, notANumber, -infinity, 1.0f, notANumber, false };
    // The list above fills the fields by position, so reordering DelaySettings would change what
    // this case tests.
    auto engine = preparedEngine (s);
    auto signal = impulse (200);
    process (engine, signal);
    // An infinite time falls back to the shortest, not the longest: 1 ms is 48 samples, and half
    // of that is 24 on the right.
    expectSingleEcho (signal.left, 48);
    expectSingleEcho (signal.right, 24);

    // A non-finite mix counts as dry.
    s.mix = notANumber;
    auto dryEngine = preparedEngine (s);
    auto dry = noise (512, 1.0f, 8);
    const auto input = dry;
    process (dryEngine, dry);
    expectSameAudio (dry, input);
}

TEST (DelayEngine, ASecondPrepareStartsAgainFromSilentLinesAndLandedGlides)
{
    DelaySettings s;
    s.timeMs = 30.0f;
    s.feedback = 0.7f;
    s.wobble = 0.6f;
    s.drive = 0.4f;

    auto engine = preparedEngine (s);
    auto first = noise (16384, 0.5f, 9);
    processInBlocks (engine, first, s, 512);

    // Where the first run left its glides and lines mid-way.
    auto changed = s;
    changed.timeMs = 300.0f;
    changed.mix = 1.0f;
    engine.setParameters (changed);
    // 1000 samples are far fewer than the 3840 of the time glide's constant, so the second prepare
    // arrives while the glides are still moving.
    auto partway = noise (1000, 0.5f, 10);
    process (engine, partway);

    engine.prepare (testRate, 2);
    auto again = noise (16384, 0.5f, 9);
    processInBlocks (engine, again, changed, 512);

    // The reference has only ever known the changed settings. Equality therefore shows that the
    // second prepare took them over as landed and left nothing of the earlier audio, filter memory
    // or wobble phase.
    auto fresh = preparedEngine (changed);
    auto expected = noise (16384, 0.5f, 9);
    processInBlocks (fresh, expected, changed, 512);
    expectSameAudio (again, expected);
}

TEST (DelayEngine, MatchesAPlainRenderingBitForBitThroughChangingSettings)
{
    DelaySettings s;
    PlainDelay plain;
    plain.prepare (testRate);
    plain.setParameters (s);
    plain.snapGlides();
    auto engine = preparedEngine (s);

    // Each stage runs for a while before the next change: times, wobble, drive, routing and cuts move.
    std::vector<DelaySettings> stages (5, s);
    // Every stage starts from a copy of s, so what a stage leaves out goes back to its default:
    // stage 3 also undoes the drive, routing and cuts of stage 2.
    stages[1].timeMs = 420.0f;
    stages[1].rightRatio = 1.3f;
    stages[1].wobble = 0.5f;
    stages[2].drive = 0.6f;
    stages[2].pingPong = true;
    stages[2].lowCutHz = 400.0f;
    stages[2].highCutHz = 3000.0f;
    stages[3].timeMs = 80.0f;
    stages[3].feedback = 0.9f;
    stages[3].wobble = 0.0f;
    stages[4].timeMs = 2000.0f;
    stages[4].rightRatio = 2.0f;
    stages[4].wobble = 1.0f;

    for (std::size_t stage = 0; stage < stages.size(); ++stage)
    {
        auto engineSignal = noise (25600, 0.5f, 10 + static_cast<unsigned> (stage));
        auto plainSignal = engineSignal;
        processInBlocks (engine, engineSignal, stages[stage], 256);
        // The reference gets its settings at the same block starts as the engine, so both begin
        // each glide on the same frame.
        for (std::size_t start = 0; start < plainSignal.size(); start += 256)
        {
            StereoSignal block (256);
            for (std::size_t c = 0; c < 2; ++c)
                std::copy_n (channelOf (plainSignal, c).begin() + static_cast<std::ptrdiff_t> (start), 256, channelOf (block, c).begin());
            plain.setParameters (stages[stage]);
            plain.process (block);
            for (std::size_t c = 0; c < 2; ++c)
                std::copy_n (channelOf (block, c).begin(), 256, channelOf (plainSignal, c).begin() + static_cast<std::ptrdiff_t> (start));
        }
        SCOPED_TRACE (testing::Message() << "stage " << stage);
        expectSameAudio (engineSignal, plainSignal);
        // Both sides carry their lines and glides into the next stage, so after one mismatch the
        // later stages would only repeat it.
        if (HasFailure())
            return;
    }
}

TEST (DelayEngine, TheTailIsTheLongerEchoPlusItsFallBy60DecibelsAtMostThirtySeconds)
{
    struct Case { float timeMs, note, feedback, rightTime; double seconds; };
    // The tail is the delay times 1 + ln (0.001) / ln (feedback). For 375 ms at 30 % that is 0.375
    // * 6.7375, about 2.5266 s. A synced choice comes without a tempo, so it counts as the longest
    // delay: 2.5 * 6.7375 is about 16.8437 s.
    const Case cases[] = {
        { 375.0f, 0.0f, 30.0f, 100.0f, 2.5265503 },
        { 375.0f, 0.0f, 0.0f, 100.0f, 0.375 },
        { 2000.0f, 0.0f, 95.0f, 100.0f, 30.0 },
        { 375.0f, 1.0f, 30.0f, 100.0f, 16.843669 },
        { 375.0f, 6.0f, 30.0f, 50.0f, 16.843669 },
        { 1500.0f, 0.0f, 0.0f, 200.0f, 2.5 },
        { 10.0f, 0.0f, 0.05f, 50.0f, 0.01 },     // feedback below 0.001 counts as none
        { notANumber, 0.0f, notANumber, notANumber, 0.001 },  // the engine's fallbacks: 1 ms, no feedback
        { 375.0f, notANumber, 0.0f, 100.0f, 0.375 },          // a non-finite choice is "Off (ms)"
    };

    for (const auto& c : cases)
        EXPECT_NEAR (delayTailSeconds (c.timeMs, c.note, c.feedback, c.rightTime), c.seconds, 5e-7)
            << c.timeMs << " ms, note " << c.note << ", feedback " << c.feedback << ", right " << c.rightTime;
}
