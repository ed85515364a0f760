/*
 * Runs audio through seven filter sections in series and an output gain, lowers the bells by what
 * their detectors measure, and can cross-fade to a solo filter on the dry input. setParameters
 * designs targets, and process moves the working coefficients towards them sample by sample until
 * nothing changes, then hands the rest of the block to a cheaper loop. Bit masks and flags record
 * what is still moving, so whatever sets a new target must also mark it. prepare comes first,
 * since the designs and glides depend on its rate. Nothing here is locked, so parameter, solo and
 * reset calls belong between blocks.
 */
#include "plugins/eq/EQEngine.h"

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/ClampOr.h"
#include "core/dsp/EnvelopeFollower.h"
#include "core/dsp/OnePole.h"
#include "core/dsp/SampleGuard.h"
#include "core/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float shelfQ = 0.707f;

std::uint32_t bit (std::size_t index) noexcept
{
    return std::uint32_t { 1 } << index;
}

EQDynamicBand clamped (const EQDynamicBand& band) noexcept
{
    return { band.enabled,
             clampOr (band.thresholdDb, -80.0f, 0.0f, -24.0f),
             clampOr (band.ratio, 1.0f, 20.0f, 2.0f),
             clampOr (band.rangeDb, 0.0f, 24.0f, 3.0f),
             clampOr (band.attackMs, 0.1f, 200.0f, 5.0f),
             clampOr (band.releaseMs, 5.0f, 2000.0f, 100.0f) };
}

// A range of 0 dB or a ratio of 1 could never reduce anything, so such a band counts as off and
// does not hold the engine in the per-sample path.
bool isActive (const EQDynamicBand& band) noexcept
{
    return band.enabled && band.rangeDb > 0.0f && band.ratio > 1.0f;
}

// Moves only the filters whose bit is set and clears the bit once glideAndLand returns false. That
// filter is then left alone until a new target marks it again.
void glideMasked (FilterStage* filters, std::size_t count, std::uint32_t& gliding) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if ((gliding & bit (i)) != 0 && ! filters[i].glideAndLand())
            gliding &= ~bit (i);
}
} // namespace

void EQEngine::prepare (double rate, std::size_t channels) noexcept
{
    sampleRate = boundedSampleRate (rate);
    // No channels counts as one, and more than two as two.
    numChannels = channels < 2 ? 1 : 2;

    // Time constants are given in samples: 10 ms is 480 at 48 kHz.
    const float glide = onePoleStep (static_cast<float> (0.01 * sampleRate));
    const auto prepareFilter = [glide] (FilterStage& filter)
    {
        filter.glide = glide;
        filter.clearState();
        filter.snapToTarget();
    };
    std::for_each (stages.begin(), stages.end(), prepareFilter);
    std::for_each (soloFilters.begin(), soloFilters.end(), prepareFilter);
    std::for_each (detectors.begin(), detectors.end(), prepareFilter);

    soloGlide = onePoleStep (static_cast<float> (0.005 * sampleRate));

    // The designs depend on the rate, so unchanged settings must be designed again; with this flag
    // still set, setParameters would return early. It also makes every band count as newly
    // switched, which clears its envelope and reduction.
    hasSettings = false;
    setParameters (settings);

    // Jumping to the new targets keeps the first block from gliding away from coefficients made
    // for the previous rate.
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
    // Bands are clamped before the comparison, so two values beyond the same limit count as no
    // change and cause no redesign.
    EQSettings incoming = newSettings;
    for (auto& band : incoming.dynamics)
        band = clamped (band);

    if (hasSettings && incoming == settings)
        return;

    // Has to run while settings still holds the old values, because it compares the two. It must
    // also precede designTargets, which takes the reductions it may clear into the bell gains.
    updateBandActivity (incoming);

    settings = incoming;
    hasSettings = true;

    activeBands = 0;
    for (std::size_t i = 0; i < numBells; ++i)
        if (isActive (settings.dynamics[i]))
            activeBands |= bit (i);

    designTargets();
}

