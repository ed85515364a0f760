#include "plugins/eq/EQEngine.h"

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float shelfQ = 0.707f;

std::uint32_t bit (std::size_t index) noexcept
{
    return std::uint32_t { 1 } << index;
}

float limitedOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::min (std::max (value, low), high) : fallback;
}

// Non-finite samples count as silence. Finite ones are limited so that no gain of the cascade can
// carry a sample near the float range into infinity and its history into NaN.
float sanitised (float x) noexcept
{
    return std::isfinite (x) ? std::min (std::max (x, -1.0e6f), 1.0e6f) : 0.0f;
}

float glideFactor (double timeSeconds, double sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / static_cast<float> (timeSeconds * sampleRate));
}

EQDynamicBand clamped (const EQDynamicBand& band) noexcept
{
    return { band.enabled,
             limitedOr (band.thresholdDb, -80.0f, 0.0f, -24.0f),
             limitedOr (band.ratio, 1.0f, 20.0f, 2.0f),
             limitedOr (band.rangeDb, 0.0f, 24.0f, 3.0f),
             limitedOr (band.attackMs, 0.1f, 200.0f, 5.0f),
             limitedOr (band.releaseMs, 5.0f, 2000.0f, 100.0f) };
}

bool isActive (const EQDynamicBand& band) noexcept
{
    return band.enabled && band.rangeDb > 0.0f && band.ratio > 1.0f;
}

// One glide step; false once the step no longer moves any coefficient.
bool glides (FilterStage& stage) noexcept
{
    const auto before = stage.coefs;
    stage.advanceGlide();
    return stage.coefs != before;
}

void glideMasked (FilterStage* filters, std::size_t count, std::uint32_t& gliding) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if ((gliding & bit (i)) != 0 && ! glides (filters[i]))
            gliding &= ~bit (i);
}
} // namespace

void EQEngine::prepare (double rate, std::size_t channels) noexcept
{
    sampleRate = std::isfinite (rate) ? std::max (rate, 1000.0) : 1000.0;
    numChannels = channels < 2 ? 1 : 2;

    const float glide = glideFactor (0.01, sampleRate);
    const auto prepareFilter = [glide] (FilterStage& filter)
    {
        filter.glide = glide;
        filter.clearState();
        filter.snapToTarget();
    };
    std::for_each (stages.begin(), stages.end(), prepareFilter);
    std::for_each (soloFilters.begin(), soloFilters.end(), prepareFilter);
    std::for_each (detectors.begin(), detectors.end(), prepareFilter);

    soloGlide = glideFactor (0.005, sampleRate);

    hasSettings = false;
    setParameters (settings);

    for (auto& filter : stages)
        filter.snapToTarget();
    for (auto& filter : soloFilters)
        filter.snapToTarget();
    for (auto& filter : detectors)
        filter.snapToTarget();
    outputGain = targetOutputGain;

    reset();
}

void EQEngine::setParameters (const EQSettings& newSettings) noexcept
{
    EQSettings incoming = newSettings;
    for (auto& band : incoming.dynamics)
        band = clamped (band);

    if (hasSettings && incoming == settings)
        return;

    updateBandActivity (incoming);

    settings = incoming;
    hasSettings = true;

    activeBands = 0;
    for (std::size_t i = 0; i < numBells; ++i)
        if (isActive (settings.dynamics[i]))
            activeBands |= bit (i);

    designTargets();
}

void EQEngine::updateBandActivity (const EQSettings& incoming) noexcept
{
    for (std::size_t i = 0; i < numBells; ++i)
    {
        const bool newActive = isActive (incoming.dynamics[i]);
        const bool oldActive = hasSettings && isActive (settings.dynamics[i]);

        if (newActive && oldActive)
            continue;

        if (newActive)
            detectors[i].clearState();

        envelopes[i] = 0.0f;
        reductionsDb[i] = 0.0f;
    }
}

void EQEngine::designBell (std::size_t bell) noexcept
{
    const auto& b = settings.bells[bell];
    stages[firstBellStage + bell].setTarget (
        designBiquad (BiquadType::bell, b.freqHz, b.q, b.gainDb - reductionsDb[bell], sampleRate));
    glidingStages |= bit (firstBellStage + bell);
}

