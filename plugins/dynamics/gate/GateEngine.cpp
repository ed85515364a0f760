/*
 * Gates one or two channels in place, optionally steered by a key. Each short run of samples goes
 * through stages: gliding parameters, guarded input, high-passed envelopes, linked levels in
 * decibels, the open or closed decision with its smoothed reduction, and finally the gain on the
 * dry signal. Detector, envelope, gate, hold and reduction state carry over from block to block,
 * so consecutive calls continue one signal. prepare sets the rate that every time constant in
 * process depends on and clears that state.
 */
#include "plugins/dynamics/gate/GateEngine.h"

#include "core/dsp/ClampOr.h"
#include "core/dsp/OnePole.h"
#include "core/dsp/SampleRate.h"
#include "plugins/dynamics/DynamicsGainComputer.h"
#include "plugins/dynamics/DynamicsRun.h"

#include <algorithm>
#include <cmath>

namespace
{
// The detector's peak envelope: a 0.5 ms rise and a 10 ms fall, whatever attack and release say;
// decayed tails land on 0.
float followEnvelope (float envelope, float magnitude, float rise, float fall) noexcept
{
    // The coefficient is the part of the distance that remains after one sample: falling from 1
    // towards 0 with k = 0.9 gives 0.9, then 0.81.
    const float k = magnitude > envelope ? rise : fall;
    const float next = (envelope - magnitude) * k + magnitude;
    return next < 1e-12f ? 0.0f : next;
}

// Only a level at the threshold opens a closed gate; the hysteresis band below it only keeps an
// open gate open, and after the level leaves the band the gate stays open for the hold, then
// closes on the next sample.
bool updateGate (bool& open, std::int32_t& holdCounter, float levelDb, float thresholdDb, float hysteresisDb,
                 std::int32_t holdSamples) noexcept
{
    if (levelDb >= thresholdDb)
    {
        open = true;
        holdCounter = holdSamples;
    }
    else if (open)
    {
        // With a threshold of -45 dB and 3 dB of hysteresis, -47 dB keeps an open gate open and
        // refills the whole hold, while -49 dB uses it up one sample at a time.
        if (levelDb >= thresholdDb - hysteresisDb)
            holdCounter = holdSamples;
        else if (holdCounter > 0)
            --holdCounter;
        else
            open = false;
    }
    return open;
}
} // namespace

void GateEngine::prepare (double hostSampleRate) noexcept
{
    sampleRate = usableRateOr (hostSampleRate, 44100.0);

    // The smoothers start on the stored settings instead of gliding there from wherever they last
    // stood.
    smoothedThreshold.snapTo (settings.thresholdDb, sampleRate);
    smoothedRange.snapTo (settings.rangeDb, sampleRate);
    smoothedRatio.snapTo (settings.ratio, sampleRate);
    smoothedLink.snapTo (settings.link, sampleRate);

    // The gates start closed but with 0 dB of reduction, so quiet audio begins at full level and
    // is turned down at the release rate.
    detectorStates = {};
    gateOpen = {};
    holdCounters = {};
    reductionDb = {};
    envelopes = {};
    currentReductionDb = 0.0f;
}

void GateEngine::setParameters (const GateSettings& newSettings) noexcept
{
    // The last argument replaces a non-finite value, the two before it bound a finite one: a
    // threshold of -100 dB becomes -90, a NaN becomes -45.
    settings.thresholdDb = clampOr (newSettings.thresholdDb, -90.0f, 0.0f, -45.0f);
    settings.hysteresisDb = clampOr (newSettings.hysteresisDb, 0.0f, 24.0f, 3.0f);
    settings.ratio = clampOr (newSettings.ratio, 1.0f, 20.0f, 4.0f);
    settings.rangeDb = clampOr (newSettings.rangeDb, 0.0f, 80.0f, 0.0f);
    settings.attackMs = clampOr (newSettings.attackMs, 0.05f, 200.0f, 5.0f);
    settings.holdMs = clampOr (newSettings.holdMs, 0.0f, 2000.0f, 60.0f);
    settings.releaseMs = clampOr (newSettings.releaseMs, 5.0f, 2000.0f, 150.0f);
    settings.detectorHighPassHz = clampOr (newSettings.detectorHighPassHz, 0.0f, 2000.0f, 0.0f);
    settings.link = clampOr (newSettings.link, 0.0f, 1.0f, 1.0f);

    // Only these four glide. The other settings are read once at the start of process and hold for
    // that whole block.
    smoothedThreshold.target = settings.thresholdDb;
    smoothedRange.target = settings.rangeDb;
    smoothedRatio.target = settings.ratio;
    smoothedLink.target = settings.link;
}

