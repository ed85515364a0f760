/*
 * Tests the EQ processor from the host's side: its response to steady sines, sidechain-driven
 * bands, spectrum tap, solo, and behaviour on bad input. The EQ helper sets the main and key
 * layouts, prepares, and then processes blocks in place, with key channels sharing the buffer with
 * the main ones. sineGainsDb measures settled gain, and responseDb computes the gain that a
 * designed biquad should give, so the two can be compared in decibels. Solo and tap requests are
 * set directly on the processor's public atomics between blocks.
 */
#include "core/LirelProcessor.h"
#include "core/dsp/BiquadDesigner.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorParameters.h"
#include "support/SineFit.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double twoPi = 6.283185307179586;
constexpr double testRate = 48000.0;
constexpr int blockSize = 512;

// Decibels to linear amplitude: -6 dB gives about 0.501 and -60 dB gives 0.001.
float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }

const float loud = gainOf (-6.0f);   // 18 dB over the default -24 dBFS threshold
const float quiet = gainOf (-60.0f); // far below it

// An EQ processor in a given layout, driven block by block as a host drives it.
class EQ
{
public:
    explicit EQ (ChannelSet main = ChannelSet::stereo(), ChannelSet key = ChannelSet::disabled(), double rate = testRate)
        : processor (std::make_unique<LirelProcessor>())
    {
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (true, 0) = main;
        layout.getChannelSet (false, 0) = main;
        layout.getChannelSet (true, 1) = key;
        // Kept because a host layout can be refused; the sidechain test asserts it, since its key
        // channels exist only if this succeeded. Preparing comes afterwards, as JUCE expects.
        layoutApplied = processor->setBusesLayout (layout);
        prepare (rate);
    }

    void prepare (double rate)
    {
        prepareProcessor (*processor, rate, blockSize);
    }

    void set (const std::vector<Setting>& settings)
    {
        setParameters (*processor, settings);
    }

    double rate() const { return processor->getSampleRate(); }
    int mainChannels() const { return processor->getMainBusNumOutputChannels(); }
    int keyChannels() const { return processor->getChannelCountOfBus (true, 1); }
    // A JUCE process buffer carries inputs and outputs in the same channels, so it needs the
    // larger of the two totals. A stereo main with a stereo key has 4 inputs and 2 outputs and
    // needs 4 channels.
    int bufferChannels() const { return std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()); }
    // Key channels follow the main inputs, so their place depends on the layout: they start at
    // index 2 behind a stereo main and at 1 behind a mono one.
    int keyIndex (int keyChannel) const { return processor->getChannelIndexInProcessBlockBuffer (true, 1, keyChannel); }

    juce::AudioBuffer<float> buffer (int samples) const
    {
        juce::AudioBuffer<float> audio { bufferChannels(), samples };
        // A new JUCE buffer holds undefined samples, so it is cleared in case a caller does not
        // fill every channel.
        audio.clear();
        return audio;
    }

    void process (juce::AudioBuffer<float>& audio) { processor->processBlock (audio, midi); }

    // Copies the three published reductions, in decibels, into a plain array. Each one is loaded
    // separately, which gives a consistent set here because no block runs at the same time.
    std::array<float, 3> reductions() const
    {
        return { processor->dynamicReductions[0].load(), processor->dynamicReductions[1].load(),
                 processor->dynamicReductions[2].load() };
    }

    std::unique_ptr<LirelProcessor> processor;
    bool layoutApplied = false;

private:
    juce::MidiBuffer midi;
};

