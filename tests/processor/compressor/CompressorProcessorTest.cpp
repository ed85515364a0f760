/*
 * Drives the compressor build through KeyedProcessor and compares its output, its reduction
 * readout and its history records with numbers worked out by hand. Most tests run a steady signal
 * for one second, so that all smoothing has ended, and then look at the last samples. Others
 * require bit-identical audio, finite output from extreme input, or no allocation. History records
 * are written only after registerViewer, which also restarts the clock that the record counts rely
 * on.
 */
#include "core/LirelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/KeyedProcessor.h"
#include "support/ProcessorParameters.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr int blockSize = KeyedProcessor::blockSize;
constexpr int settleSamples = 48000; // one second: every glide, attack and release has ended
constexpr float toleranceDb = 2e-3f;

// Amplitude, not power: -20 dB gives 0.1 and -6 dB about 0.501. decibels is its inverse and needs
// a gain above zero.
float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }
float decibels (float gain) { return 20.0f * std::log10 (gain); }

const float loud = gainOf (-6.0f);   // 12 dB over a -18 dB threshold
const float quiet = gainOf (-40.0f); // far below it

using Compressor = KeyedProcessor;

void registerViewer (Compressor& compressor)
{
    // The generation changes before the viewer is counted, so a counted viewer always comes with a
    // fresh history clock.
    ++compressor.processor.historyRing.resetGeneration;
    ++compressor.processor.historyRing.viewerCount;
}

// The knee of 6 dB reaches from -21 to -15 dB. Above it each dB over the threshold is reduced by 1
// - 1/4, so a level of -6 dB, 12 dB over, loses 9 dB.
const std::vector<Setting> fourToOneAtMinus18 { { "threshold", -18.0f }, { "ratio", 4.0f }, { "knee", 6.0f } };
} // namespace

TEST (CompressorProcessor, DefaultsPassAudioThroughBitForBit)
{
    Compressor compressor;
    for (int block = 0; block < 20; ++block)
    {
        auto audio = whiteNoise (2, blockSize, block);
        const auto original = audio;
        compressor.process (audio);
        ASSERT_TRUE (bitEqual (audio, original, 2)) << "block " << block;
    }
    // Zero, not the starting -200: the blocks were measured and no reduction was found.
    EXPECT_EQ (compressor.readout(), 0.0f);
}

TEST (CompressorProcessor, SettlesOnTheStaticCurveAndPublishesTheReduction)
{
    struct Case
    {
        const char* name;
        Shape shape;
        std::array<float, 2> levelsDb;
        // Applied after the shared settings, so a case can add to them or override them.
        std::vector<Setting> extra;
        // Reduction as a positive number of dB for each channel, before makeup and mix.
        std::array<float, 2> reductionDb;
        float mix, makeupDb;
    };
    // Inside the knee the reduction is 0.75 * (over + 3)^2 / 12. At the threshold that is 0.75 * 9
    // / 12 = 0.5625 dB, and at the upper edge, 3 dB over, 0.75 * 36 / 12 = 2.25 dB, where it meets
    // the straight line. For half link, the mean of the gains 0.501 and 0.01 is about 0.2556, or
    // -11.849 dB. That is 6.151 dB over the threshold and gives 4.6133 dB.
    const Case cases[] = {
        { "at the threshold", Shape::square, { -18.0f, -18.0f }, {}, { 0.5625f, 0.5625f }, 1.0f, 0.0f },
        { "at the knee's upper edge", Shape::dc, { -15.0f, -15.0f }, {}, { 2.25f, 2.25f }, 1.0f, 0.0f },
        { "12 dB over", Shape::square, { -6.0f, -6.0f }, {}, { 9.0f, 9.0f }, 1.0f, 0.0f },
        { "below the knee", Shape::square, { -24.0f, -24.0f }, {}, { 0.0f, 0.0f }, 1.0f, 0.0f },
        { "with makeup and half mix", Shape::square, { -6.0f, -6.0f }, { { "makeup", 6.0f }, { "mix", 50.0f } },
          { 9.0f, 9.0f }, 0.5f, 6.0f },
        // The quiet right channel follows the loud left one halfway: linked level -11.849 dBFS.
        { "half link", Shape::square, { -6.0f, -40.0f }, { { "link", 50.0f } }, { 9.0f, 4.6133f }, 1.0f, 0.0f },
        // The detector's high-pass removes DC, however loud.
        { "DC behind the detector high-pass", Shape::dc, { -6.0f, -6.0f }, { { "hpf", 100.0f } }, { 0.0f, 0.0f }, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Compressor compressor;
        compressor.set (fourToOneAtMinus18);
        compressor.set (c.extra);

        const std::array<float, 2> input { gainOf (c.levelsDb[0]), gainOf (c.levelsDb[1]) };
        const auto output = compressor.run (c.shape, input, {}, settleSamples);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto index = static_cast<std::size_t> (ch);
            // Makeup applies to the compressed part only, and the dry part is added unchanged.
            // With 9 dB reduction, 6 dB makeup and half mix this is 0.355 * 0.5 * 1.995 + 0.5,
            // about 0.854 or -1.37 dB.
            const auto expectedGain = gainOf (-c.reductionDb[index]) * c.mix * gainOf (c.makeupDb) + (1.0f - c.mix);
            EXPECT_NEAR (decibels (lastMagnitude (output, ch) / input[index]), decibels (expectedGain), toleranceDb)
                << "channel " << ch;
        }
        // There is one readout for both channels, and it shows the larger reduction.
        EXPECT_NEAR (compressor.readout(), std::max (c.reductionDb[0], c.reductionDb[1]), toleranceDb);
    }
}

