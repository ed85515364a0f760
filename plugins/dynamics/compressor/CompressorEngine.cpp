#include "plugins/dynamics/compressor/CompressorEngine.h"

#include "core/dsp/ClampOr.h"
#include "core/dsp/SampleGuard.h"
#include "plugins/dynamics/DynamicsGainComputer.h"
#include "plugins/dynamics/StereoLink.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
float decibelsToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

float levelInDecibels (float linear) noexcept
{
    return 20.0f * std::log10 (linear);
}

float reductionToGain (float reductionDb) noexcept
{
    return decibelsToGain (-reductionDb);
}

// A function of one float that remembers its last argument, so a repeated value costs a
// comparison instead of a call.
template <float (*function) (float) noexcept>
struct CachedCall
{
    float operator() (float x) noexcept
    {
        if (! (x == argument))
        {
            argument = x;
            result = function (x);
        }
        return result;
    }

    float argument = std::numeric_limits<float>::quiet_NaN();
    float result = 0.0f;
};
} // namespace

void CompressorEngine::prepare (double hostSampleRate) noexcept
{
    const bool usable = std::isfinite (hostSampleRate) && hostSampleRate >= 8000.0 && hostSampleRate <= 768000.0;
    sampleRate = usable ? hostSampleRate : 44100.0;

    smoothedThreshold.snapTo (settings.thresholdDb, sampleRate);
    smoothedRatio.snapTo (settings.ratio, sampleRate);
    smoothedKnee.snapTo (settings.kneeDb, sampleRate);
    smoothedMakeup.snapTo (settings.makeupDb, sampleRate);
    smoothedMix.snapTo (settings.mix, sampleRate);
    smoothedLink.snapTo (settings.link, sampleRate);

    detectorStates = {};
    reductionDb = {};
    currentReductionDb = 0.0f;
}

bool CompressorEngine::smoothersAreStationary() const noexcept
{
    return smoothedThreshold.isStationary() && smoothedRatio.isStationary() && smoothedKnee.isStationary()
           && smoothedMakeup.isStationary() && smoothedMix.isStationary() && smoothedLink.isStationary();
}

void CompressorEngine::setParameters (const CompressorSettings& newSettings) noexcept
{
    settings.thresholdDb = clampOr (newSettings.thresholdDb, -80.0f, 0.0f, -18.0f);
    settings.ratio = clampOr (newSettings.ratio, 1.0f, 20.0f, 1.0f);
    settings.attackMs = clampOr (newSettings.attackMs, 0.05f, 200.0f, 10.0f);
    settings.releaseMs = clampOr (newSettings.releaseMs, 5.0f, 2000.0f, 100.0f);
    settings.kneeDb = clampOr (newSettings.kneeDb, 0.0f, 24.0f, 6.0f);
    settings.makeupDb = clampOr (newSettings.makeupDb, -24.0f, 24.0f, 0.0f);
    settings.mix = clampOr (newSettings.mix, 0.0f, 1.0f, 1.0f);
    settings.detectorHighPassHz = clampOr (newSettings.detectorHighPassHz, 0.0f, 2000.0f, 0.0f);
    settings.link = clampOr (newSettings.link, 0.0f, 1.0f, 1.0f);

    smoothedThreshold.target = settings.thresholdDb;
    smoothedRatio.target = settings.ratio;
    smoothedKnee.target = settings.kneeDb;
    smoothedMakeup.target = settings.makeupDb;
    smoothedMix.target = settings.mix;
    smoothedLink.target = settings.link;
}