// A sine of `hz` at mainGain on every main channel and keyGains on the sidechain channels, run for
// `seconds`; gives each main channel's gain in dB, fitted over the last tenth of a second, or the
// last `measuredSeconds`.
std::vector<double> sineGainsDb (EQ& eq, double hz, float mainGain, std::array<float, 2> keyGains, double seconds,
                                 double measuredSeconds = 0.1)
{
    const auto rate = eq.rate();
    const auto length = static_cast<int> (seconds * rate);
    // For 0.5 s at 44.1 kHz with 0.2 s measured, length is 22050 and measuredFrom is 13230.
    // Everything before that is left for glides and filters to settle.
    const auto measuredFrom = length - static_cast<int> (measuredSeconds * rate);
    std::vector<std::vector<float>> measured (static_cast<std::size_t> (eq.mainChannels()));

    for (int start = 0; start < length; start += blockSize)
    {
        auto audio = eq.buffer (std::min (blockSize, length - start));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // Main and key share this wave and differ only in gain, so a case can make either one
            // loud without changing the frequency. The phase counts from the start of the run, not
            // of the block.
            const auto wave = static_cast<float> (std::sin (twoPi * hz * static_cast<double> (start + i) / rate));
            for (int c = 0; c < eq.mainChannels(); ++c)
                audio.setSample (c, i, mainGain * wave);
            for (int k = 0; k < eq.keyChannels(); ++k)
                audio.setSample (eq.keyIndex (k), i, keyGains[static_cast<std::size_t> (k)] * wave);
        }
        eq.process (audio);

        // Blocks that end before measuredFrom start their index past their own length and add
        // nothing. With measuredFrom at 13230, the block at 12800 is read from index 430.
        for (int c = 0; c < eq.mainChannels(); ++c)
            for (int i = std::max (0, measuredFrom - start); i < audio.getNumSamples(); ++i)
                measured[static_cast<std::size_t> (c)].push_back (audio.getSample (c, i));
    }

    std::vector<double> gains;
    // Dividing by mainGain turns output level into gain, so quiet and loud cases share one scale.
    // It must not be zero. Fitting at the known frequency, instead of taking the peak, keeps the
    // result from depending on where the samples fall on the wave.
    for (const auto& channel : measured)
        gains.push_back (20.0 * std::log10 (fittedAmplitude (channel.data(), 0, channel.size(), hz, rate, measuredFrom) / mainGain));
    return gains;
}

// The arguments of one designBiquad call apart from the rate. The high-pass and low-pass rows
// leave gainDb at 0.
struct Section
{
    BiquadType type;
    float hz, q, gainDb;
};

double responseDb (const Section& section, double hz, double rate)
{
    const auto c = designBiquad (section.type, section.hz, section.q, section.gainDb, rate);
    // The response is the transfer function evaluated on the unit circle, with z1 standing for one
    // sample of delay: 1000 Hz at 48 kHz turns it by about -0.131 radians. The leading denominator
    // coefficient is taken as 1, and the sums are done in double to keep rounding out of the
    // reference.
    const auto z1 = std::polar (1.0, -twoPi * hz / rate);
    const auto h = (static_cast<double> (c.b0) + static_cast<double> (c.b1) * z1 + static_cast<double> (c.b2) * z1 * z1)
                 / (1.0 + static_cast<double> (c.a1) * z1 + static_cast<double> (c.a2) * z1 * z1);
    return 20.0 * std::log10 (std::abs (h));
}

// Stricter than comparing floats: 0.0 and -0.0 count as different, and NaNs with the same bits
// count as equal. The length comes from a, so b must have at least as many samples, and both need
// at least `channels` channels.
bool bitEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    for (int c = 0; c < channels; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<std::size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

// Parameter names count from one while the tests index from zero: band (0, "on") gives "d1on".
std::string band (std::size_t index, const char* field)
{
    return "d" + std::to_string (index + 1) + field;
}

// The static counterpart of band, with the same shift: bell (2, "q") gives "b3q".
std::string bell (std::size_t index, const char* field)
{
    return "b" + std::to_string (index + 1) + field;
}

// Gains everywhere, so that solo and the full EQ sound clearly different.
const std::vector<Setting> shapedCurve { { "lsg", 9.0f }, { "b1g", -12.0f }, { "b2g", 12.0f }, { "b3g", -9.0f },
                                         { "hsg", 6.0f }, { "out", -3.0f } };
} // namespace

