#include "host/HostExpectations.h"

#include <array>

namespace
{
int noLatency (double) { return 0; }
double noTail (double) { return 0.0; }

testing::AssertionResult outputEqualsInput (const ProcessedAudio& audio)
{
    return outputIsInputDelayedByLatency ({ audio.input, audio.output, audio.sampleRate, 0 });
}

constexpr std::array<HostExpectations, 10> expectations {{
    { PluginKind::eq,         "CvEq", noLatency, noTail, outputEqualsInput },
    { PluginKind::compressor, "CvCo", noLatency, noTail, outputEqualsInput },
    { PluginKind::gate,       "CvGa", noLatency, noTail, outputEqualsInput },
    { PluginKind::deEsser,    "CvDe", noLatency, noTail, outputEqualsInput },
    { PluginKind::limiter,    "CvLi", noLatency, noTail, outputEqualsInput },
    { PluginKind::meter,      "CvMe", noLatency, noTail, outputEqualsInput },
    { PluginKind::reverb,     "CvRv", noLatency, noTail, outputEqualsInput },
    { PluginKind::delay,      "CvDl", noLatency, noTail, outputEqualsInput },
    { PluginKind::saturation, "CvSa", noLatency, noTail, outputEqualsInput },
    { PluginKind::width,      "CvWd", noLatency, noTail, outputEqualsInput },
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
