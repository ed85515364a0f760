#include "core/LirelProcessor.h"
#include "core/dsp/SampleGuard.h"
#include "core/dsp/SampleRate.h"
#include "plugins/effects/saturation/SaturationParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// Two cascaded half-band stages: four times the host rate.
constexpr std::size_t oversamplingStages = 2;
static_assert (SaturationEngine::oversampling == static_cast<double> (1 << oversamplingStages));

// Truncated toward zero, after a clamp that keeps the conversion defined; a non-finite value
// counts as the first mode.
std::int32_t modeFrom (float raw) noexcept
{
    return std::isfinite (raw) ? static_cast<std::int32_t> (std::min (std::max (raw, -1.0f), 3.0f)) : 0;
}

// The oversampler cannot take non-finite or overflowing samples: one NaN silences the rest of its
// block, and a burst near the float range leaves it silent until the next preparation.
void guardSamples (juce::AudioBuffer<float>& bus, int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* const samples = bus.getWritePointer (c);
        for (int i = 0; i < bus.getNumSamples(); ++i)
            samples[i] = guardSample (samples[i]);
    }
}
} // namespace

void LirelProcessor::prepareBuild (double sampleRate, int maximumBlockSize)
{
    const int channels = std::max (1, getTotalNumOutputChannels());
    const int announcedBlock = std::max (1, maximumBlockSize);

    // The new oversampler exists before the old one goes.
    auto fresh = std::make_unique<juce::dsp::Oversampling<float>> (
        static_cast<std::size_t> (channels), oversamplingStages,
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    fresh->initProcessing (static_cast<std::size_t> (announcedBlock));
    oversampler = std::move (fresh);
    oversampledChannels = channels;
    oversamplerBlockSize = announcedBlock;

    engine.prepare (SaturationEngine::oversampling * boundedSampleRate (sampleRate), static_cast<std::size_t> (channels));

    // The default rounding sends halves to the even neighbour.
    const auto latency = static_cast<int> (std::nearbyint (std::max (oversampler->getLatencyInSamples(), 0.0f)));
    setLatencySamples (latency);
    bypassRing.prepare (latency);
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>&)
{
    // Hosts prepare before they process; one that does not gets its audio back untouched.
    if (oversampler == nullptr)
        return;

    SaturationSettings settings;
    settings.mode = modeFrom (rawValue (SaturationParameter::mode));
    settings.driveDb = rawValue (SaturationParameter::drive);
    settings.toneDb = rawValue (SaturationParameter::tone);
    settings.mix = rawValue (SaturationParameter::mix) * 0.01f;
    settings.outputDb = rawValue (SaturationParameter::out);
    settings.autoGain = rawValue (SaturationParameter::autogain) > 0.5f;
    engine.setParameters (settings);

    // The ring keeps the host's samples.
    bypassRing.processBypassDelay (mainBus, false);

    const int channels = std::min (mainBus.getNumChannels(), oversampledChannels);
    guardSamples (mainBus, channels);

    // A host block longer than announced goes through in pieces the oversampler was sized for.
    const int numSamples = mainBus.getNumSamples();
    for (int start = 0; start < numSamples; start += oversamplerBlockSize)
    {
        const int count = std::min (oversamplerBlockSize, numSamples - start);
        juce::dsp::AudioBlock<float> block (mainBus.getArrayOfWritePointers(), static_cast<std::size_t> (channels),
                                            static_cast<std::size_t> (start), static_cast<std::size_t> (count));

        auto up = oversampler->processSamplesUp (block);
        float* const oversampled[] = { up.getChannelPointer (0),
                                       up.getNumChannels() > 1 ? up.getChannelPointer (1) : nullptr };
        engine.process (oversampled, up.getNumSamples());
        oversampler->processSamplesDown (block);
    }
}

void LirelProcessor::processBypassedMainBus (juce::AudioBuffer<float>& mainBus)
{
    bypassRing.processBypassDelay (mainBus, true);
}