TEST (EQProcessor, StartsWithNoReductionsNoSoloAndAnIdleTapAt48kHzInAlignedStorage)
{
    // createPluginFilter hands over a raw pointer that the caller must delete, so the unique_ptr
    // takes it at once. The processor is not prepared here: the values below are those it has
    // straight after construction.
    const std::unique_ptr<juce::AudioProcessor> created { createPluginFilter() };
    auto* processor = dynamic_cast<LirelProcessor*> (created.get());
    ASSERT_NE (processor, nullptr);

    for (const auto& reduction : processor->dynamicReductions)
        EXPECT_EQ (reduction.load(), 0.0f);
    EXPECT_EQ (processor->soloIndex.load(), 0);

    const auto& tap = processor->spectrumTap;
    EXPECT_EQ (tap.sampleRate.load(), 48000.0);
    EXPECT_FALSE (tap.active.load());
    EXPECT_EQ (tap.pre.writeCount.load(), 0u);
    EXPECT_EQ (tap.post.writeCount.load(), 0u);

    // The ring counters keep lines of their own only if the object itself sits on a line boundary.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (processor) % 64, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (&tap.pre.writeCount) % 64, 0u);
}

TEST (EQProcessor, DefaultsPassAudioThroughWithinFloatRounding)
{
    for (const auto& main : { ChannelSet::stereo(), ChannelSet::mono() })
    {
        SCOPED_TRACE (main.getDescription());
        EQ eq { main };
        // The worst error is gathered over all 40 blocks, so drift that builds up in the filter
        // state counts as well as a single bad sample.
        float largestError = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            auto audio = whiteNoise (eq.bufferChannels(), blockSize, block);
            const auto original = audio;
            eq.process (audio);
            for (int c = 0; c < eq.mainChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    largestError = std::max (largestError, std::fabs (audio.getSample (c, i) - original.getSample (c, i)));
        }
        // Flat only to the rounding of its 0 dB sections, which their poles near z = 1 amplify.
        EXPECT_LT (largestError, 2.0e-4f);
        // The reductions are compared exactly with three zeros: the tolerance for rounding applies
        // to the audio only.
        EXPECT_EQ (eq.reductions(), (std::array<float, 3> {}));
    }
}

TEST (EQProcessor, ASteadySineSettlesOnTheDesignedResponseOfTheSectionsItsParametersSet)
{
    const auto bellType = BiquadType::bell;
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        // The sections that the settings should switch on, with any fixed Q written out: shelves
        // and pass filters have no Q among their settings and are expected at 0.707. An empty list
        // means that only the output gain remains.
        std::vector<Section> sections;
        float outputDb;
        double hz;
    };
    const Case cases[] = {
        { "bell 1 cut, above its centre", { { "b1f", 300.0f }, { "b1g", -4.5f }, { "b1q", 0.5f } },
          { { bellType, 300.0f, 0.5f, -4.5f } }, 0.0f, 500.0 },
        { "bell 2 boost at its centre", { { "b2f", 1000.0f }, { "b2g", 6.0f }, { "b2q", 2.0f } },
          { { bellType, 1000.0f, 2.0f, 6.0f } }, 0.0f, 1000.0 },
        { "bell 3 cut with the output down 6 dB", { { "b3f", 3000.0f }, { "b3g", -12.0f }, { "b3q", 0.7f }, { "out", -6.0f } },
          { { bellType, 3000.0f, 0.7f, -12.0f } }, -6.0f, 2500.0 },
        { "low shelf cut, below it", { { "lsf", 200.0f }, { "lsg", -9.0f } },
          { { BiquadType::lowShelf, 200.0f, 0.707f, -9.0f } }, 0.0f, 60.0 },
        { "high shelf boost, above it", { { "hsf", 4000.0f }, { "hsg", 12.0f } },
          { { BiquadType::highShelf, 4000.0f, 0.707f, 12.0f } }, 0.0f, 9000.0 },
        { "high-pass, an octave below it", { { "hp", 200.0f } }, { { BiquadType::highPass, 200.0f, 0.707f, 0.0f } }, 0.0f, 100.0 },
        { "high-pass at 1 Hz, designed at 10 Hz", { { "hp", 1.0f } }, { { BiquadType::highPass, 10.0f, 0.707f, 0.0f } }, 0.0f, 10.0 },
        { "high-pass at 0, off", { { "hp", 0.0f } }, {}, 0.0f, 10.0 },
        { "low-pass, above it", { { "lp", 5000.0f } }, { { BiquadType::lowPass, 5000.0f, 0.707f, 0.0f } }, 0.0f, 8000.0 },
        { "low-pass at 0, off", { { "lp", 0.0f } }, {}, 0.0f, 18000.0 },
    };

    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (rate) + " Hz");
            EQ eq { ChannelSet::stereo(), ChannelSet::disabled(), rate };
            eq.set (c.settings);

            // Sections in series multiply, so their decibels add, on top of the output gain. The
            // bell 2 row is measured at its own centre, where a bell gives its full gain, so it
            // expects 6 dB.
            double expectedDb = c.outputDb;
            for (const auto& section : c.sections)
                expectedDb += responseDb (section, c.hz, rate);

            // 0.3 s of glide and filter settling, then 0.2 s measured: two periods at 10 Hz.
            for (const auto gainDb : sineGainsDb (eq, c.hz, 0.5f, {}, 0.5, 0.2))
                EXPECT_NEAR (gainDb, expectedDb, 0.05);
        }
    }
}