// Only a band that is active both before and after keeps its envelope and reduction, so turning a
// threshold during playback does not make the bell jump back. Every other band starts again from
// zero.
void EQEngine::updateBandActivity (const EQSettings& incoming) noexcept
{
    for (std::size_t i = 0; i < numBells; ++i)
    {
        const bool newActive = isActive (incoming.dynamics[i]);
        const bool oldActive = hasSettings && isActive (settings.dynamics[i]);

        if (newActive && oldActive)
            continue;

        // Drops what the detector heard before it was last switched off, which would otherwise
        // leak into the new envelope.
        if (newActive)
            detectors[i].clearState();

        envelopes[i] = 0.0f;
        reductionsDb[i] = 0.0f;
    }
}

// Designs the bell at its static gain less the current reduction: +6 dB with 4.5 dB of reduction
// becomes +1.5 dB. The frequency and Q stay as set. updateReduction also calls this in the middle
// of a block.
void EQEngine::designBell (std::size_t bell) noexcept
{
    const auto& b = settings.bells[bell];
    stages[firstBellStage + bell].setTarget (
        designBiquad (BiquadType::bell, b.freqHz, b.q, b.gainDb - reductionsDb[bell], sampleRate));
    // Without this bit the new target would never be glided to, and isSteady could end the
    // per-sample path too early.
    glidingStages |= bit (firstBellStage + bell);
}

void EQEngine::designTargets() noexcept
{
    const auto& s = settings;

    // A filter that is off takes the default coefficients as its target, so switching it glides
    // like any other change.
    stages[0].setTarget (s.highPassOn ? designBiquad (BiquadType::highPass, s.highPassHz, shelfQ, 0.0f, sampleRate)
                                      : BiquadCoefficients {});
    stages[1].setTarget (designBiquad (BiquadType::lowShelf, s.lowShelfHz, shelfQ, s.lowShelfGainDb, sampleRate));

    for (std::size_t i = 0; i < numBells; ++i)
    {
        designBell (i);
        // A band-pass at the bell's own frequency and Q lets the detector hear the region that the
        // bell acts on.
        detectors[i].setTarget (designBiquad (BiquadType::bandPass, s.bells[i].freqHz, s.bells[i].q, 0.0f, sampleRate));
        attackCoefs[i] = EnvelopeFollower::coefficient (s.dynamics[i].attackMs, sampleRate);
        releaseCoefs[i] = EnvelopeFollower::coefficient (s.dynamics[i].releaseMs, sampleRate);
    }

    stages[5].setTarget (designBiquad (BiquadType::highShelf, s.highShelfHz, shelfQ, s.highShelfGainDb, sampleRate));
    // The low-pass at Q 0.707 equals the designer's form bit for bit, so it is designed there.
    stages[6].setTarget (s.lowPassOn ? designBiquad (BiquadType::lowPass, s.lowPassHz, shelfQ, 0.0f, sampleRate)
                                     : BiquadCoefficients {});

    soloFilters[0].setTarget (designBiquad (BiquadType::lowPass, s.lowShelfHz, shelfQ, 0.0f, sampleRate));
    // Soloing a bell plays the same band-pass that its detector listens through, so the finished
    // design is copied.
    for (std::size_t i = 0; i < numBells; ++i)
        soloFilters[1 + i].target = detectors[i].target;
    soloFilters[4].setTarget (designBiquad (BiquadType::highPass, s.highShelfHz, shelfQ, 0.0f, sampleRate));

    const float outputDb = clampOr (s.outputDb, -36.0f, 24.0f, -36.0f);
    // Decibels to linear gain: +6 dB becomes about 1.995.
    targetOutputGain = std::pow (10.0f, outputDb / 20.0f);
    outputGlide = onePoleStep (static_cast<float> (0.01 * sampleRate));

    markAllGliding();
}

void EQEngine::markAllGliding() noexcept
{
    // One less than the bit above the last index sets all the bits below it: seven stages give
    // 127.
    glidingStages = bit (numStages) - 1;
    glidingDetectors = bit (numBells) - 1;
    glidingSoloFilters = bit (numSoloFilters) - 1;
    glidingSoloWeights = true;
    glidingOutputGain = true;
}

