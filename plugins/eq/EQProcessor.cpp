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
    const auto raw = [this] (std::size_t i) { return rawParameterValues[i]->load (std::memory_order_relaxed); };

    const auto key = sidechainKeyFor (hostBuffer, raw (index (Parameter::key)));

    EQSettings settings;
    settings.highPassOn = raw (index (Parameter::hp)) > 0.0f;
    settings.lowPassOn = raw (index (Parameter::lp)) > 0.0f;
    settings.highPassHz = raw (index (Parameter::hp));
    settings.lowPassHz = raw (index (Parameter::lp));
    settings.lowShelfHz = raw (index (Parameter::lsf));
    settings.lowShelfGainDb = raw (index (Parameter::lsg));
    settings.lowShelfQ = 0.707f;

    for (std::size_t bell = 0; bell < settings.bells.size(); ++bell)
    {
        const auto first = index (Parameter::b1f) + parametersPerBell * bell;
        settings.bells[bell] = { raw (first), raw (first + 1), raw (first + 2) };

        const auto dynamics = index (Parameter::d1on) + parametersPerDynamicBand * bell;
        auto& band = settings.dynamics[bell];
        band.enabled = raw (dynamics) > 0.5f;
        band.thresholdDb = raw (dynamics + 1);
        band.ratio = raw (dynamics + 2);
        band.rangeDb = raw (dynamics + 3);
        band.attackMs = raw (dynamics + 4);
        band.releaseMs = raw (dynamics + 5);
    }

    settings.highShelfHz = raw (index (Parameter::hsf));
    settings.highShelfGainDb = raw (index (Parameter::hsg));
    settings.highShelfQ = 0.707f;
    settings.outputDb = raw (index (Parameter::out));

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
