/*
 * Runs the EQ on one block: the parameters are read into a fresh EQSettings, the engine takes that
 * snapshot and filters the main bus in place, and the bells' reductions are published for readers
 * outside the audio callback. The calls setParameters, requestSolo and process keep the order the
 * engine asks for. The spectrum tap is handed the bus twice, before and after the filtering.
 */
#include "core/LirelProcessor.h"
#include "plugins/eq/EQParameters.h"

#include <algorithm>

namespace
{
constexpr std::size_t index (EQParameter parameter) noexcept { return static_cast<std::size_t> (parameter); }

// The bells, and the dynamic bands, repeat their rows in the same order.
constexpr std::size_t parametersPerBell = index (EQParameter::b2f) - index (EQParameter::b1f);
// With three rows per bell and six per band, the ratio of band 3 is found at d1on + 6 * 2 + 2.
constexpr std::size_t parametersPerDynamicBand = index (EQParameter::d2on) - index (EQParameter::d1on);
} // namespace

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate, static_cast<std::size_t> (getTotalNumOutputChannels()));
    spectrumTap.setSampleRate (sampleRate);
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer)
{
    // A host may send NaN or infinity: those read as the parameter's default.
    const auto key = sidechainKeyFor (hostBuffer, finiteRawValue (index (EQParameter::key)));

    EQSettings settings;
    // The parameter has no separate switch: 0 means off, and its smallest step, 1 Hz, already
    // counts as on.
    settings.highPassOn = finiteRawValue (index (EQParameter::hp)) > 0.0f;
    settings.lowPassOn = finiteRawValue (index (EQParameter::lp)) > 0.0f;
    settings.highPassHz = finiteRawValue (index (EQParameter::hp));
    settings.lowPassHz = finiteRawValue (index (EQParameter::lp));
    settings.lowShelfHz = finiteRawValue (index (EQParameter::lsf));
    settings.lowShelfGainDb = finiteRawValue (index (EQParameter::lsg));
    settings.lowShelfQ = 0.707f;

    for (std::size_t bell = 0; bell < settings.bells.size(); ++bell)
    {
        const auto first = index (EQParameter::b1f) + parametersPerBell * bell;
        settings.bells[bell] = { finiteRawValue (first), finiteRawValue (first + 1), finiteRawValue (first + 2) };

        const auto dynamics = index (EQParameter::d1on) + parametersPerDynamicBand * bell;
        auto& band = settings.dynamics[bell];
        // The switch is a float from 0 to 1, so the halfway point parts off from on.
        band.enabled = finiteRawValue (dynamics) > 0.5f;
        band.thresholdDb = finiteRawValue (dynamics + 1);
        band.ratio = finiteRawValue (dynamics + 2);
        band.rangeDb = finiteRawValue (dynamics + 3);
        band.attackMs = finiteRawValue (dynamics + 4);
        band.releaseMs = finiteRawValue (dynamics + 5);
    }

    settings.highShelfHz = finiteRawValue (index (EQParameter::hsf));
    settings.highShelfGainDb = finiteRawValue (index (EQParameter::hsg));
    settings.highShelfQ = 0.707f;
    settings.outputDb = finiteRawValue (index (EQParameter::out));

    const auto numChannels = mainBus.getNumChannels();
    const auto numSamples = mainBus.getNumSamples();

    // Has to come before process, which overwrites this same buffer.
    spectrumTap.pushPre (mainBus.getArrayOfReadPointers(), numChannels, numSamples);

    engine.setParameters (settings);
    engine.requestSolo (std::clamp (soloIndex.load (std::memory_order_relaxed), 0, 5), isNonRealtime());
    engine.process (mainBus.getArrayOfWritePointers(), static_cast<std::size_t> (numChannels),
                    static_cast<std::size_t> (numSamples), key.pointers());

    spectrumTap.pushPost (mainBus.getArrayOfReadPointers(), numChannels, numSamples);

    // Each reduction stands alone, so relaxed stores are enough; a reader may see bands from two
    // neighbouring blocks.
    const auto& reductions = engine.getReductionsDb();
    for (std::size_t band = 0; band < reductions.size(); ++band)
        dynamicReductions[band].store (reductions[band], std::memory_order_relaxed);
}
