#include "core/LirelProcessor.h"
#include "plugins/eq/EQParameters.h"

#include <algorithm>

namespace
{
constexpr std::size_t index (EQParameter parameter) noexcept { return static_cast<std::size_t> (parameter); }

// The bells, and the dynamic bands, repeat their rows in the same order.
constexpr std::size_t parametersPerBell = index (EQParameter::b2f) - index (EQParameter::b1f);
constexpr std::size_t parametersPerDynamicBand = index (EQParameter::d2on) - index (EQParameter::d1on);
} // namespace

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate, static_cast<std::size_t> (getTotalNumOutputChannels()));
    spectrumTap.setSampleRate (sampleRate);
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer)
{
    const auto key = sidechainKeyFor (hostBuffer, rawValue (index (EQParameter::key)));

    EQSettings settings;
    settings.highPassOn = rawValue (index (EQParameter::hp)) > 0.0f;
    settings.lowPassOn = rawValue (index (EQParameter::lp)) > 0.0f;
    settings.highPassHz = rawValue (index (EQParameter::hp));
    settings.lowPassHz = rawValue (index (EQParameter::lp));
    settings.lowShelfHz = rawValue (index (EQParameter::lsf));
    settings.lowShelfGainDb = rawValue (index (EQParameter::lsg));
    settings.lowShelfQ = 0.707f;

    for (std::size_t bell = 0; bell < settings.bells.size(); ++bell)
    {
        const auto first = index (EQParameter::b1f) + parametersPerBell * bell;
        settings.bells[bell] = { rawValue (first), rawValue (first + 1), rawValue (first + 2) };

        const auto dynamics = index (EQParameter::d1on) + parametersPerDynamicBand * bell;
        auto& band = settings.dynamics[bell];
        band.enabled = rawValue (dynamics) > 0.5f;
        band.thresholdDb = rawValue (dynamics + 1);
        band.ratio = rawValue (dynamics + 2);
        band.rangeDb = rawValue (dynamics + 3);
        band.attackMs = rawValue (dynamics + 4);
        band.releaseMs = rawValue (dynamics + 5);
    }

    settings.highShelfHz = rawValue (index (EQParameter::hsf));
    settings.highShelfGainDb = rawValue (index (EQParameter::hsg));
    settings.highShelfQ = 0.707f;
    settings.outputDb = rawValue (index (EQParameter::out));

    const auto numChannels = mainBus.getNumChannels();
    const auto numSamples = mainBus.getNumSamples();

    spectrumTap.pushPre (mainBus.getArrayOfReadPointers(), numChannels, numSamples);

    engine.setParameters (settings);
    engine.requestSolo (std::clamp (soloIndex.load (std::memory_order_relaxed), 0, 5), isNonRealtime());
    engine.process (mainBus.getArrayOfWritePointers(), static_cast<std::size_t> (numSamples), key.pointers());

    spectrumTap.pushPost (mainBus.getArrayOfReadPointers(), numChannels, numSamples);

    const auto& reductions = engine.getReductionsDb();
    for (std::size_t band = 0; band < reductions.size(); ++band)
        dynamicReductions[band].store (reductions[band], std::memory_order_relaxed);
}