// Staged over short runs (DynamicsRun.h). Nothing is approximated: a logarithm or power whose
// argument equals one just taken reuses its result, and smoothers that no longer move are read.
void GateEngine::process (float* const* channels, int numChannels, int numSamples,
                          const float* const* keyChannels) noexcept
{
    using namespace dynamics;

    if (! hasUsableChannels (channels, numChannels) || numSamples <= 0)
        return;

    const float attack = timeCoefficient (settings.attackMs, sampleRate);
    const float release = timeCoefficient (settings.releaseMs, sampleRate);
    const auto highPass = DetectorHighPass::coefficientFor (settings.detectorHighPassHz, sampleRate);
    // Both times are passed in samples: at 48 kHz the rise is 24 and the fall 480.
    const float rise = onePoleCoefficient (static_cast<float> (sampleRate) * 0.0005f);
    const float fall = onePoleCoefficient (static_cast<float> (sampleRate) * 0.01f);
    const float hysteresis = settings.hysteresisDb;
    // Truncated to whole samples; 60 ms at 48 kHz is 2880.
    const auto holdSamples = static_cast<std::int32_t> (static_cast<double> (settings.holdMs) * (sampleRate * 0.001));
    const auto numUsed = static_cast<std::size_t> (numChannels);
    const auto total = static_cast<std::size_t> (numSamples);
    const auto keys = keyChannelsFor (keyChannels, numUsed);

    // Working copies, so that writes through the channel pointers cannot be taken to alias them.
    auto detectors = detectorStates;
    auto envelope = envelopes;
    auto open = gateOpen;
    auto hold = holdCounters;
    auto smoothed = reductionDb;
    float largest = currentReductionDb;

    StereoCachedCall<levelInDecibels> levelsInDb;
    StereoCachedCall<reductionToGain> reductionsToGains;

    std::array<Run, 4> glided;
    // The names bind by position, so their order must match the list of smoothers given to
    // glideRun below.
    const auto& [threshold, range, ratio, link] = glided;
    StereoRun dry, detector, linked, levelDb, reduction, gain;

    for (std::size_t runStart = 0; runStart < total; runStart += runLength)
    {
        const std::size_t length = std::min (runLength, total - runStart);
        glideRun<4> ({ &smoothedThreshold, &smoothedRange, &smoothedRatio, &smoothedLink }, glided, length);

        // The dry copy and the detector signal are both taken before the last stage overwrites
        // this stretch of the channels.
        guardInputRun (channels, keys, numUsed, runStart, length, dry, detector);

        for (std::size_t i = 0; i < length; ++i)
        {
            // With one channel the second level stays 0.
            std::array<float, 2> levels {};
            for (std::size_t c = 0; c < numUsed; ++c)
            {
                const float magnitude = std::fabs (detectors[c].process (detector[c][i], highPass));
                envelope[c] = followEnvelope (envelope[c], magnitude, rise, fall);
                levels[c] = envelope[c];
            }
            storeLinkedLevels (levels, numChannels, link[i], i, linked);
        }

        // The linked levels do not depend on the gate's state, so a whole run can be converted
        // before any decision is made.
        levelsInDb (linked, levelDb, length, numUsed);

        // The only serial recursion that needs the logarithms.
        for (std::size_t i = 0; i < length; ++i)
        {
            // Restarted on each sample, so after the loops it holds the larger channel's reduction
            // at the block's last sample, not the block's maximum: 3 and 5 dB there report 5.
            largest = 0.0f;
            for (std::size_t c = 0; c < numUsed; ++c)
            {
                const bool isOpen = updateGate (open[c], hold[c], levelDb[c][i], threshold[i], hysteresis, holdSamples);
                // Each channel has its own gate and hold; linking acts only through the levels. A
                // closed gate is expanded even while its level lies in the hysteresis band.
                const float target = isOpen ? 0.0f : expanderReduction (threshold[i], levelDb[c][i], ratio[i], range[i]);
                // A falling reduction means the gate is opening, which takes the attack time;
                // closing takes the release.
                const float coefficient = target < smoothed[c] ? attack : release;
                smoothed[c] = smoothReduction (smoothed[c], target, coefficient);
                reduction[c][i] = smoothed[c];
                largest = std::max (largest, smoothed[c]);
            }
        }

        reductionsToGains (reduction, gain, length, numUsed);

        for (std::size_t c = 0; c < numUsed; ++c)
        {
            float* const out = channels[c] + runStart;
            for (std::size_t i = 0; i < length; ++i)
                out[i] = dry[c][i] * gain[c][i];
        }
    }

    // The working copies return to the members only after the last run; without this the next
    // block would start from stale state.
    detectorStates = detectors;
    envelopes = envelope;
    gateOpen = open;
    holdCounters = hold;
    reductionDb = smoothed;
    currentReductionDb = largest;
}
