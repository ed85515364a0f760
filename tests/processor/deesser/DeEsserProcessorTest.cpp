/*
 * Drives a whole LirelProcessor with noise and sines and judges the de-esser by its output and by
 * the readout it publishes. The DeEsser helper applies a bus layout, prepares the processor and
 * passes it blocks, which are processed in place. Settings go in after construction and before any
 * audio, and the readout is taken after a block has run. Sine runs keep their phase across blocks
 * and are measured only near the end, once the gain has settled. The final test feeds non-finite
 * and huge samples at extreme rates and block sizes.
 */
#include "core/LirelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorParameters.h"
#include "support/SineFit.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using ChannelSet = juce::AudioChannelSet;

constexpr double twoPi = 6.283185307179586;
constexpr double sibilantHz = 6500.0;
constexpr int blockSize = 512;

// A de-esser processor in a given layout, driven block by block as a host drives it.
class DeEsser
{
public:
    explicit DeEsser (ChannelSet main = ChannelSet::stereo(), double rate = 48000.0)
    {
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 0) = main;
        layout.getChannelSet (false, 0) = main;
        // JUCE expects a layout change before prepareToPlay, hence this order. The call may refuse
        // the layout, so its answer is kept for a test to assert before it measures anything.
        layoutApplied = processor.setBusesLayout (layout);
        prepareProcessor (processor, rate, blockSize);
    }

    void set (const std::vector<Setting>& settings) { setParameters (processor, settings); }

    int channels() const { return processor.getMainBusNumOutputChannels(); }
    void process (juce::AudioBuffer<float>& audio) { processor.processBlock (audio, midi); }
    float readout() const { return processor.readouts[0].load(); }

    // A sine on every channel, from sample `first` on, in one block.
    juce::AudioBuffer<float> sineBlock (double hz, float amplitude, int first, int samples) const
    {
        juce::AudioBuffer<float> audio { channels(), samples };
        const auto rate = processor.getSampleRate();
        // The phase comes from first + i, so consecutive blocks join into one unbroken sine;
        // restarting at zero in each block would add clicks and spoil the fit.
        for (int i = 0; i < samples; ++i)
            for (int c = 0; c < channels(); ++c)
                audio.setSample (c, i, amplitude * static_cast<float> (std::sin (twoPi * hz * static_cast<double> (first + i) / rate)));
        return audio;
    }

    // The output amplitude of a sine on channel `channel`, fitted over the last tenth of `seconds`.
    double settledAmplitude (double hz, float amplitude, double seconds, int channel = 0)
    {
        const auto rate = processor.getSampleRate();
        const auto length = static_cast<int> (seconds * rate);
        // The measured stretch is 0.1 s whatever the run length: 0.5 s at 48 kHz is 24000 samples,
        // of which those from 19200 on are kept.
        const auto measuredFrom = length - static_cast<int> (0.1 * rate);
        std::vector<float> output;
        for (int start = 0; start < length; start += blockSize)
        {
            auto audio = sineBlock (hz, amplitude, start, std::min (blockSize, length - start));
            process (audio);
            if (start + audio.getNumSamples() > measuredFrom)
                for (int i = std::max (0, measuredFrom - start); i < audio.getNumSamples(); ++i)
                    output.push_back (audio.getSample (channel, i));
        }
        return fittedAmplitude (output.data(), 0, output.size(), hz, rate, measuredFrom);
    }

    LirelProcessor processor;
    bool layoutApplied = false;

private:
    juce::MidiBuffer midi;
};
} // namespace

TEST (DeEsserProcessor, DefaultsLeaveNoiseAsItIsAndPublishNoReduction)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        DeEsser deEsser { ChannelSet::stereo(), rate };
        for (int block = 0; block < 20; ++block)
        {
            auto audio = whiteNoise (2, blockSize, block);
            // Processing overwrites the buffer, so the input is copied first. The comparison is
            // exact: with default settings not even rounding may change a sample.
            const auto original = audio;
            deEsser.process (audio);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (audio.getSample (c, i), original.getSample (c, i)) << rate << " Hz";
            ASSERT_EQ (deEsser.readout(), 0.0f);
        }
    }
}