TEST (CompressorProcessor, PublishesTheReductionAfterEveryBlockEvenAnEmptyOne)
{
    Compressor compressor;
    auto empty = compressor.buffer (0);
    // Nothing has been processed yet. The empty block that follows must replace this start value
    // with a real zero.
    ASSERT_EQ (compressor.readout(), -200.0f);
    compressor.process (empty);
    EXPECT_EQ (compressor.readout(), 0.0f);

    compressor.set (fourToOneAtMinus18);
    compressor.run (Shape::square, { loud, loud }, {}, settleSamples);
    // The readout is overwritten by hand, so the 9 dB below can only come from the empty block
    // publishing it again, not from the run before.
    compressor.processor.readouts[0] = -200.0f;
    compressor.process (empty);
    EXPECT_NEAR (compressor.readout(), 9.0f, toleranceDb);
}

TEST (CompressorProcessor, MixZeroGivesTheDryInputExactlyWhileStillReducing)
{
    Compressor compressor;
    compressor.set (fourToOneAtMinus18);
    // The makeup is there to show itself: if any of the compressed signal leaked into the output,
    // 12 dB of gain would make it differ from the input.
    compressor.set ({ { "mix", 0.0f }, { "makeup", 12.0f } });
    // The run lets the mix settle at zero first. The noise that follows is compared bit for bit,
    // so a mix still gliding would fail the test.
    compressor.run (Shape::square, { loud, loud }, {}, settleSamples);

    auto audio = whiteNoise (2, blockSize, 5);
    const auto original = audio;
    compressor.process (audio);
    EXPECT_TRUE (bitEqual (audio, original, 2));
    // With mix at zero the detector and the readout must keep working, although nothing of the
    // reduction is heard.
    EXPECT_GT (compressor.readout(), 0.0f);
}

