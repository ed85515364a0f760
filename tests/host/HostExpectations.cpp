#include "host/HostExpectations.h"

#include "core/dsp/SampleGuard.h"
#include "plugins/effects/delay/DelayEngine.h"
#include "plugins/effects/reverb/ReverbEngine.h"
#include "plugins/effects/saturation/SaturationEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
int noLatency (double) { return 0; }
double noTail (double) { return 0.0; }

testing::AssertionResult outputEqualsInput (const ProcessedAudio& audio)
{
    return outputIsInputDelayedByLatency ({ audio.input, audio.output, audio.sampleRate, 0 });
}

// The EQ's 0 dB sections are flat only to their rounding, which their poles near z = 1 amplify.
testing::AssertionResult outputEqualsInputWithinRounding (const ProcessedAudio& audio)
{
    constexpr float tolerance = 2.0e-4f;

    if (audio.output.getNumChannels() > audio.input.getNumChannels() || audio.output.getNumSamples() != audio.input.getNumSamples())
        return outputEqualsInput (audio);

    for (int channel = 0; channel < audio.output.getNumChannels(); ++channel)
        for (int sample = 0; sample < audio.output.getNumSamples(); ++sample)
            if (std::fabs (audio.output.getSample (channel, sample) - audio.input.getSample (channel, sample)) > tolerance)
                return testing::AssertionFailure() << "channel " << channel << ", sample " << sample << ": "
                                                   << audio.output.getSample (channel, sample) << " where "
                                                   << audio.input.getSample (channel, sample) << " was expected";

    return testing::AssertionSuccess();
}

// The saturation's up- and downsampling filters delay by 4.43 samples; the host is told 4.
int saturationLatency (double) { return 4; }