TEST (DeEsserProcessor, CutsTheSibilantBandByTheRangeAndPublishesIt)
{
    struct Case
    {
        const char* name;
        ChannelSet layout;
        std::vector<Setting> settings;
        // The tolerance is relative, because the test compares measured / expected with 1: 1e-5 on
        // 0.250594 allows an error of about 2.5e-6.
        double expectedAmplitude, tolerance;
    };
    // A sine of amplitude 0.5 peaks near -6 dB, 18 dB over this threshold. A 4:1 ratio would ask
    // for 13.5 dB, so the 6 dB range sets the cut: 0.5 * 10^(-6/20) = 0.250594.
    const std::vector<Setting> base { { "threshold", -24.0f }, { "ratio", 4.0f }, { "range", 6.0f } };
    const auto with = [&base] (std::vector<Setting> extra)
    {
        // The base goes in front so that an extra setting of the same name comes later in the
        // list, as the relative case needs for its -10 dB threshold.
        extra.insert (extra.begin(), base.begin(), base.end());
        return extra;
    };
    // At -10 dB only the relative level, about 0 dB, reaches the range. A shelf's cut at its own
    // frequency is half its gain in decibels.
    const Case cases[] = {
        { "absolute bell", ChannelSet::stereo(), base, 0.250594, 1e-5 },
        { "absolute bell, mono", ChannelSet::mono(), base, 0.250594, 1e-5 },
        { "relative bell", ChannelSet::stereo(), with ({ { "threshold", -10.0f }, { "detect", 1.0f } }), 0.250594, 1e-5 },
        { "absolute high shelf", ChannelSet::stereo(), with ({ { "shape", 1.0f } }), 0.5 * std::pow (10.0, -3.0 / 20.0), 1e-3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DeEsser deEsser { c.layout };
        ASSERT_TRUE (deEsser.layoutApplied);
        deEsser.set (c.settings);
        // The same processor serves every channel in turn, so a later run starts with the
        // reduction already up and its sine back at phase zero. The 0.4 s before the measurement
        // lets that jump die away.
        for (int channel = 0; channel < deEsser.channels(); ++channel)
            EXPECT_NEAR (deEsser.settledAmplitude (sibilantHz, 0.5f, 0.5, channel) / c.expectedAmplitude, 1.0, c.tolerance);
        EXPECT_EQ (deEsser.readout(), 6.0f);
    }
}

TEST (DeEsserProcessor, ABlockShorterThanAnUpdateAfterPrepareLeavesTheReadoutAtZero)
{
    DeEsser deEsser;
    deEsser.set ({ { "threshold", -60.0f }, { "ratio", 4.0f }, { "range", 24.0f } });

    // Fifteen samples must leave the readout at zero and the sixteenth must raise it, which pins
    // the first update to 16 samples after preparing. The second block continues the sine at
    // sample 15.
    auto first = deEsser.sineBlock (sibilantHz, 0.5f, 0, 15);
    deEsser.process (first);
    EXPECT_EQ (deEsser.readout(), 0.0f);

    auto second = deEsser.sineBlock (sibilantHz, 0.5f, 15, 1);
    deEsser.process (second);
    EXPECT_GT (deEsser.readout(), 0.0f);
}

// Cutting, so every redesign path runs, on input with non-finite and huge samples.
TEST (DeEsserProcessor, NeverAllocatesOrTurnsNonFiniteAtTheEdgesOfRateAndBlockSize)
{
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f, -3e38f };

    for (const double rate : { 8000.0, 768000.0 })
    {
        for (const int samples : { 1, 8192, 20000 })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, " + std::to_string (samples) + " samples");
            DeEsser deEsser { ChannelSet::stereo(), rate };
            deEsser.set ({ { "freq", 200.0f }, { "q", 0.25f }, { "threshold", -80.0f }, { "ratio", 20.0f },
                           { "range", 24.0f }, { "shape", 1.0f } });

            std::size_t allocations = 0;
            for (int block = 0; block < 4; ++block)
            {
                auto audio = whiteNoise (2, samples, block);
                // Each block carries one bad value at its middle, on alternating channels. A
                // one-sample block consists of nothing else on that channel, since 1 / 2 gives
                // index 0.
                audio.setSample (block % 2, samples / 2, hostile[block]);
                // Counting starts after the noise is built and is read before the assertions, so
                // only processBlock's own allocations are added up.
                const ScopedAllocationCounter counter;
                deEsser.process (audio);
                allocations += counter.allocations();

                // Every block is checked, so the later ones also show that a NaN or infinity from
                // an earlier block has not stayed in the filter or detector state.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < samples; ++i)
                        ASSERT_TRUE (std::isfinite (audio.getSample (c, i)));
            }
            EXPECT_EQ (allocations, 0u);
        }
    }
}