TEST (EQProcessor, DynamicBandsListenToTheSidechainOnlyWhenTheKeyAsksAndTheHostEnabledIt)
{
    const auto disabled = ChannelSet::disabled();
    const auto mono = ChannelSet::mono();
    const auto stereo = ChannelSet::stereo();
    constexpr double bellHz = 1000.0;

    struct Case
    {
        const char* name;
        ChannelSet main, key;
        float keyChoice, mainGain;
        // Linear gains, one per key channel. Only as many as the key layout has are used, so the
        // second value of the mono key row plays no part.
        std::array<float, 2> keyGains;
        std::size_t band;
        float reductionDb;
    };
    // With the default 2:1 and 3 dB range, 18 dB over the threshold asks for 9 dB and gets 3; the
    // reduction ignores moves below 0.02 dB, so it may stop that close to it.
    const Case cases[] = {
        { "loud key, quiet main", stereo, stereo, 1.0f, quiet, { loud, loud }, 0, 3.0f },
        { "silent key, loud main", stereo, stereo, 1.0f, loud, { 0.0f, 0.0f }, 1, 0.0f },
        { "loud key, key set to the input", stereo, stereo, 0.0f, quiet, { loud, loud }, 2, 0.0f },
        { "key on, sidechain disabled, loud main", stereo, disabled, 1.0f, loud, {}, 2, 3.0f },
        { "key on, sidechain disabled, quiet main", stereo, disabled, 1.0f, quiet, {}, 0, 0.0f },
        { "mono key on a stereo main", stereo, mono, 1.0f, quiet, { loud, 0.0f }, 1, 3.0f },
        { "mono main, loud key on its second channel only", mono, stereo, 1.0f, quiet, { 0.0f, loud }, 0, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EQ eq { c.main, c.key };
        ASSERT_TRUE (eq.layoutApplied);
        // The dynamic band works on the bell of the same number, so that bell is moved onto the
        // sine. Its static gain is left at the default, which makes the measured change the
        // reduction alone.
        eq.set ({ { bell (c.band, "f"), static_cast<float> (bellHz) }, { band (c.band, "on"), 1.0f }, { "key", c.keyChoice } });

        const auto gains = sineGainsDb (eq, bellHz, c.mainGain, c.keyGains, 0.5);

        const auto reductions = eq.reductions();
        // All three bands are checked, so a reduction that showed up on a band that was not
        // switched on would fail as well.
        for (std::size_t i = 0; i < reductions.size(); ++i)
            EXPECT_NEAR (reductions[i], i == c.band ? c.reductionDb : 0.0f, 0.02f) << "band " << i + 1;

        // A reduction should sound like a bell with that much negative gain. At its own centre
        // this is the full amount, so 3 dB of reduction expects -3 dB.
        const auto expectedDb = responseDb ({ BiquadType::bell, static_cast<float> (bellHz), 1.0f, -c.reductionDb }, bellHz, testRate);
        // Without this check an empty result would let the loop below pass without testing a
        // single channel.
        ASSERT_EQ (static_cast<int> (gains.size()), c.main.size());
        for (const auto gainDb : gains)
            EXPECT_NEAR (gainDb, expectedDb, 0.02);
    }
}

TEST (EQProcessor, TheTapHoldsTheInputBeforeAndTheOutputAfterTheEngineOnlyWhileActive)
{
    for (const auto& main : { ChannelSet::stereo(), ChannelSet::mono() })
    {
        SCOPED_TRACE (main.getDescription());
        EQ eq { main };
        eq.set (shapedCurve);
        auto& tap = eq.processor->spectrumTap;

        // Processed while the tap is off, so both counters must stay at zero. That also means that
        // frame i of the later recording is sample i of its block.
        auto idle = whiteNoise (eq.bufferChannels(), blockSize, 1);
        eq.process (idle);
        EXPECT_EQ (tap.pre.writeCount.load(), 0u);
        EXPECT_EQ (tap.post.writeCount.load(), 0u);

        constexpr int length = 300;
        // Switched on between blocks, so the next block is recorded from its first sample.
        tap.active = true;
        auto audio = whiteNoise (eq.bufferChannels(), length, 2);
        // The copy is the reference for the pre ring, because processing replaces the contents of
        // audio. The post ring is compared with audio itself afterwards.
        const auto input = audio;
        eq.process (audio);

        ASSERT_EQ (tap.pre.writeCount.load(), static_cast<std::uint32_t> (length));
        ASSERT_EQ (tap.post.writeCount.load(), static_cast<std::uint32_t> (length));
        const int right = eq.mainChannels() - 1; // a mono block stores its one channel on both sides
        for (int i = 0; i < length; ++i)
        {
            const auto& pre = tap.pre.frames[static_cast<std::size_t> (i)];
            const auto& post = tap.post.frames[static_cast<std::size_t> (i)];
            ASSERT_EQ (pre.left, input.getSample (0, i)) << "sample " << i;
            ASSERT_EQ (pre.right, input.getSample (right, i)) << "sample " << i;
            ASSERT_EQ (post.left, audio.getSample (0, i)) << "sample " << i;
            ASSERT_EQ (post.right, audio.getSample (right, i)) << "sample " << i;
        }
        EXPECT_FALSE (bitEqual (audio, input, eq.mainChannels())) << "the curve must change the audio";

        // Switching off must freeze both counters at 300 although another 512-sample block passes
        // through.
        tap.active = false;
        eq.process (idle);
        EXPECT_EQ (tap.pre.writeCount.load(), static_cast<std::uint32_t> (length));
        EXPECT_EQ (tap.post.writeCount.load(), static_cast<std::uint32_t> (length));
    }
}

TEST (EQProcessor, PrepareGivesTheTapTheHostRateOrElse48kHz)
{
    // The rows at 1000.0 and 1000.5 pin the limit: exactly 1000 Hz is rejected and anything above
    // it, if finite, is passed on unchanged.
    struct Case { double hostRate, tapRate; };
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
        { std::numeric_limits<double>::infinity(), 48000.0 },
        { -std::numeric_limits<double>::infinity(), 48000.0 },
        { 0.0, 48000.0 },
        { 1000.0, 48000.0 },
        { 1000.5, 1000.5 },
        { 44100.0, 44100.0 },
        { 384000.0, 384000.0 },
    };

    EQ eq;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        // A known rate is set first, so an expected 48000 must have been written by the second
        // call and cannot be left over from the row before.
        eq.processor->prepareToPlay (22050.0, blockSize);
        ASSERT_EQ (eq.processor->spectrumTap.sampleRate.load(), 22050.0);
        eq.processor->prepareToPlay (c.hostRate, blockSize);
        EXPECT_EQ (eq.processor->spectrumTap.sampleRate.load(), c.tapRate);
    }
}