void EQEngine::designTargets() noexcept
{
    const auto& s = settings;

    stages[0].setTarget (s.highPassOn ? designBiquad (BiquadType::highPass, s.highPassHz, shelfQ, 0.0f, sampleRate)
                                      : BiquadCoefficients {});
    stages[1].setTarget (designBiquad (BiquadType::lowShelf, s.lowShelfHz, shelfQ, s.lowShelfGainDb, sampleRate));

    for (std::size_t i = 0; i < numBells; ++i)
    {
        designBell (i);
        detectors[i].setTarget (designBiquad (BiquadType::bandPass, s.bells[i].freqHz, s.bells[i].q, 0.0f, sampleRate));
        attackCoefs[i] = EnvelopeFollower::coefficient (s.dynamics[i].attackMs, sampleRate);
        releaseCoefs[i] = EnvelopeFollower::coefficient (s.dynamics[i].releaseMs, sampleRate);
    }

    stages[5].setTarget (designBiquad (BiquadType::highShelf, s.highShelfHz, shelfQ, s.highShelfGainDb, sampleRate));
    // The low-pass at Q 0.707 equals the designer's form bit for bit, so it is designed there.
    stages[6].setTarget (s.lowPassOn ? designBiquad (BiquadType::lowPass, s.lowPassHz, shelfQ, 0.0f, sampleRate)
                                     : BiquadCoefficients {});

    soloFilters[0].setTarget (designBiquad (BiquadType::lowPass, s.lowShelfHz, shelfQ, 0.0f, sampleRate));
    for (std::size_t i = 0; i < numBells; ++i)
        soloFilters[1 + i].target = detectors[i].target;
    soloFilters[4].setTarget (designBiquad (BiquadType::highPass, s.highShelfHz, shelfQ, 0.0f, sampleRate));

    const float outputDb = limitedOr (s.outputDb, -36.0f, 24.0f, -36.0f);
    targetOutputGain = std::pow (10.0f, outputDb / 20.0f);
    outputGlide = glideFactor (0.01, sampleRate);

    markAllGliding();
}

void EQEngine::markAllGliding() noexcept
{
    glidingStages = bit (numStages) - 1;
    glidingDetectors = bit (numBells) - 1;
    glidingSoloFilters = bit (numSoloFilters) - 1;
    glidingSoloWeights = true;
    glidingOutputGain = true;
}

void EQEngine::reset() noexcept
{
    for (auto& filter : stages)
        filter.clearState();
    for (auto& filter : soloFilters)
        filter.clearState();
    for (auto& filter : detectors)
        filter.clearState();

    envelopes = {};
    reductionsDb = {};
    updateCounter = 0;

    for (std::size_t i = 0; i < numBells; ++i)
        designBell (i);

    soloWeights = {};
    soloWeights[static_cast<std::size_t> (soloIndex)] = 1.0f;
    soloActive = soloIndex != 0;
    glidingSoloWeights = true;
}

void EQEngine::requestSolo (int requestedIndex, bool renderingOffline) noexcept
{
    if (renderingOffline)
    {
        soloIndex = 0;
        soloActive = false;
        soloWeights = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        return;
    }

    const auto index = static_cast<std::int32_t> (std::min (std::max (requestedIndex, 0), 5));
    if (index == soloIndex)
        return;

    // Filters start clean only when solo starts from the full EQ; between solos they keep running.
    if (! soloActive && index != 0)
    {
        for (auto& filter : soloFilters)
        {
            filter.clearState();
            filter.snapToTarget();
        }
        soloActive = true;
    }

    soloIndex = index;
    glidingSoloWeights = true;
}

bool EQEngine::isSteady() const noexcept
{
    return glidingStages == 0 && ! glidingOutputGain && activeBands == 0 && ! soloActive;
}

void EQEngine::process (float* const* channels, std::size_t numSamples, const float* const* sidechain) noexcept
{
    for (std::size_t t = 0; t < numSamples; ++t)
    {
        if (isSteady())
        {
            const auto remaining = numSamples - t;
            if (numChannels == 2)
                processSteady<2> (channels, t, remaining);
            else
                processSteady<1> (channels, t, remaining);

            // The counter runs on unseen, so the next dynamic update falls where it would have.
            updateCounter = static_cast<std::int32_t> ((static_cast<std::size_t> (updateCounter) + remaining) % 16);
            return;
        }

        processFrame (channels, t, sidechain);
    }
}