// The saturation at its defaults is its engine between the two halves of an oversampler of the
// module's construction. Its output does not depend on how a run is split into blocks.
testing::AssertionResult outputIsDefaultSaturation (const ProcessedAudio& audio)
{
    const auto channels = audio.output.getNumChannels();
    const auto samples = audio.input.getNumSamples();
    if (channels < 1 || channels > 2 || audio.input.getNumChannels() < channels)
        return outputEqualsInput (audio);

    juce::AudioBuffer<float> expected (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            expected.setSample (c, i, guardSample (audio.input.getSample (c, i)));

    juce::dsp::Oversampling<float> oversampler (static_cast<std::size_t> (channels), 2,
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (static_cast<std::size_t> (samples));
    SaturationEngine engine;
    engine.prepare (SaturationEngine::oversampling * audio.sampleRate, static_cast<std::size_t> (channels));

    juce::dsp::AudioBlock<float> block (expected);
    auto up = oversampler.processSamplesUp (block);
    float* const oversampled[] = { up.getChannelPointer (0), channels > 1 ? up.getChannelPointer (1) : nullptr };
    engine.process (oversampled, up.getNumSamples());
    oversampler.processSamplesDown (block);

    return outputIsInputDelayedByLatency ({ expected, audio.output, audio.sampleRate, 0 });
}

// 1.6 s x 1.2 + 20 ms at the defaults, as whole samples at the rate.
double reverbTail (double sampleRate)
{
    return std::round (1.94 * sampleRate) / sampleRate;
}

// 375 ms with 30 % feedback, as whole samples at the rate.
double delayTail (double sampleRate)
{
    return std::round (2.5265503 * sampleRate) / sampleRate;
}

// A block-size-invariant engine, prepared for the output's channels and run over the same input
// in one go by `run`, must give the output bit for bit.
template <typename RunEngine>
testing::AssertionResult outputEqualsEngineRun (const ProcessedAudio& audio, RunEngine&& run)
{
    const auto channels = audio.output.getNumChannels();
    juce::AudioBuffer<float> expected { channels, audio.input.getNumSamples() };
    for (int channel = 0; channel < channels; ++channel)
        expected.copyFrom (channel, 0, audio.input, channel, 0, audio.input.getNumSamples());

    run (expected, static_cast<std::size_t> (channels));
    return outputEqualsInput ({ expected, audio.output, audio.sampleRate, 0 });
}

// The reverb's engine at its defaults.
testing::AssertionResult reverbOutputEqualsEngine (const ProcessedAudio& audio)
{
    return outputEqualsEngineRun (audio, [&] (juce::AudioBuffer<float>& expected, std::size_t channels)
    {
        ReverbEngine engine;
        engine.prepare (audio.sampleRate, channels);
        engine.process (expected.getArrayOfWritePointers(), channels, static_cast<std::size_t> (expected.getNumSamples()));
    });
}

// The delay's engine with the defaults as a block reads them.
testing::AssertionResult delayOutputEqualsEngine (const ProcessedAudio& audio)
{
    return outputEqualsEngineRun (audio, [&] (juce::AudioBuffer<float>& expected, std::size_t channels)
    {
        DelaySettings defaults;
        defaults.feedback = 30.0f * 0.01f;
        DelayEngine engine;
        engine.prepare (audio.sampleRate, channels);
        engine.setParameters (defaults);
        engine.process (expected.getArrayOfWritePointers(), channels, static_cast<std::size_t> (expected.getNumSamples()));
    });
}

// The width at its defaults is the mid/side sum at side gain 1 and unity output: within an ulp of
// the input, and on one channel the input itself.
testing::AssertionResult outputIsDefaultWidth (const ProcessedAudio& audio)
{
    const auto channels = audio.output.getNumChannels();
    if (channels < 1 || channels > 2 || audio.input.getNumChannels() < channels)
        return outputEqualsInput (audio);

    juce::AudioBuffer<float> expected (channels, audio.input.getNumSamples());
    for (int i = 0; i < expected.getNumSamples(); ++i)
    {
        const float left = audio.input.getSample (0, i);
        const float right = audio.input.getSample (channels - 1, i);
        const float mid = (right + left) * 0.5f;
        const float side = (left - right) * 0.5f;
        expected.setSample (0, i, mid + side);
        if (channels == 2)
            expected.setSample (1, i, mid - side);
    }

    return outputEqualsInput ({ expected, audio.output, audio.sampleRate, 0 });
}

std::vector<SteadyCase> noSteadyCases() { return {}; }

// The default ratio of 1 passes noise through; these set a real curve. 0.01 dB leaves room for
// the smoothed reduction, which stops a few thousandths of a dB short of its target in single precision.
std::vector<SteadyCase> compressorCases()
{
    const std::vector<HostSetting> fourToOne { { "threshold", -18.0f }, { "ratio", 4.0f }, { "knee", 6.0f } };
    auto withKey = [fourToOne] (float external)
    {
        auto settings = fourToOne;
        settings.push_back ({ "external", external });
        return settings;
    };

    return {
        { "12 dB over the threshold at 4:1", fourToOne, false, -6.0f, 0.0f, -9.0f, 0.01f },
        { "at the threshold, inside the 6 dB knee", fourToOne, false, -18.0f, 0.0f, -0.5625f, 0.01f },
        { "20 dB over a hard knee at 2:1 with 3 dB makeup",
          { { "threshold", -30.0f }, { "ratio", 2.0f }, { "knee", 0.0f }, { "makeup", 3.0f } },
          false, -10.0f, 0.0f, -7.0f, 0.01f },
        { "a loud key over a quiet input", withKey (1.0f), true, -40.0f, -6.0f, -9.0f, 0.01f },
        { "a loud key with the external key off", withKey (0.0f), true, -40.0f, -6.0f, 0.0f, 0.01f },
    };
}

// Five milliseconds of look-ahead, rounded up to whole samples, at the rates the host tests play.
int limiterLatency (double sampleRate)
{
    return sampleRate == 44100.0 ? 221 : sampleRate == 48000.0 ? 240 : -1;
}

// Squares of 24-sample half periods at -6 dBFS. In true-peak mode the estimate reads a unit square's
// edges 1.2554795 high and the ceiling sits 0.3 dB lower, at 0.9660509.
std::vector<SteadyCase> limiterCases()
{
    const auto truePeakOutputDb = static_cast<float> (20.0 * std::log10 (0.9660509 / 1.2554795));

    return {
        { "6 dB over a -10 dB ceiling", { { "input", 12.0f }, { "ceiling", -10.0f } }, false, -6.0f, 0.0f, -4.0f, 0.01f },
        { "at 0 dBFS in true-peak mode", { { "input", 6.0f }, { "ceiling", 0.0f }, { "truepeak", 1.0f } },
          false, -6.0f, 0.0f, truePeakOutputDb + 6.0f, 0.01f },
    };
}

// Mix 0 is the exact dry path once the mix has glided there.
std::vector<SteadyCase> reverbCases()
{
    return { { "mix 0 with the spring", { { "type", 3.0f }, { "mix", 0.0f } }, false, -12.0f, 0.0f, 0.0f, 1e-6f } };
}

// The default range of 0 dB passes noise through; these close the gate onto a curve. A 20 ms release
// settles within a second, where the default 150 ms is still 0.04 dB short.
std::vector<SteadyCase> gateCases()
{
    const std::vector<HostSetting> expanding { { "threshold", -45.0f }, { "ratio", 4.0f }, { "range", 80.0f },
                                               { "release", 20.0f } };
    auto with = [expanding] (HostSetting extra)
    {
        auto settings = expanding;
        settings.push_back (extra);
        return settings;
    };

    return {
        { "10 dB below the threshold at 4:1", expanding, false, -55.0f, 0.0f, -30.0f, 0.01f },
        { "far below, limited by a 40 dB range", with ({ "range", 40.0f }), false, -80.0f, 0.0f, -40.0f, 0.01f },
        { "inside the hysteresis of a closed gate", expanding, false, -46.0f, 0.0f, -3.0f, 0.01f },
        { "above the threshold", expanding, false, -30.0f, 0.0f, 0.0f, 0.01f },
        { "a loud key opens the gate over a quiet input", with ({ "external", 1.0f }), true, -55.0f, -20.0f, 0.0f, 0.01f },
        { "a loud key with the external key off", with ({ "external", 0.0f }), true, -55.0f, -20.0f, -30.0f, 0.01f },
    };
}

// A sibilant tone of amplitude 0.5, 18 dB over the threshold, lands on the range.
std::vector<SteadyCase> deEsserCases()
{
    const std::vector<HostSetting> cut { { "threshold", -24.0f }, { "ratio", 4.0f }, { "range", 6.0f } };
    const float halfScaleDb = -6.0206f;

    return {
        { "a 6500 Hz tone cut by the 6 dB range", cut, false, halfScaleDb, 0.0f, -6.0f, 1e-3f, 6500.0 },
        { "a 1000 Hz tone below the threshold", cut, false, -40.0f, 0.0f, 0.0f, 1e-3f, 1000.0 },
    };
}

// The squares are the same on both channels: all mid, which width and the side filter leave alone.
std::vector<SteadyCase> widthCases()
{
    return {
        { "output -6 dB", { { "out", -6.0f } }, false, -12.0f, 0.0f, -6.0f, 0.01f },
        { "width 0 with mono below 200 Hz at +12 dB", { { "width", 0.0f }, { "mono", 200.0f }, { "out", 12.0f } },
          false, -18.0f, 0.0f, 12.0f, 0.01f },
    };
}

constexpr std::array<HostExpectations, 10> expectations {{
    { PluginKind::eq,         "CvEq", noLatency, noTail, outputEqualsInputWithinRounding, noSteadyCases },
    { PluginKind::compressor, "CvCo", noLatency, noTail, outputEqualsInput, compressorCases },
    { PluginKind::gate,       "CvGa", noLatency, noTail, outputEqualsInput, gateCases },
    { PluginKind::deEsser,    "CvDe", noLatency, noTail, outputEqualsInput, deEsserCases },
    { PluginKind::limiter,    "CvLi", limiterLatency, noTail, outputIsInputDelayedByLatency, limiterCases },
    { PluginKind::meter,      "CvMe", noLatency, noTail, outputEqualsInput, noSteadyCases },
    { PluginKind::reverb,     "CvRv", noLatency, reverbTail, reverbOutputEqualsEngine, reverbCases },
    { PluginKind::delay,      "CvDl", noLatency, delayTail, delayOutputEqualsEngine, noSteadyCases },
    { PluginKind::saturation, "CvSa", saturationLatency, noTail, outputIsDefaultSaturation, noSteadyCases },
    { PluginKind::width,      "CvWd", noLatency, noTail, outputIsDefaultWidth, widthCases },
}};
} // namespace

const HostExpectations& hostExpectations (PluginKind kind)
{
    return expectations[static_cast<std::size_t> (static_cast<int> (kind) - 1)];
}

testing::AssertionResult outputIsInputDelayedByLatency (const ProcessedAudio& audio)
{
    const auto& input = audio.input;
    const auto& output = audio.output;

    if (output.getNumChannels() > input.getNumChannels() || output.getNumSamples() != input.getNumSamples())
        return testing::AssertionFailure() << "output is " << output.getNumChannels() << " x " << output.getNumSamples()
                                           << ", input " << input.getNumChannels() << " x " << input.getNumSamples();

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        for (int sample = 0; sample < input.getNumSamples(); ++sample)
        {
            const auto source = sample - audio.latencySamples;
            const auto expected = source >= 0 ? input.getSample (channel, source) : 0.0f;

            if (output.getSample (channel, sample) != expected)
                return testing::AssertionFailure() << "channel " << channel << ", sample " << sample << ": "
                                                   << output.getSample (channel, sample) << " where " << expected
                                                   << " was expected";
        }
    }

    return testing::AssertionSuccess();
}
