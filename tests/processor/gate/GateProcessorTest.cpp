/*
 * Runs the gate through the whole plugin processor and checks audio, published reduction, engine
 * settings and heap use. A test builds a KeyedProcessor, sets parameters by id, feeds it square
 * waves or noise, and reads back the output, the readout or the engine's settings. Level tests run
 * one second of steady signal so that the gain has settled before the last samples are measured.
 * Later settings override earlier ones, so tests set the shared expanding list first and their own
 * values after it.
 */
#include "core/LirelProcessor.h"
#include "plugins/dynamics/gate/GateParameters.h"
#include "support/AllocationCounter.h"
#include "support/KeyedProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr int settleSamples = 48000; // one second: with a 20 ms release every glide has ended
constexpr float toleranceDb = 0.01f;

float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }
// Inverse of gainOf: -20 dB becomes 0.1 and comes back as -20. A gain of zero would give minus
// infinity, so the input must be above zero.
float decibels (float gain) { return 20.0f * std::log10 (gain); }

using Gate = KeyedProcessor;

// T -45 dB, ratio 4 (the defaults) with an 80 dB range and a 20 ms release.
const std::vector<Setting> expanding { { "range", 80.0f }, { "release", 20.0f } };
} // namespace

TEST (GateProcessor, DefaultsPassAudioThroughBitForBit)
{
    Gate gate;
    for (int block = 0; block < 20; ++block)
    {
        auto audio = whiteNoise (2, Gate::blockSize, block);
        // A gain of 1e-4 lowers the first half of each block by 80 dB, far under the -45 dB
        // threshold, so quiet and loud passages alternate. Any expansion at the default settings
        // would break the bit-exact comparison.
        audio.applyGain (0, Gate::blockSize / 2, 1e-4f);
        const auto original = audio;
        gate.process (audio);
        ASSERT_TRUE (bitEqual (audio, original, 2)) << "block " << block;
    }
    EXPECT_EQ (gate.readout(), 0.0f);
}

TEST (GateProcessor, HandsEachParameterToItsSettingField)
{
    Gate gate;
    gate.set ({ { "threshold", -30.0f }, { "range", 12.0f }, { "ratio", 2.5f }, { "attack", 0.7f }, { "hold", 250.0f },
                { "release", 400.0f }, { "hysteresis", 6.5f }, { "hpf", 120.0f }, { "link", 40.0f } });
    auto audio = gate.buffer (16);
    gate.process (audio);

    const auto& s = gate.processor.engine.getSettings();
    EXPECT_EQ (s.thresholdDb, -30.0f);
    EXPECT_EQ (s.rangeDb, 12.0f);
    EXPECT_EQ (s.ratio, 2.5f);
    EXPECT_FLOAT_EQ (s.attackMs, 0.7f);
    EXPECT_EQ (s.holdMs, 250.0f);
    EXPECT_EQ (s.releaseMs, 400.0f);
    EXPECT_EQ (s.hysteresisDb, 6.5f);
    EXPECT_EQ (s.detectorHighPassHz, 120.0f);
    EXPECT_FLOAT_EQ (s.link, 0.4f);
}

