#include "core/LirelProcessor.h"

#include <algorithm>

namespace
{
// Layout order of the EQ's parameters; the dynamic bands repeat every six entries.
enum class Parameter
{
    hp, lsf, lsg, b1f, b1g, b1q, hsf = 12, hsg, lp, out, d1on, key = 34
};

constexpr std::size_t index (Parameter parameter) noexcept { return static_cast<std::size_t> (parameter); }
constexpr std::size_t parametersPerBell = 3;
constexpr std::size_t parametersPerDynamicBand = 6;
} // namespace

void LirelProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate, static_cast<std::size_t> (getTotalNumOutputChannels()));
    spectrumTap.setSampleRate (sampleRate);
    readoutCountdown = 0;
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer)
{
    const auto key = sidechainKeyFor (hostBuffer, rawValue (index (Parameter::key)));

    EQSettings settings;
    settings.highPassOn = rawValue (index (Parameter::hp)) > 0.0f;
    settings.lowPassOn = rawValue (index (Parameter::lp)) > 0.0f;
    settings.highPassHz = rawValue (index (Parameter::hp));
    settings.lowPassHz = rawValue (index (Parameter::lp));
    settings.lowShelfHz = rawValue (index (Parameter::lsf));
    settings.lowShelfGainDb = rawValue (index (Parameter::lsg));
    settings.lowShelfQ = 0.707f;

    for (std::size_t bell = 0; bell < settings.bells.size(); ++bell)
    {
        const auto first = index (Parameter::b1f) + parametersPerBell * bell;
        settings.bells[bell] = { rawValue (first), rawValue (first + 1), rawValue (first + 2) };

        const auto dynamics = index (Parameter::d1on) + parametersPerDynamicBand * bell;
        auto& band = settings.dynamics[bell];
        band.enabled = rawValue (dynamics) > 0.5f;
        band.thresholdDb = rawValue (dynamics + 1);
        band.ratio = rawValue (dynamics + 2);
        band.rangeDb = rawValue (dynamics + 3);
        band.attackMs = rawValue (dynamics + 4);
        band.releaseMs = rawValue (dynamics + 5);
    }

    settings.highShelfHz = rawValue (index (Parameter::hsf));
    settings.highShelfGainDb = rawValue (index (Parameter::hsg));
    settings.highShelfQ = 0.707f;
    settings.outputDb = rawValue (index (Parameter::out));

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

double LirelProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