// Clears the signal memory but leaves the settings and the output gain as they are. The solo
// choice also survives, and its weight is put in place at once, without a cross-fade.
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

    // The reductions were just zeroed, so the bells need targets at their static gain again.
    for (std::size_t i = 0; i < numBells; ++i)
        designBell (i);

    soloWeights = {};
    soloWeights[static_cast<std::size_t> (soloIndex)] = 1.0f;
    soloActive = soloIndex != 0;
    glidingSoloWeights = true;
}

// Takes the wanted solo, 0 for the full EQ and 1 to 5 for one of the solo filters. Repeating the
// current index changes nothing, so it can be called for every block.
void EQEngine::requestSolo (int requestedIndex, bool renderingOffline) noexcept
{
    if (renderingOffline)
    {
        // Offline rendering drops solo at once, with no fade, so the render carries the full EQ
        // from its first sample.
        soloIndex = 0;
        soloActive = false;
        soloWeights = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        return;
    }

    // Out-of-range requests go to the nearest end: -1 becomes 0 and 9 becomes 5.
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

    // Going back to 0 leaves soloActive set, because the fade still needs the solo filters.
    // processChanging clears it when the full EQ has faded in.
    soloIndex = index;
    glidingSoloWeights = true;
}

// An active band rules out the steady path even in silence, since its detector may call for a
// reduction at any update. The masks of the detectors and solo filters are not tested: they matter
// only while a band or solo is active, and that alone makes this false.
bool EQEngine::isSteady() const noexcept
{
    return glidingStages == 0 && ! glidingOutputGain && activeBands == 0 && ! soloActive;
}

void EQEngine::process (float* const* channels, std::size_t blockChannels, std::size_t numSamples,
                        const float* const* sidechain) noexcept
{
    // A host may process without preparing again after a layout change: take what both allow.
    const auto processed = std::min (numChannels, blockChannels);

    // With no channels in common neither branch runs and the buffers stay untouched.
    if (processed == 2)
        processBlock<2> (channels, numSamples, sidechain);
    else if (processed == 1)
        processBlock<1> (channels, numSamples, sidechain);
}

template <std::size_t channelCount>
void EQEngine::processBlock (float* const* channels, std::size_t numSamples, const float* const* sidechain) noexcept
{
    // The result is the first sample not yet processed. If 200 of 512 are done, 312 go to
    // processSteady, and a counter at 3 moves on to (3 + 312) % 16 = 11.
    const std::size_t changingUntil = isSteady() ? 0 : processChanging<channelCount> (channels, numSamples, sidechain);

    // Nothing moves once steady, so the rest of the block takes the plain cascade.
    if (changingUntil < numSamples)
    {
        const auto remaining = numSamples - changingUntil;
        processSteady<channelCount> (channels, changingUntil, remaining);

        // The counter runs on unseen, so the next dynamic update falls where it would have.
        updateCounter = static_cast<std::int32_t> ((static_cast<std::size_t> (updateCounter) + remaining) % 16);
    }
}