TEST (CompressorProcessor, DetectsFromTheSidechainOnlyWhenTheKeyIsWantedAndTheHostEnabledIt)
{
    const auto disabled = ChannelSet::disabled();
    const auto mono = ChannelSet::mono();
    const auto stereo = ChannelSet::stereo();

    struct Case
    {
        const char* name;
        ChannelSet main, key;
        // external at 1 asks for the key. It takes effect only when the sidechain bus is enabled
        // too, otherwise the main input is detected.
        float external, mainLevel;
        // Left at zero where the sidechain is disabled, since no key channels exist then.
        std::array<float, 2> keyLevels;
        // At 100 both channels share one detected level, so either channel's key would reduce
        // both. At 0 each reduction shows its own channel's key.
        float link;
        std::array<float, 2> reductionDb;
    };
    // Unlinked cases show in each channel's reduction what its own detector heard.
    const Case cases[] = {
        { "loud key, quiet main", stereo, stereo, 1.0f, quiet, { loud, loud }, 100.0f, { 9.0f, 9.0f } },
        { "loud key, key off", stereo, stereo, 0.0f, quiet, { loud, loud }, 100.0f, { 0.0f, 0.0f } },
        { "quiet key, key off, loud main", stereo, stereo, 0.0f, loud, { quiet, quiet }, 100.0f, { 9.0f, 9.0f } },
        { "stereo key, unlinked", stereo, stereo, 1.0f, quiet, { 0.0f, loud }, 0.0f, { 0.0f, 9.0f } },
        { "mono key on a stereo main, unlinked", stereo, mono, 1.0f, quiet, { loud, 0.0f }, 0.0f, { 9.0f, 9.0f } },
        { "key on, sidechain disabled, loud main", stereo, disabled, 1.0f, loud, {}, 100.0f, { 9.0f, 9.0f } },
        { "key on, sidechain disabled, quiet main", stereo, disabled, 1.0f, quiet, {}, 100.0f, { 0.0f, 0.0f } },
        { "mono main, loud key channel 0", mono, stereo, 1.0f, quiet, { loud, 0.0f }, 100.0f, { 9.0f, 0.0f } },
        { "mono main, loud key channel 1", mono, stereo, 1.0f, quiet, { 0.0f, loud }, 100.0f, { 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Compressor compressor { c.main, c.key };
        // If the layout were refused, the case would run on different buses and its numbers would
        // mean nothing.
        ASSERT_TRUE (compressor.layoutApplied);
        compressor.set (fourToOneAtMinus18);
        compressor.set ({ { "external", c.external }, { "link", c.link } });

        const auto output = compressor.run (Shape::square, { c.mainLevel, c.mainLevel }, c.keyLevels, settleSamples);

        // Only the channels that exist are checked. In the mono cases the second reduction is
        // zero, so it does not affect the maximum expected of the readout below.
        for (int ch = 0; ch < compressor.mainChannels(); ++ch)
            EXPECT_NEAR (decibels (lastMagnitude (output, ch) / c.mainLevel), -c.reductionDb[static_cast<std::size_t> (ch)],
                         toleranceDb) << "channel " << ch;
        EXPECT_NEAR (compressor.readout(), std::max (c.reductionDb[0], c.reductionDb[1]), toleranceDb);
    }
}

TEST (CompressorProcessor, UnusableHostRatesRunTheEngineAt44100AndTheHistoryClockAt48000)
{
    // The two fallbacks differ on purpose of the test: a rate that cannot be used gives 44100 for
    // the engine but 48000 for the history clock. The cases show 8000 and 768000 being taken as
    // they are, while 7999, 1000000, infinity and a NaN are not.
    struct Case { double hostRate, engineRate; std::uint32_t historyRate; };
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 44100.0, 48000 },
        { std::numeric_limits<double>::infinity(), 44100.0, 48000 },
        { 1.0e6, 44100.0, 48000 },
        { 7999.0, 44100.0, 48000 },
        { 0.0, 44100.0, 48000 },
        { 8000.0, 8000.0, 8000 },
        { 96000.0, 96000.0, 96000 },
        { 768000.0, 768000.0, 768000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        Compressor compressor;
        compressor.prepare (c.hostRate);
        EXPECT_EQ (compressor.processor.engine.getSampleRate(), c.engineRate);
        EXPECT_EQ (compressor.processor.historyRing.sampleRateHz, c.historyRate);
    }
}

TEST (CompressorProcessor, WritesOneHistoryRecordPer800SamplesAt48kHzOnlyWhileAViewerIsRegistered)
{
    Compressor compressor;
    auto& ring = compressor.processor.historyRing;
    compressor.set (fourToOneAtMinus18);
    compressor.run (Shape::square, { loud, loud }, {}, settleSamples);
    // One second would be worth 60 records, 48000 / 800, but without a viewer none is written.
    EXPECT_EQ (ring.publishedSequence.load(), 0u);

    registerViewer (compressor);
    // One sample short of a record. The single-sample block below brings the count to 800 and
    // completes the first one, which also shows that the clock carries over between blocks.
    compressor.run (Shape::square, { loud, loud }, {}, 799);
    EXPECT_EQ (ring.publishedSequence.load(), 0u) << "the clock restarts with the registration";

    auto first = compressor.buffer (1);
    first.setSample (0, 0, loud);
    first.setSample (1, 0, loud);
    compressor.process (first);
    EXPECT_EQ (ring.publishedSequence.load(), 1u);

    // One block longer than two chunks: the clock carries across them.
    auto longBlock = compressor.buffer (20000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 20000; ++i)
            longBlock.setSample (c, i, sampleOf (Shape::square, loud, i));
    // The clock stands at zero after the first record, so 20000 samples give exactly 20000 / 800 =
    // 25 more, 26 in all.
    compressor.process (longBlock);
    ASSERT_EQ (ring.publishedSequence.load(), 26u);

    // The record holds the peaks before and after the engine and the engine's reduction.
    const auto record = ring.records[25].load();
    // The sequence number fills the upper 32 bits, so record 26 sits in slot 25. Below it are
    // three fields of 10 bits: input peak from bit 0, output peak from bit 10 and reduction from
    // bit 20. The peaks lie 9 dB apart and differ by 72, eight counts per dB, while the reduction
    // counts ten per dB.
    EXPECT_EQ (record >> 32, 26u);
    EXPECT_EQ (record & 0x3ffu, 720u) << "input peak -6 dBFS";
    EXPECT_EQ ((record >> 10) & 0x3ffu, 648u) << "output peak -15 dBFS";
    EXPECT_EQ ((record >> 20) & 0x3ffu, 90u) << "reduction 9 dB";

    // With the viewer gone, another 4000 samples, enough for five records, must leave the count
    // alone.
    --ring.viewerCount;
    compressor.run (Shape::square, { loud, loud }, {}, 4000);
    EXPECT_EQ (ring.publishedSequence.load(), 26u);
}

TEST (CompressorProcessor, ALongBlockGivesTheSameAudioAndHistoryAsSmallBlocks)
{
    constexpr int length = 20000;
    const std::vector<Setting> settings { { "threshold", -30.0f }, { "ratio", 6.0f }, { "attack", 1.0f },
                                          { "release", 50.0f }, { "knee", 3.0f }, { "makeup", 4.0f },
                                          { "mix", 80.0f }, { "hpf", 100.0f }, { "link", 50.0f }, { "external", 1.0f } };

    // Main and key noise with a slow envelope, so the reduction keeps moving.
    auto input = whiteNoise (4, length, 11);
    // Each channel gets its own envelope speed and a factor between 0 and 1, so main and key rise
    // and fall at different times.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < length; ++i)
            input.setSample (c, i, input.getSample (c, i) * (0.5f + 0.5f * std::sin (static_cast<float> (i) * 0.001f * static_cast<float> (c + 1))));

    auto render = [&] (const std::vector<int>& blockSizes)
    {
        // Held by pointer so the processor can be handed back with its audio, and its readout and
        // history compared, without being moved.
        auto compressor = std::make_unique<Compressor> (ChannelSet::stereo(), ChannelSet::stereo());
        compressor->set (settings);
        registerViewer (*compressor);

        juce::AudioBuffer<float> output { 2, length };
        std::size_t next = 0;
        for (int start = 0; start < length;)
        {
            // Goes through the list of sizes again and again, and cuts the last block to what is
            // left of the input.
            const auto samples = std::min (blockSizes[next++ % blockSizes.size()], length - start);
            auto block = compressor->buffer (samples);
            // Channels 0 and 1 are the main input, 2 and 3 the key. Only the first two come back
            // as output.
            for (int c = 0; c < 4; ++c)
                block.copyFrom (c, 0, input, c, start, samples);
            compressor->process (block);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, block, c, 0, samples);
            start += samples;
        }
        return std::make_pair (std::move (compressor), output);
    };

    const auto [whole, wholeOutput] = render ({ length });
    const auto [pieces, piecesOutput] = render ({ 1, 64, 441, 512, 3000, 37 });

    EXPECT_TRUE (bitEqual (wholeOutput, piecesOutput, 2));
    // Guards the comparison above, which would also hold if both runs had merely passed the input
    // through.
    EXPECT_NE (wholeOutput.getSample (0, length - 1), input.getSample (0, length - 1));
    EXPECT_EQ (whole->readout(), pieces->readout());

    const auto& wholeRing = whole->processor.historyRing;
    const auto& piecesRing = pieces->processor.historyRing;
    // 20000 samples at 800 each make 25 records. Asserted so that the loop compares slots that
    // were really written.
    ASSERT_EQ (wholeRing.publishedSequence.load(), 25u);
    EXPECT_EQ (piecesRing.publishedSequence.load(), 25u);
    for (std::size_t slot = 0; slot < 25; ++slot)
        EXPECT_EQ (wholeRing.records[slot].load(), piecesRing.records[slot].load()) << "record " << slot + 1;
}