// The work runs in stages over short runs of samples: the cheap recursions (smoothers, detector
// filters, reduction smoothing) stay serial, while the logarithms and powers of a run, which do not
// depend on each other, are issued back to back so that they overlap in the pipeline. Nothing is
// approximated: an argument equal to one just used (the previous sample's, or the other channel's)
// reuses that result, and smoothers that no longer move are read instead of stepped.
void CompressorEngine::process (float* const* channels, int numChannels, int numSamples,
                                const float* const* keyChannels, float* reductionOut) noexcept
{
    if (channels == nullptr || numChannels < 1 || numChannels > 2 || numSamples <= 0)
        return;
    for (int c = 0; c < numChannels; ++c)
        if (channels[c] == nullptr)
            return;

    const float attack = timeCoefficient (settings.attackMs, sampleRate);
    const float release = timeCoefficient (settings.releaseMs, sampleRate);
    const auto highPass = DetectorHighPass::coefficientFor (settings.detectorHighPassHz, sampleRate);
    const auto numUsed = static_cast<std::size_t> (numChannels);
    const auto total = static_cast<std::size_t> (numSamples);

    std::array<const float*, 2> keys {};
    for (std::size_t c = 0; c < numUsed; ++c)
        keys[c] = keyChannels != nullptr ? keyChannels[c] : nullptr;

    CachedCall<levelInDecibels> levelInDb0, levelInDb1;
    CachedCall<decibelsToGain> makeupToGain;
    CachedCall<reductionToGain> reductionToGain0, reductionToGain1;

    constexpr std::size_t runLength = 64;
    std::array<float, runLength> threshold, ratio, knee, makeupDb, makeupGain, mix, link;
    std::array<std::array<float, runLength>, 2> dry, linked, levelDb, reduction, gain;

    for (std::size_t runStart = 0; runStart < total; runStart += runLength)
    {
        const std::size_t length = std::min (runLength, total - runStart);

        if (smoothersAreStationary())
        {
            std::fill_n (threshold.begin(), length, smoothedThreshold.current);
            std::fill_n (ratio.begin(), length, smoothedRatio.current);
            std::fill_n (knee.begin(), length, smoothedKnee.current);
            std::fill_n (makeupDb.begin(), length, smoothedMakeup.current);
            std::fill_n (mix.begin(), length, smoothedMix.current);
            std::fill_n (link.begin(), length, smoothedLink.current);
        }
        else
        {
            for (std::size_t i = 0; i < length; ++i)
            {
                threshold[i] = smoothedThreshold.advance();
                ratio[i] = smoothedRatio.advance();
                knee[i] = smoothedKnee.advance();
                makeupDb[i] = smoothedMakeup.advance();
                mix[i] = smoothedMix.advance();
                link[i] = smoothedLink.advance();
            }
        }

        for (std::size_t i = 0; i < length; ++i)
        {
            // The input is read in full before any output is written, so a key may share its buffer.
            std::array<float, 2> levels {};
            for (std::size_t c = 0; c < numUsed; ++c)
            {
                dry[c][i] = guardSample (channels[c][runStart + i]);
                const float detector = keys[c] != nullptr ? guardSample (keys[c][runStart + i]) : dry[c][i];
                levels[c] = std::fabs (detectorStates[c].process (detector, highPass));
            }

            const auto linkedLevels = linkStereoLevels (levels, numChannels, link[i]);
            for (std::size_t c = 0; c < numUsed; ++c)
                linked[c][i] = std::max (linkedLevels[c], 1e-12f);
        }

        for (std::size_t i = 0; i < length; ++i)
        {
            levelDb[0][i] = levelInDb0 (linked[0][i]);
            if (numUsed == 2)
                levelDb[1][i] = linked[1][i] == linked[0][i] ? levelDb[0][i] : levelInDb1 (linked[1][i]);
        }

        for (std::size_t i = 0; i < length; ++i)
            makeupGain[i] = makeupToGain (makeupDb[i]);

        // The only serial recursion that needs the logarithms.
        for (std::size_t i = 0; i < length; ++i)
        {
            float largest = 0.0f;
            for (std::size_t c = 0; c < numUsed; ++c)
            {
                const float over = levelDb[c][i] - threshold[i];
                const float target = std::max (0.0f, softKneeReduction (over, knee[i], ratio[i]));
                const float coefficient = target > reductionDb[c] ? attack : release;
                reductionDb[c] = smoothReduction (reductionDb[c], target, coefficient);
                reduction[c][i] = reductionDb[c];
                largest = std::max (largest, reductionDb[c]);
            }

            currentReductionDb = largest;
            if (reductionOut != nullptr)
                reductionOut[runStart + i] = largest;
        }

        for (std::size_t i = 0; i < length; ++i)
        {
            gain[0][i] = reductionToGain0 (reduction[0][i]);
            if (numUsed == 2)
                gain[1][i] = reduction[1][i] == reduction[0][i] ? gain[0][i] : reductionToGain1 (reduction[1][i]);
        }

        for (std::size_t c = 0; c < numUsed; ++c)
        {
            float* const out = channels[c] + runStart;
            for (std::size_t i = 0; i < length; ++i)
                out[i] = dry[c][i] * (gain[c][i] * mix[i] * makeupGain[i] + (1.0f - mix[i]));
        }
    }
}