// Every per-sample step, until nothing glides, no band listens and solo is off. The steps sit in
// this one body, on histories local to it: kept apart from the audio buffers, they need no
// reloading after each output store.
template <std::size_t channelCount>
std::size_t EQEngine::processChanging (float* const* channels, std::size_t numSamples, const float* const* sidechain) noexcept
{
    // Solo and the bands can only switch on between blocks.
    const bool usesSolo = soloActive;
    const bool usesDetectors = activeBands != 0;

    // Landed 0 dB sections pass their input exactly, from the sample they land on.
    std::array<bool, numStages> identity;
    for (std::size_t s = 0; s < numStages; ++s)
        identity[s] = (glidingStages & bit (s)) == 0 && stages[s].isLandedIdentity();

    SectionHistories<numStages, channelCount> cascade;
    SectionHistories<numSoloFilters, channelCount> solo;
    SectionHistories<numBells, 2> detectorHistories;
    cascade.load (stages.data());
    if (usesSolo)
        solo.load (soloFilters.data());
    if (usesDetectors)
        detectorHistories.load (detectors.data());

    std::size_t t = 0;
    for (; t < numSamples && ! isSteady(); ++t)
    {
        std::array<float, channelCount> dry;
        // The input is kept apart from the running signal because the detectors and the solo
        // filters both need it unfiltered.
        for (std::size_t k = 0; k < channelCount; ++k)
            dry[k] = guardSample (channels[k][t]);

        if (glidingStages != 0)
        {
            const auto wasGliding = glidingStages;
            glideMasked (stages.data(), numStages, glidingStages);

            for (std::size_t s = 0; s < numStages; ++s)
                if ((wasGliding & ~glidingStages & bit (s)) != 0)
                    identity[s] = stages[s].isLandedIdentity();
        }

        // The detectors listen to the sidechain when there is one, else to the dry input.
        if (activeBands != 0)
        {
            if (sidechain != nullptr)
            {
                // Both key pointers are read whatever the number of audio channels, so a mono key
                // has to be passed twice.
                const std::array<float, 2> key { guardSample (sidechain[0][t]), guardSample (sidechain[1][t]) };
                for (std::size_t band = 0; band < numBells; ++band)
                    if ((activeBands & bit (band)) != 0)
                        detectBand (band, key, detectorHistories);
            }
            else
            {
                // Listening ahead of the cascade keeps a band's own reduction out of what its
                // detector measures.
                for (std::size_t band = 0; band < numBells; ++band)
                    if ((activeBands & bit (band)) != 0)
                        detectBand (band, dry, detectorHistories);
            }
        }

        // Advances after the detectors have run, so the sample after a reset, with the counter at
        // 0, updates the reductions, and then every 16th does.
        if (++updateCounter > 15)
            updateCounter = 0;

        if (glidingOutputGain)
        {
            // The glide ends when a step no longer changes the float, which may be a hair short of
            // the target. Waiting for exact equality could keep the engine out of the steady path
            // for good.
            const float next = outputGain + (targetOutputGain - outputGain) * outputGlide;
            glidingOutputGain = next != outputGain;
            outputGain = next;
        }

        if (soloActive)
            glideSolo();

        auto y = dry;
        for (std::size_t s = 0; s < numStages; ++s)
            {
                if (identity[s])
                    cascade.run (s, stages[s].coefs, true, y);
                else
                    cascade.run (s, stages[s].coefs, y);
            }

        // Each solo filter runs on the dry input; the cascade keeps running underneath.
        if (soloActive)
        {
            std::array<std::array<float, channelCount>, numSoloFilters> soloed;
            for (std::size_t j = 0; j < numSoloFilters; ++j)
            {
                soloed[j] = dry;
                solo.run (j, soloFilters[j].coefs, soloed[j]);
            }

            const auto& w = soloWeights;
            // Weight 0 belongs to the full EQ and weight j + 1 to solo filter j. With index 2
            // settled, only w[2] is 1 and the output is the first bell's band-pass.
            for (std::size_t k = 0; k < channelCount; ++k)
                y[k] = ((((w[0] * y[k] + w[1] * soloed[0][k]) + w[2] * soloed[1][k]) + w[3] * soloed[2][k])
                        + w[4] * soloed[3][k]) + w[5] * soloed[4][k];
        }

        // The gain comes after the solo mix, so it scales a soloed band as well.
        for (std::size_t k = 0; k < channelCount; ++k)
            channels[k][t] = y[k] * outputGain;

        // By now the solo filters contribute about 0.00001, or -100 dB, so the weights are set to
        // exact values and the solo filters stop running.
        if (soloActive && soloIndex == 0 && soloWeights[0] > 0.99999f)
        {
            soloWeights = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
            soloActive = false;
        }
    }

    cascade.store (stages.data());
    // Tests the value from the start of the block, as soloActive may have been cleared in the loop
    // while the loaded histories still have to be written back.
    if (usesSolo)
        solo.store (soloFilters.data());
    if (usesDetectors)
        detectorHistories.store (detectors.data());
    return t;
}