TEST (CompressorProcessor, NonFiniteOrHugeInputNeverGivesNonFiniteOutput)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float hostile[] = { nan, inf, -inf, 1.0e38f, -1.0e38f, std::numeric_limits<float>::max() };

    // The same compressor is kept for all the values, so a bad sample that stuck in its filters or
    // envelopes would spoil the blocks after it.
    Compressor compressor { ChannelSet::stereo(), ChannelSet::stereo() };
    compressor.set ({ { "threshold", -60.0f }, { "ratio", 20.0f }, { "makeup", 24.0f }, { "mix", 50.0f },
                      { "hpf", 50.0f }, { "external", 1.0f } });
    registerViewer (compressor);

    for (const auto bad : hostile)
    {
        SCOPED_TRACE (bad);
        // Run with the key on and off, so the bad samples reach the detector from the sidechain
        // and from the main input.
        for (const auto external : { 1.0f, 0.0f })
        {
            compressor.set ({ { "external", external } });
            auto audio = whiteNoise (4, blockSize, 9);
            // Each channel is hit one sample later than the one before, at 100 to 103, so channels
            // are also tried while the others are still clean of that value.
            for (int c = 0; c < 4; ++c)
                audio.setSample (c, 100 + c, bad);
            compressor.process (audio);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (audio.getSample (c, i))) << "channel " << c << ", sample " << i;
            EXPECT_TRUE (std::isfinite (compressor.readout()));
        }
    }
}

TEST (CompressorProcessor, ProcessBlockNeverAllocatesWithTheSidechainOnAndAViewerRegistered)
{
    Compressor compressor { ChannelSet::stereo(), ChannelSet::stereo() };
    compressor.set (fourToOneAtMinus18);
    compressor.set ({ { "external", 1.0f }, { "hpf", 80.0f } });
    registerViewer (compressor);

    // The blocks are made before counting starts, so their own memory is not counted. The last has
    // no samples, which must not allocate either.
    std::vector<juce::AudioBuffer<float>> blocks;
    for (const auto samples : { 1, 64, 512, 4096, 20000, 0 })
        blocks.push_back (whiteNoise (compressor.bufferChannels(), samples, samples));

    std::size_t allocations = 0;
    for (auto& block : blocks)
    {
        const ScopedAllocationCounter counter;
        compressor.process (block);
        allocations += counter.allocations();
    }

    EXPECT_EQ (allocations, 0u);
    // Shows that the history code really ran while allocations were counted: the blocks add up to
    // 24673 samples, enough for 30 records at 800 each.
    EXPECT_GT (compressor.processor.historyRing.publishedSequence.load(), 0u);
}
