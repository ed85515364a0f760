/*
 * A compressor for one or two channels that works in place. setParameters stores limited settings
 * and moves the smoothers' targets; prepare jumps the smoothers to the settings and clears the
 * running state. process takes runs of up to 64 samples through filtered and linked levels,
 * decibels, smoothed reductions and gains to the mixed output. Filter states, reductions and
 * smoothers carry over from run to run and from call to call.
 */
#include "plugins/dynamics/compressor/CompressorEngine.h"

#include "core/dsp/ClampOr.h"
#include "core/dsp/SampleRate.h"
#include "plugins/dynamics/DynamicsGainComputer.h"
#include "plugins/dynamics/DynamicsRun.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

void CompressorEngine::prepare (double hostSampleRate) noexcept
{
    sampleRate = usableRateOr (hostSampleRate, 44100.0);

    // Snapping also sets each smoother's coefficient for this rate. Settings given before prepare
    // therefore apply at once, and later ones glide.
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

    // Attack, release and the detector high-pass have no smoother: process reads them once per
    // call, so a change takes effect at the next call.
    smoothedThreshold.target = settings.thresholdDb;
    smoothedRatio.target = settings.ratio;
    smoothedKnee.target = settings.kneeDb;
    smoothedMakeup.target = settings.makeupDb;
    smoothedMix.target = settings.mix;
    smoothedLink.target = settings.link;
}

// Staged over short runs (DynamicsRun.h). Nothing is approximated: a logarithm or power whose
// argument equals one just taken reuses its result, and smoothers that no longer move are read.
void CompressorEngine::process (float* const* channels, int numChannels, int numSamples,
                                const float* const* keyChannels, float* reductionOut) noexcept
{
    using namespace dynamics;

    if (! hasUsableChannels (channels, numChannels) || numSamples <= 0)
        return;

    const float attack = timeCoefficient (settings.attackMs, sampleRate);
    const float release = timeCoefficient (settings.releaseMs, sampleRate);
    const auto highPass = DetectorHighPass::coefficientFor (settings.detectorHighPassHz, sampleRate);
    const auto numUsed = static_cast<std::size_t> (numChannels);
    const auto total = static_cast<std::size_t> (numSamples);
    const auto keys = keyChannelsFor (keyChannels, numUsed);

    StereoCachedCall<levelInDecibels> levelsInDb;
    CachedCall<decibelsToGain> makeupToGain;
    StereoCachedCall<reductionToGain> reductionsToGains;

    std::array<Run, 6> glided;
    // These names follow the order of the smoothers handed to glideRun below; reordering one list
    // alone would swap parameters.
    const auto& [threshold, ratio, knee, makeupDb, mix, link] = glided;
    Run makeupGain;
    StereoRun dry, detector, linked, levelDb, reduction, gain;

    for (std::size_t runStart = 0; runStart < total; runStart += runLength)
    {
        const std::size_t length = std::min (runLength, total - runStart);
        glideRun<6> ({ &smoothedThreshold, &smoothedRatio, &smoothedKnee, &smoothedMakeup, &smoothedMix, &smoothedLink },
                     glided, length);

        guardInputRun (channels, keys, numUsed, runStart, length, dry, detector);

        for (std::size_t i = 0; i < length; ++i)
        {
            std::array<float, 2> levels {};
            for (std::size_t c = 0; c < numUsed; ++c)
            {
                levels[c] = std::fabs (detectorStates[c].process (detector[c][i], highPass));
            }
            storeLinkedLevels (levels, numChannels, link[i], i, linked);
        }

        // Silence arrives floored at 1e-12 and becomes -240 dB, so no infinity reaches the gain
        // computer.
        levelsInDb (linked, levelDb, length, numUsed);

        for (std::size_t i = 0; i < length; ++i)
            makeupGain[i] = makeupToGain (makeupDb[i]);

        // The only serial recursion that needs the logarithms.
        for (std::size_t i = 0; i < length; ++i)
        {
            float largest = 0.0f;
            for (std::size_t c = 0; c < numUsed; ++c)
            {
                const float over = levelDb[c][i] - threshold[i];
                // With a threshold of -18 dB, a knee of 6 dB and a ratio of 4, a level of -18 dB
                // gives 3 * 3 * 0.75 / 12 = 0.5625 dB, and one of -6 dB gives 12 * 0.75 = 9 dB.
                const float target = std::max (0.0f, softKneeReduction (over, knee[i], ratio[i]));
                // A target above the present reduction uses the attack time; an equal or lower one
                // uses the release time.
                const float coefficient = target > reductionDb[c] ? attack : release;
                reductionDb[c] = smoothReduction (reductionDb[c], target, coefficient);
                reduction[c][i] = reductionDb[c];
                largest = std::max (largest, reductionDb[c]);
            }

            // Reports the larger of the channels' reductions; after the call the member holds that
            // of the last sample.
            currentReductionDb = largest;
            if (reductionOut != nullptr)
                reductionOut[runStart + i] = largest;
        }

        reductionsToGains (reduction, gain, length, numUsed);

        for (std::size_t c = 0; c < numUsed; ++c)
        {
            float* const out = channels[c] + runStart;
            // Makeup acts on the compressed share alone. A gain of 0.5 with a mix of 0.5 and no
            // makeup gives 0.25 + 0.5 = 0.75 of the input.
            for (std::size_t i = 0; i < length; ++i)
                out[i] = dry[c][i] * (gain[c][i] * mix[i] * makeupGain[i] + (1.0f - mix[i]));
        }
    }
}