namespace
{
// The steady cascade over the sections that are not idle, each in the plain form: with a count
// known at compile time the loop unrolls and both channels run as one vector operation.
template <std::size_t channelCount, std::size_t numBusy, bool flushesInput>
void runBusySections (FilterStage* stages, const std::array<std::size_t, 7>& busy, float* const* channels,
                      std::size_t start, std::size_t end, float gain) noexcept
{
    // The minimum of one slot keeps a count of 0 from asking for empty arrays; the loop then only
    // guards, flushes if asked and applies the gain.
    SectionHistories<std::max<std::size_t> (numBusy, 1), channelCount> local;
    std::array<std::array<float, 5>, std::max<std::size_t> (numBusy, 1)> coefs {};
    for (std::size_t i = 0; i < numBusy; ++i)
    {
        local.loadSection (i, stages[busy[i]]);
        coefs[i] = stages[busy[i]].coefs;
    }

    for (std::size_t t = start; t < end; ++t)
    {
        std::array<float, channelCount> x;
        for (std::size_t k = 0; k < channelCount; ++k)
        {
            x[k] = guardSample (channels[k][t]);
            if constexpr (flushesInput)
                x[k] = FilterStage::flushed (x[k]);
        }

        for (std::size_t i = 0; i < numBusy; ++i)
            local.run (i, coefs[i], x);

        for (std::size_t k = 0; k < channelCount; ++k)
            channels[k][t] = x[k] * gain;
    }

    // The closing frames in processSteady load from the stages, so the histories must be back
    // there first.
    for (std::size_t i = 0; i < numBusy; ++i)
        local.storeSection (i, stages[busy[i]]);
}

// Turns the run-time count into a compile-time one by testing it against each value from 0 to 7.
// Exactly one matches, and its version with or without the input flush runs.
template <std::size_t channelCount, std::size_t... counts>
void runBusySections (std::size_t numBusy, FilterStage* stages, const std::array<std::size_t, 7>& busy,
                      float* const* channels, std::size_t start, std::size_t end, float gain, bool flushesInput,
                      std::index_sequence<counts...>) noexcept
{
    const auto run = [&] (auto count)
    {
        if (flushesInput)
            runBusySections<channelCount, count, true> (stages, busy, channels, start, end, gain);
        else
            runBusySections<channelCount, count, false> (stages, busy, channels, start, end, gain);
    };
    ((numBusy == counts ? run (std::integral_constant<std::size_t, counts> {}) : void()), ...);
}
} // namespace

// Expects coefficients and gain that no longer move, which is why it can copy them once per block.
// Sections are sorted into busy and idle first; idle ones are skipped for all but the end of the
// block.
template <std::size_t channelCount>
void EQEngine::processSteady (float* const* channels, std::size_t start, std::size_t count) noexcept
{
    std::array<bool, numStages> identity;
    std::array<std::size_t, numStages> busy {};
    std::size_t numBusy = 0;
    bool settling = false;

    for (std::size_t s = 0; s < numStages; ++s)
    {
        identity[s] = stages[s].isLandedIdentity();

        // Being at 0 dB is not enough to skip a section: its history must be idle in each
        // processed channel too.
        bool idle = identity[s];
        for (std::size_t k = 0; k < channelCount; ++k)
            idle = idle && stages[s].isIdle (k);

        if (! idle)
            busy[numBusy++] = s;

        // A landed 0 dB section whose earlier response has not died away yet.
        settling = settling || (identity[s] && ! idle);
    }

    const float gain = outputGain;
    const auto end = start + count;

    // An idle section passes its input as it is, but for the flush of tiny values, so the block
    // skips it; the last two frames run every section, which leaves the idle ones holding the
    // history they would have had. Only the input itself can hold an unflushed value, so the flush
    // is due once, when the first section is idle.
    const auto skippingUntil = settling ? start : end - std::min<std::size_t> (count, 2);
    // With sections 1 and 3 busy, busy[0] is 1, so the flush that section 0 would have done falls
    // to the input.
    const bool flushesInput = numBusy == 0 || busy[0] != 0;

    // For 64 frames from 0, the first 62 skip the idle sections and the last two run them all. A
    // count of 1 or 2, or a settling section, makes skippingUntil equal to start and nothing is
    // skipped.
    if (skippingUntil > start)
        runBusySections<channelCount> (numBusy, stages.data(), busy, channels, start, skippingUntil, gain, flushesInput,
                                       std::make_index_sequence<numStages + 1> {});

    SectionHistories<numStages, channelCount> local;
    // Loaded only now, after the busy sections have stored their histories. Two frames are enough
    // to refill the idle ones because a second-order section looks back two samples.
    local.load (stages.data());
    std::array<std::array<float, 5>, numStages> coefs;
    for (std::size_t s = 0; s < numStages; ++s)
        coefs[s] = stages[s].coefs;

    for (std::size_t t = skippingUntil; t < end; ++t)
    {
        std::array<float, channelCount> x;
        for (std::size_t k = 0; k < channelCount; ++k)
            x[k] = guardSample (channels[k][t]);

        for (std::size_t s = 0; s < numStages; ++s)
            local.run (s, coefs[s], identity[s], x);

        for (std::size_t k = 0; k < channelCount; ++k)
            channels[k][t] = x[k] * gain;
    }

    local.store (stages.data());
}