TEST (EQProcessor, SoloRequestsOutsideTheSectionsActAsTheNearestOne)
{
    // Valid solo requests run from 0, which plays the full EQ, to 5. Larger and negative numbers
    // act as the nearest end, so 9 behaves as 5 and -3 as 0, and the extreme int values guard
    // against overflow.
    struct Case { int request, actsAs; };
    const Case cases[] = { { 9, 5 }, { -3, 0 }, { std::numeric_limits<int>::max(), 5 }, { std::numeric_limits<int>::min(), 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        // One EQ gets the raw request and the other the value it should act as. They share the
        // curve and the input, so their outputs must match bit for bit from the first block, the
        // fade included.
        EQ requested, reference;
        requested.set (shapedCurve);
        reference.set (shapedCurve);
        requested.processor->soloIndex = c.request;
        reference.processor->soloIndex = c.actsAs;

        for (int block = 0; block < 20; ++block)
        {
            auto a = whiteNoise (2, blockSize, block);
            auto b = a;
            requested.process (a);
            reference.process (b);
            ASSERT_TRUE (bitEqual (a, b, 2)) << "block " << block;
        }

        const auto& engine = requested.processor->engine;
        EXPECT_EQ (engine.isSoloActive(), c.actsAs != 0);
        // After 20 blocks, about 213 ms, the crossfade is over and nearly all the weight lies on
        // the acting section. Index 0 holds the weight of the full EQ.
        EXPECT_GT (engine.getSoloWeights()[static_cast<std::size_t> (c.actsAs)], 0.999f);
        // The limit applies only to what is played; the stored request keeps its original value.
        EXPECT_EQ (requested.processor->soloIndex.load(), c.request);
    }
}

TEST (EQProcessor, OfflineRenderingPlaysTheFullEQWhileASoloIsRequestedAndRealTimeSolosAgain)
{
    EQ soloed, full;
    soloed.set (shapedCurve);
    full.set (shapedCurve);
    soloed.processor->soloIndex = 3;
    const auto& engine = soloed.processor->engine;
    juce::int64 seed = 0;

    // Both processors hear the same blocks; true when every one came out the same.
    const auto render = [&] (int blocks, int samples)
    {
        bool same = true;
        for (int block = 0; block < blocks; ++block)
        {
            // A new seed for each block, across calls too, so that no stretch of noise is
            // repeated. Both processors get a copy of the same block.
            auto a = whiteNoise (2, samples, ++seed);
            auto b = a;
            soloed.process (a);
            full.process (b);
            // A difference does not end the loop. Both processors must keep hearing the same
            // audio, or their filter states would drift apart and the later offline comparison
            // would fail.
            same = same && bitEqual (a, b, 2);
        }
        return same;
    };

    EXPECT_FALSE (render (10, blockSize));
    EXPECT_GT (engine.getSoloWeights()[3], 0.999f);

    soloed.processor->setNonRealtime (true);
    // The outputs match from the first offline block on, so solo must drop out at once, without a
    // fade at the start of the rendering.
    EXPECT_TRUE (render (10, blockSize));
    EXPECT_FALSE (engine.isSoloActive());
    // Rendering overrides the request without clearing it, which is what lets the solo return
    // below.
    EXPECT_EQ (soloed.processor->soloIndex.load(), 3);

    // Back in real time the solo fades in again over its 5 ms crossfade.
    soloed.processor->setNonRealtime (false);
    // At 48 kHz the 5 ms fade is 240 samples, so 64 samples cover about 27 % of it. The bounds of
    // 0.1 and 0.5 catch both a jump and a fade that has not begun.
    EXPECT_FALSE (render (1, 64));
    EXPECT_GT (engine.getSoloWeights()[3], 0.1f);
    EXPECT_LT (engine.getSoloWeights()[3], 0.5f);
    // Run only to let the fade finish, so the answer is not used.
    render (10, blockSize);
    EXPECT_GT (engine.getSoloWeights()[3], 0.999f);
}

TEST (EQProcessor, NonFiniteOrHugeInputNeverGivesNonFiniteOutputAtAnyRate)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float hostile[] = { nan, inf, -inf, 1.0e38f, -1.0e38f, std::numeric_limits<float>::max() };
    const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

    // Every section steep and loud, every band listening to the sidechain.
    std::vector<Setting> extreme { { "hp", 500.0f }, { "lp", 20000.0f }, { "lsg", 18.0f }, { "hsg", 18.0f },
                                   { "out", 24.0f }, { "key", 1.0f } };
    // Adds the same seven settings for each bell and its dynamic band. The very low threshold and
    // fast attack keep the reductions moving, so the coefficients change while the bad samples
    // pass.
    for (std::size_t i = 0; i < 3; ++i)
        for (const auto& s : std::vector<Setting> { { bell (i, "g"), 18.0f }, { bell (i, "q"), 10.0f }, { band (i, "on"), 1.0f },
                                                    { band (i, "th"), -80.0f }, { band (i, "ratio"), 10.0f },
                                                    { band (i, "range"), 18.0f }, { band (i, "attack"), 0.1f } })
            extreme.push_back (s);

    for (const auto rate : rates)
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz");
        // A stereo key makes the buffer four channels wide, so the bad samples reach the detectors
        // as well as the audio path.
        EQ eq { ChannelSet::stereo(), ChannelSet::stereo(), rate };
        eq.set (extreme);
        eq.processor->spectrumTap.active = true;

        for (const int solo : { 0, 2 })
        {
            // The same processor goes through every bad value and both solo states, so damage left
            // by one case would show up in the next.
            eq.processor->soloIndex = solo;
            for (const auto bad : hostile)
            {
                SCOPED_TRACE (bad);
                auto audio = whiteNoise (eq.bufferChannels(), blockSize, 3);
                // Each channel gets the value at its own sample, 100 to 103, so that main and key
                // are not hit at the same moment.
                for (int c = 0; c < eq.bufferChannels(); ++c)
                    audio.setSample (c, 100 + c, bad);
                auto clean = whiteNoise (eq.bufferChannels(), blockSize, 4);

                // The order matters: the second block holds plain noise and shows that filters,
                // detectors and smoothing have recovered from the first.
                for (auto* block : { &audio, &clean })
                {
                    eq.process (*block);
                    // Only the two main channels are outputs; the key channels behind them are
                    // input and are not checked.
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            ASSERT_TRUE (std::isfinite (block->getSample (c, i))) << "channel " << c << ", sample " << i;
                }
                for (const auto reduction : eq.reductions())
                    ASSERT_TRUE (std::isfinite (reduction));
            }
        }

        // One rate records 2 solo states * 6 values * 2 blocks * 512 = 12288 frames, fewer than
        // the 16384 at which the allocation test expects the count to stop. The count can
        // therefore serve as a direct index from zero.
        for (const auto* ring : { &eq.processor->spectrumTap.pre, &eq.processor->spectrumTap.post })
            for (std::uint32_t i = 0; i < ring->writeCount.load(); ++i)
                ASSERT_TRUE (std::isfinite (ring->frames[i].left) && std::isfinite (ring->frames[i].right)) << "frame " << i;
    }
}

