#include "plugins/dynamics/deesser/DeEsserEngine.h"

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/ClampOr.h"
#include "core/dsp/EnvelopeFollower.h"
#include "core/dsp/OnePole.h"
#include "core/dsp/SampleGuard.h"
#include "core/dsp/SampleRate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float shelfQ = 0.707f;
constexpr std::uint32_t samplesPerUpdate = 16;

// A non-finite setting takes the lower bound. No upper bound here falls below its lower one (the
// frequency's is at least 450 Hz), so the order of the two limits does not matter.
float clampedFromBelow (float value, float low, float high) noexcept
{
    return clampOr (value, low, high, low);
}

float decibels (float level) noexcept
{
    return 20.0f * std::log10 (std::max (level, 1e-12f));
}
} // namespace

void DeEsserEngine::prepare (double hostSampleRate, std::size_t numChannels) noexcept
{
    sampleRate = boundedSampleRate (hostSampleRate);
    channels = std::min<std::size_t> (std::max<std::size_t> (numChannels, 1), 2);

    // A 10 ms glide, with the time in samples rounded to float first.
    const float glide = onePoleStep (static_cast<float> (0.01 * sampleRate));
    for (auto* stage : { &detector, &dynamicFilter })
    {
        stage->glide = glide;
        stage->clearState();
        stage->snapToTarget();
    }

    bandEnvelope = 0.0f;
    fullEnvelope = 0.0f;
    reductionDb = 0.0f;
    updateCounter = 0;

    dynamicFilter.setTarget (dynamicDesign (-0.0f));
    dynamicFilter.snapToTarget();

    lastDesignedReductionDb = 0.0f;
    pushed = false;
    forceRedesign = true;
    setParameters (settings);

    detector.snapToTarget();
    dynamicFilter.snapToTarget();
    detectorGliding = false;
    dynamicFilterGliding = false;
}

void DeEsserEngine::setParameters (const DeEsserSettings& newSettings) noexcept
{
    if (pushed && newSettings == settings)
        return;

    settings = newSettings;
    pushed = true;

    frequencyHz = clampedFromBelow (settings.frequencyHz, 200.0f, static_cast<float> (0.45 * sampleRate));
    q = clampedFromBelow (settings.q, 0.25f, 8.0f);
    thresholdDb = clampedFromBelow (settings.thresholdDb, -80.0f, 0.0f);
    ratio = clampedFromBelow (settings.ratio, 1.0f, 20.0f);
    rangeDb = clampedFromBelow (settings.rangeDb, 0.0f, 24.0f);
    attackCoef = EnvelopeFollower::coefficient (clampedFromBelow (settings.attackMs, 0.1f, 200.0f), sampleRate);
    releaseCoef = EnvelopeFollower::coefficient (clampedFromBelow (settings.releaseMs, 5.0f, 2000.0f), sampleRate);

    detector.setTarget (settings.highShelf ? designBiquad (BiquadType::highPass, frequencyHz, shelfQ, 0.0f, sampleRate)
                                           : designBiquad (BiquadType::bandPass, frequencyHz, q, 0.0f, sampleRate));
    detectorGliding = true;
    forceRedesign = true;
}

BiquadCoefficients DeEsserEngine::dynamicDesign (float gainDb) const noexcept
{
    return settings.highShelf ? designBiquad (BiquadType::highShelf, frequencyHz, shelfQ, gainDb, sampleRate)
                              : designBiquad (BiquadType::bell, frequencyHz, q, gainDb, sampleRate);
}

void DeEsserEngine::process (float* const* channelData, std::size_t numChannels, std::size_t numSamples) noexcept
{
    const auto used = std::min (channels, numChannels);
    if (numSamples == 0 || used == 0 || channelData == nullptr)
        return;

    for (std::size_t c = 0; c < used; ++c)
        if (channelData[c] == nullptr)
            return;

    if (used == 2)
        processChannels<2> (channelData, numSamples);
    else
        processChannels<1> (channelData, numSamples);
}

template <std::size_t channelCount>
void DeEsserEngine::processChannels (float* const* channelData, std::size_t numSamples) noexcept
{
    // Local copies cannot alias the audio, so the compiler keeps them out of memory traffic.
    FilterStage band = detector;
    FilterStage dynamic = dynamicFilter;
    float bandLevel = bandEnvelope;
    float fullLevel = fullEnvelope;
    const float attack = attackCoef;
    const float release = releaseCoef;
    std::uint32_t counter = updateCounter;

    // Whether a stage is a landed identity changes only when its coefficients or target do, so it
    // is asked then rather than on every sample.
    bool bandIdentity = band.isLandedIdentity();
    bool dynamicIdentity = dynamic.isLandedIdentity();
    const auto filter = [] (FilterStage& stage, bool identity, float input, std::size_t c) noexcept
    {
        float* const s = stage.state.data() + c * 4;
        return FilterStage::filter (stage.coefs, identity, input, s[0], s[1], s[2], s[3]);
    };

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        if (detectorGliding)
        {
            detectorGliding = band.glideAndLand();
            bandIdentity = band.isLandedIdentity();
        }
        if (dynamicFilterGliding)
        {
            dynamicFilterGliding = dynamic.glideAndLand();
            dynamicIdentity = dynamic.isLandedIdentity();
        }

        // Samples near the float range would overflow both filters into NaN, so both hear the
        // guarded input.
        std::array<float, channelCount> x;
        float bandPeak = 0.0f;
        float fullPeak = 0.0f;
        for (std::size_t c = 0; c < channelCount; ++c)
        {
            x[c] = guardSample (channelData[c][i]);
            bandPeak = std::max (bandPeak, std::fabs (filter (band, bandIdentity, x[c], c)));
            fullPeak = std::max (fullPeak, std::fabs (x[c]));
        }

        bandLevel = EnvelopeFollower::advance (bandLevel, bandPeak, attack, release);
        fullLevel = EnvelopeFollower::advance (fullLevel, fullPeak, attack, release);

        if (++counter == samplesPerUpdate)
        {
            counter = 0;
            updateReduction (bandLevel, fullLevel, dynamic);
            dynamicIdentity = dynamic.isLandedIdentity();
        }

        for (std::size_t c = 0; c < channelCount; ++c)
            channelData[c][i] = filter (dynamic, dynamicIdentity, x[c], c);
    }

    detector = band;
    dynamicFilter = dynamic;
    bandEnvelope = bandLevel;
    fullEnvelope = fullLevel;
    updateCounter = counter;
}

void DeEsserEngine::updateReduction (float bandLevel, float fullLevel, FilterStage& dynamic) noexcept
{
    float levelDb = decibels (bandLevel);
    if (settings.relative)
        levelDb -= decibels (fullLevel);

    // A NaN excess counts as no excess.
    const float excess = (1.0f - 1.0f / ratio) * (levelDb - thresholdDb);
    reductionDb = std::min (rangeDb, std::max (0.0f, excess));

    // Small moves keep the current design, even on the way back to 0 dB.
    if (forceRedesign || std::fabs (reductionDb - lastDesignedReductionDb) > 0.005f)
    {
        dynamic.setTarget (dynamicDesign (-reductionDb));
        dynamicFilterGliding = true;
        lastDesignedReductionDb = reductionDb;
        forceRedesign = false;
    }
}