template <std::size_t keyChannels>
void EQEngine::detectBand (std::size_t band, const std::array<float, keyChannels>& key,
                           SectionHistories<numBells, 2>& detectorHistories) noexcept
{
    // The detector glides only while its band is active; for an inactive band the bit stays set
    // and the glide takes place after it is switched on.
    if ((glidingDetectors & bit (band)) != 0 && ! detectors[band].glideAndLand())
        glidingDetectors &= ~bit (band);

    // One detector serves both channels, so the louder one drives the band.
    auto detected = key;
    detectorHistories.run (band, detectors[band].coefs, detected);
    float peak = 0.0f;
    for (const float y : detected)
        peak = std::max (peak, std::fabs (y));

    const float envelope = EnvelopeFollower::advance (envelopes[band], peak, attackCoefs[band], releaseCoefs[band]);
    // Below 1e-20, or -400 dB, the envelope becomes exactly zero, so its decay does not run on
    // into slow denormal values.
    envelopes[band] = envelope < 1e-20f ? 0.0f : envelope;

    // The envelope follows every sample, but the logarithm and the bell design are costly and run
    // on one in 16.
    if (updateCounter == 0)
        updateReduction (band);
}

void EQEngine::updateReduction (std::size_t band) noexcept
{
    const auto& dynamics = settings.dynamics[band];
    // The floor of 1e-12, or -240 dB, keeps the logarithm finite when the envelope is zero.
    const float level = 20.0f * std::log10 (std::max (envelopes[band], 1e-12f));

    // At a threshold of -24 dB and a ratio of 4, a level of -12 dB is 12 dB over and asks for 12 *
    // 0.75 = 9 dB; a range of 6 dB cuts that to 6. Levels under the threshold come out negative
    // and are raised to 0.
    float reduction = (level - dynamics.thresholdDb) * (1.0f - 1.0f / dynamics.ratio);
    reduction = std::min (std::max (reduction, 0.0f), dynamics.rangeDb);

    // Small moves are ignored, but a release always lands exactly on the static gain.
    const float stored = reductionsDb[band];
    // From 3.00 to 3.01 dB nothing happens. From 0.015 to 0 the move is just as small, but the
    // second test lets it through.
    if (std::fabs (reduction - stored) > 0.02f || (reduction == 0.0f && stored != 0.0f))
    {
        // Stored first because designBell reads the reduction from here.
        reductionsDb[band] = reduction;
        designBell (band);
    }
}

// Moves the solo filters and the six mixing weights by one sample. All weights cover the same
// fraction of their way to 0 or 1, so apart from rounding their sum stays at 1 during the
// cross-fade.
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
        float next = soloWeights[k] + (goal - soloWeights[k]) * soloGlide;

        // A stalled weight takes its goal: above about 67 kHz the full-EQ weight would otherwise
        // stop below 0.99999 and solo would never end.
        if (next == soloWeights[k])
            next = goal;

        moved = moved || next != soloWeights[k];
        soloWeights[k] = next;
    }
    // Since a stalled weight jumps to its goal, this clears only after a pass in which every
    // weight already sat on its goal.
    glidingSoloWeights = moved;
}