void EQEngine::processFrame (float* const* channels, std::size_t t, const float* const* sidechain) noexcept
{
    std::array<float, 2> dry {};
    for (std::size_t k = 0; k < numChannels; ++k)
        dry[k] = sanitised (channels[k][t]);

    if (glidingStages != 0)
        glideMasked (stages.data(), numStages, glidingStages);

    if (activeBands != 0)
    {
        std::array<float, 2> key = dry;
        std::size_t keyChannels = numChannels;
        if (sidechain != nullptr)
        {
            key = { sanitised (sidechain[0][t]), sanitised (sidechain[1][t]) };
            keyChannels = 2;
        }

        for (std::size_t band = 0; band < numBells; ++band)
            if ((activeBands & bit (band)) != 0)
                detectBand (band, key.data(), keyChannels);
    }

    if (++updateCounter > 15)
        updateCounter = 0;

    if (glidingOutputGain)
    {
        const float next = outputGain + (targetOutputGain - outputGain) * outputGlide;
        glidingOutputGain = next != outputGain;
        outputGain = next;
    }

    if (soloActive)
        glideSolo();

    for (std::size_t k = 0; k < numChannels; ++k)
    {
        float y = dry[k];
        for (auto& stage : stages)
            y = stage.processSample (y, k);

        if (soloActive)
            y = mixSolo (y, dry[k], k);

        channels[k][t] = y * outputGain;
    }

    if (soloActive && soloIndex == 0 && soloWeights[0] > 0.99999f)
    {
        soloWeights = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        soloActive = false;
    }
}

void EQEngine::detectBand (std::size_t band, const float* input, std::size_t count) noexcept
{
    auto& detector = detectors[band];
    if ((glidingDetectors & bit (band)) != 0 && ! glides (detector))
        glidingDetectors &= ~bit (band);

    // One detector serves both channels, so the louder one drives the band.
    float peak = 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        peak = std::max (peak, std::fabs (detector.processSample (input[k], k)));

    float envelope = EnvelopeFollower::advance (envelopes[band], peak, attackCoefs[band], releaseCoefs[band]);
    envelopes[band] = envelope < 1e-20f ? 0.0f : envelope;

    if (updateCounter == 0)
        updateReduction (band);
}

void EQEngine::updateReduction (std::size_t band) noexcept
{
    const auto& dynamics = settings.dynamics[band];
    const float level = 20.0f * std::log10 (std::max (envelopes[band], 1e-12f));

    float reduction = (level - dynamics.thresholdDb) * (1.0f - 1.0f / dynamics.ratio);
    reduction = std::min (std::max (reduction, 0.0f), dynamics.rangeDb);

    // Small moves are ignored, but a release always lands exactly on the static gain.
    const float stored = reductionsDb[band];
    if (std::fabs (reduction - stored) > 0.02f || (reduction == 0.0f && stored != 0.0f))
    {
        reductionsDb[band] = reduction;
        designBell (band);
    }
}

void EQEngine::glideSolo() noexcept
{
    if (glidingSoloFilters != 0)
        glideMasked (soloFilters.data(), numSoloFilters, glidingSoloFilters);

    if (! glidingSoloWeights)
        return;

    bool moved = false;
    for (std::size_t k = 0; k < soloWeights.size(); ++k)
    {
        const float goal = k == static_cast<std::size_t> (soloIndex) ? 1.0f : 0.0f;
        const float next = soloWeights[k] + (goal - soloWeights[k]) * soloGlide;
        moved = moved || next != soloWeights[k];
        soloWeights[k] = next;
    }
    glidingSoloWeights = moved;
}

float EQEngine::mixSolo (float cascadeOutput, float input, std::size_t channel) noexcept
{
    std::array<float, numSoloFilters> solo {};
    for (std::size_t j = 0; j < numSoloFilters; ++j)
        solo[j] = soloFilters[j].processSample (input, channel);

    const auto& w = soloWeights;
    return ((((w[0] * cascadeOutput + w[1] * solo[0]) + w[2] * solo[1]) + w[3] * solo[2]) + w[4] * solo[3]) + w[5] * solo[4];
}

template <std::size_t channelCount>
void EQEngine::processSteady (float* const* channels, std::size_t start, std::size_t count) noexcept
{
    // A local copy cannot alias the audio buffers, so the compiler keeps it out of memory traffic.
    auto local = stages;
    const float gain = outputGain;

    for (std::size_t t = start; t < start + count; ++t)
        for (std::size_t k = 0; k < channelCount; ++k)
        {
            float y = sanitised (channels[k][t]);
            for (auto& stage : local)
                y = stage.processSample (y, k);
            channels[k][t] = y * gain;
        }

    for (std::size_t i = 0; i < numStages; ++i)
        stages[i].state = local[i].state;
}