TEST (EQProcessor, ProcessBlockNeverAllocatesWithTheSidechainThreeDynamicBandsSoloAndTheTapActive)
{
    EQ eq { ChannelSet::stereo(), ChannelSet::stereo() };
    eq.set (shapedCurve);
    eq.set ({ { "key", 1.0f } });
    for (std::size_t i = 0; i < 3; ++i)
        eq.set ({ { band (i, "on"), 1.0f }, { band (i, "th"), -40.0f } });
    eq.processor->spectrumTap.active = true;
    eq.processor->soloIndex = 2;

    std::vector<juce::AudioBuffer<float>> blocks;
    // The sizes run from an empty block to 20000 samples, far above the 512 it was prepared for.
    // All of them are built here so that their own allocations are not counted.
    for (const auto samples : { 1, 64, 512, 4096, 20000, 0 })
        blocks.push_back (whiteNoise (eq.bufferChannels(), samples, samples));

    std::size_t allocations = 0;
    for (auto& block : blocks)
    {
        // A new counter for each block lives only around the process call; its count must be read
        // before the scope ends.
        const ScopedAllocationCounter counter;
        eq.process (block);
        allocations += counter.allocations();
    }

    EXPECT_EQ (allocations, 0u);
    // Read after the empty block, which comes last, so these also show that a block without
    // samples leaves the published reductions in place.
    for (const auto reduction : eq.reductions())
        EXPECT_GT (reduction, 0.0f);
    // The blocks add up to 24673 samples, yet the count is expected to stop at 16384, since
    // nothing here takes frames out of the ring.
    EXPECT_EQ (eq.processor->spectrumTap.post.writeCount.load(), 16384u);
}