TEST (GateProcessor, SettlesOnTheExpansionCurveAndPublishesTheReduction)
{
    struct Case { const char* name; float levelDb; std::vector<Setting> extra; float reductionDb; };
    // Below the -45 dB threshold the reduction is the shortfall times ratio minus one, capped by
    // the range. At -55 dB that is 10 x 3 = 30 dB; at -80 dB it is 35 x 3 = 105 dB, cut to 40; at
    // -46 dB it is 1 x 3 = 3 dB. Ratio 1 gives 35 x 0 = 0.
    const Case cases[] = {
        { "10 dB below the threshold", -55.0f, {}, 30.0f },
        { "limited by the range", -80.0f, { { "range", 40.0f } }, 40.0f },
        { "inside the hysteresis of a closed gate", -46.0f, {}, 3.0f },
        { "above the threshold", -30.0f, {}, 0.0f },
        { "ratio 1", -80.0f, { { "ratio", 1.0f } }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Gate gate;
        gate.set (expanding);
        // Comes second so that a case's own range of 40 dB replaces the shared 80 dB.
        gate.set (c.extra);

        const float level = gainOf (c.levelDb);
        // A square wave has constant magnitude, so the settled gain is the last output magnitude
        // divided by the input level.
        const auto output = gate.run (Shape::square, { level, level }, {}, settleSamples);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (decibels (lastMagnitude (output, ch) / level), -c.reductionDb, toleranceDb) << "channel " << ch;
        EXPECT_NEAR (gate.readout(), c.reductionDb, toleranceDb);
    }
}

TEST (GateProcessor, PublishesTheReductionAfterEveryBlockEvenAnEmptyOne)
{
    Gate gate;
    auto empty = gate.buffer (0);
    ASSERT_EQ (gate.readout(), -200.0f);
    gate.process (empty);
    EXPECT_EQ (gate.readout(), 0.0f);

    gate.set (expanding);
    gate.run (Shape::square, { gainOf (-55.0f), gainOf (-55.0f) }, {}, settleSamples);
    // Puts the starting value back, so the 30 dB read next must have been published by the empty
    // block and not left over from the run before it.
    gate.processor.readouts[0] = -200.0f;
    gate.process (empty);
    EXPECT_NEAR (gate.readout(), 30.0f, toleranceDb);
}

TEST (GateProcessor, DetectsFromTheSidechainOnlyWhenTheKeyIsWantedAndTheHostEnabledIt)
{
    const auto disabled = ChannelSet::disabled();
    const auto mono = ChannelSet::mono();
    const auto stereo = ChannelSet::stereo();
    // A -20 dB key is above the threshold and the main at -55 dB is 10 dB below it, while a silent
    // key reaches the full 80 dB range. Reductions of 0, 30 and 80 dB therefore tell which signal
    // each detector used.
    const float key = gainOf (-20.0f);

    struct Case
    {
        const char* name;
        ChannelSet main, sidechain;
        float external;
        std::array<float, 2> keyLevels;
        std::array<float, 2> reductionDb;
    };
    // Unlinked, each channel's reduction shows what its own detector heard over the -55 dBFS main.
    const Case cases[] = {
        { "a loud key opens the gate", stereo, stereo, 1.0f, { key, key }, { 0.0f, 0.0f } },
        { "key off: the quiet input closes it", stereo, stereo, 0.0f, { key, key }, { 30.0f, 30.0f } },
        { "a stereo key keys each channel", stereo, stereo, 1.0f, { 0.0f, key }, { 80.0f, 0.0f } },
        { "a mono key feeds both detectors", stereo, mono, 1.0f, { key, 0.0f }, { 0.0f, 0.0f } },
        { "key on, sidechain disabled", stereo, disabled, 1.0f, {}, { 30.0f, 30.0f } },
        { "mono main hears key channel 0", mono, stereo, 1.0f, { key, 0.0f }, { 0.0f, 0.0f } },
        { "mono main ignores key channel 1", mono, stereo, 1.0f, { 0.0f, key }, { 80.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Gate gate { c.main, c.sidechain };
        ASSERT_TRUE (gate.layoutApplied);
        gate.set (expanding);
        gate.set ({ { "external", c.external }, { "link", 0.0f } });

        const float main = gainOf (-55.0f);
        const auto output = gate.run (Shape::square, { main, main }, c.keyLevels, settleSamples);

        for (int ch = 0; ch < gate.mainChannels(); ++ch)
            EXPECT_NEAR (decibels (lastMagnitude (output, ch) / main), -c.reductionDb[static_cast<std::size_t> (ch)],
                         toleranceDb) << "channel " << ch;
    }
}

TEST (GateProcessor, UnusableHostRatesRunTheEngineAt44100)
{
    // Rates of 1 kHz, 1 MHz and NaN give 44100, while 8000 and 192000 pass through unchanged.
    const std::pair<double, double> cases[] = {
        { 1000.0, 44100.0 }, { std::numeric_limits<double>::quiet_NaN(), 44100.0 }, { 1.0e6, 44100.0 },
        { 8000.0, 8000.0 }, { 192000.0, 192000.0 },
    };

    for (const auto& [host, engine] : cases)
    {
        Gate gate;
        gate.prepare (host);
        EXPECT_EQ (gate.processor.engine.getSampleRate(), engine) << host;
    }
}

TEST (GateProcessor, HostileInputAndParametersNeverGiveNonFiniteOutput)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    Gate gate { ChannelSet::stereo(), ChannelSet::stereo() };
    gate.set (expanding);
    gate.set ({ { "hpf", 200.0f } });

    for (const auto external : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (external);
        gate.set ({ { "external", external } });

        // Non-finite samples, and a huge sample held then its opposite: the jump the detector
        // high-pass would overflow on.
        auto audio = whiteNoise (4, 1024, 9);
        // Channels 0 and 1 carry the main signal and 2 and 3 the key, so the detector gets these
        // samples whichever source is chosen.
        for (int c = 0; c < 4; ++c)
        {
            audio.setSample (c, 10, nan);
            audio.setSample (c, 11, inf);
            audio.setSample (c, 12, -inf);
            // Each value fits in a float, whose limit is about 3.4e38, but the step from -1.8e38
            // to 1.8e38 is 3.6e38 and does not.
            for (int i = 100; i < 1024; ++i)
                audio.setSample (c, i, i < 600 ? -1.8e38f : 1.8e38f);
        }
        gate.process (audio);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (c, i))) << "channel " << c << ", sample " << i;
        EXPECT_TRUE (std::isfinite (gate.readout()));
    }

    // Parameters the host leaves as NaN take the engine's fallbacks.
    for (auto* value : gate.processor.rawParameterValues)
        value->store (nan);
    auto audio = gate.buffer (64);
    gate.process (audio);
    const auto& s = gate.processor.engine.getSettings();
    EXPECT_EQ (s.thresholdDb, -45.0f);
    // A range of 0 dB caps the reduction at nothing, so a gate without usable parameters leaves
    // the level alone.
    EXPECT_EQ (s.rangeDb, 0.0f);
    EXPECT_EQ (s.hysteresisDb, 3.0f);
    EXPECT_EQ (s.link, 1.0f);
}

TEST (GateProcessor, NeverAllocatesAtAnyRateOrBlockSizeWithTheKeyOn)
{
    for (const double rate : { 8000.0, 44100.0, 96000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        Gate gate { ChannelSet::stereo(), ChannelSet::stereo() };
        gate.set (expanding);
        gate.set ({ { "external", 1.0f }, { "hpf", 80.0f }, { "link", 50.0f } });
        gate.prepare (rate, 512);

        // The last blocks are larger than the host announced.
        std::vector<juce::AudioBuffer<float>> blocks;
        // Noise is generated up front because building buffers allocates, and that must stay out
        // of the count.
        for (const auto samples : { 1, 64, 512, 0, 4096, 8192, 20000 })
            blocks.push_back (whiteNoise (gate.bufferChannels(), samples, samples));

        std::size_t allocations = 0;
        for (auto& block : blocks)
        {
            const ScopedAllocationCounter counter;
            gate.process (block);
            allocations += counter.allocations();
        }
        EXPECT_EQ (allocations, 0u);
    }
}
