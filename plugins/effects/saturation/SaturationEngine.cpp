/*
 * Shapes audio chunk by chunk: drive and curve, DC blocker, tape low-pass, tone shelf, then output
 * gain and dry/wet mix. prepare sets the rate and starts from cleared states with every glide
 * landed; setParameters only moves targets, which process then approaches sample by sample. The
 * ramps and the wet buffer are scratch space handed from pass to pass, so the order in
 * processChunk is binding. Filter and DC blocker states carry over between chunks, which keeps the
 * chunk borders out of the sound.
 */
#include "plugins/effects/saturation/SaturationEngine.h"

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/OnePole.h"
#include "core/dsp/SampleGuard.h"
#include "core/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// NaN takes the lower end, so a broken snapshot never reaches the filters.
float clampedOrLowest (float value, float low, float high) noexcept
{
    // The explicit test is needed because std::max and std::min, with the arguments in this order,
    // would pass a NaN through.
    return std::isnan (value) ? low : std::min (std::max (value, low), high);
}

// A Q of 0.6, at 16 kHz wherever the rate allows it.
BiquadCoefficients tapeLowPass (double rate) noexcept
{
    const auto fs = static_cast<float> (std::max (rate, 1000.0));
    // The 0.45 * fs bound takes over below about 35.6 kHz: a rate of 32 kHz gives a cutoff of
    // 14400 Hz.
    const float f = std::max (10.0f, std::min (16000.0f, std::min (0.45f * fs, 30000.0f)));
    const float w = 6.2831855f * f / fs;
    // The divisor is twice the Q of 0.6.
    const float alpha = std::sin (w) / 1.2f;
    const float cosine = std::cos (w);
    const float d = 1.0f + alpha;
    const float sides = (1.0f - cosine) * 0.5f / d;
    return { sides, (1.0f - cosine) / d, sides, -2.0f * cosine / d, (1.0f - alpha) / d };
}

// Compares exactly, so a stage even slightly off the identity takes the general filter path.
bool isIdentity (const FilterStage& stage) noexcept
{
    const BiquadCoefficients identity;
    return stage.coefs == std::array<float, 5> { identity.b0, identity.b1, identity.b2, identity.a1, identity.a2 };
}

// Writes one gain per frame. A landed gain fills the ramp with a constant, so the later passes
// need no separate case for steady gains.
void fillRamp (GlidePair& gain, float step, float* ramp, std::size_t count) noexcept
{
    if (gain.hasLanded())
    {
        std::fill (ramp, ramp + count, gain.current);
        return;
    }

    for (std::size_t i = 0; i < count; ++i)
        ramp[i] = gain.advance (step);
}
} // namespace

void SaturationEngine::prepare (double oversampledRate, std::size_t numChannels) noexcept
{
    // The processor hands over the oversampling factor times a bounded host rate; a direct
    // caller's rate is held to the same top.
    const double highest = oversampling * boundedSampleRate (std::numeric_limits<double>::infinity());
    // A NaN or a rate of 1000 and below fails the comparison and becomes 1000, while infinity
    // comes down to the highest rate.
    sampleRate = oversampledRate > 1000.0 ? std::fmin (oversampledRate, highest) : 1000.0;
    channels = numChannels < 2 ? 1 : 2;

    const auto fs = static_cast<float> (sampleRate);
    glide = onePoleStep (0.02f * fs);
    // The pole sits just under 1, about 0.99967 at 192 kHz.
    dcPole = std::exp (-62.831856f / fs); // 10 Hz

    for (auto* stage : { &toneFilter, &tapeFilter })
    {
        stage->glide = onePoleStep (0.01f * fs);
        stage->clearState();
        stage->snapToTarget();
    }

    // Makes the push below redesign the filters for the new rate even though the settings are
    // unchanged.
    pushed = false;
    setParameters (settings);

    // Repeated after the push because the targets have only now been set; the filters start on
    // them instead of gliding in from the old coefficients.
    for (auto* stage : { &toneFilter, &tapeFilter })
    {
        stage->clearState();
        stage->snapToTarget();
    }
    toneGliding = tapeGliding = false;
    dcInput = {};
    dcOutput = {};
    driveGain.snapToTarget();
    outputGain.snapToTarget();
    mixAmount.snapToTarget();
}

void SaturationEngine::setParameters (const SaturationSettings& newSettings) noexcept
{
    if (pushed && newSettings == settings)
        return;

    settings = newSettings;
    pushed = true;
    currentMode = saturationModeFrom (settings.mode);

    const float driveDb = clampedOrLowest (settings.driveDb, 0.0f, 36.0f);
    const float drive = std::pow (10.0f, driveDb / 20.0f);
    driveGain.target = drive;
    mixAmount.target = clampedOrLowest (settings.mix, 0.0f, 1.0f);

    const float autoGain = settings.autoGain ? autoGainFactor (currentMode, drive) : 1.0f;
    const float outputDb = clampedOrLowest (settings.outputDb, -24.0f, 24.0f);
    // Dividing by drive undoes the input gain. Since the curves have slope 1 at the origin, quiet
    // signals keep their level: 20 dB of drive is a factor of 10 going in and 0.1 coming out.
    outputGain.target = std::pow (10.0f, outputDb / 20.0f) * autoGain / drive;

    const float toneDb = clampedOrLowest (settings.toneDb, -12.0f, 12.0f);
    toneFilter.setTarget (designBiquad (BiquadType::highShelf, 4000.0f, 0.707f, toneDb, sampleRate));
    // Outside tape mode the stage heads for the identity rather than being switched off, so a mode
    // change glides in or out.
    tapeFilter.setTarget (currentMode == SaturationMode::tape ? tapeLowPass (sampleRate) : BiquadCoefficients {});
    toneGliding = tapeGliding = true;
}

void SaturationEngine::process (float* const* channelData, std::size_t numSamples) noexcept
{
    // A null second channel is a mono block, even after a stereo preparation.
    const bool stereo = channels == 2 && channelData[1] != nullptr;

    for (std::size_t offset = 0; offset < numSamples; offset += chunkFrames)
    {
        const auto count = std::min (chunkFrames, numSamples - offset);
        if (stereo)
            processChunk<2> (channelData, offset, count);
        else
            processChunk<1> (channelData, offset, count);
    }
}

// The work in passes: the gains of every frame, the curve over whole channels (no recursion, so it
// vectorises), the recursive filters frame by frame, then the mix. The arithmetic and its order per
// sample are those of a frame-by-frame rendering.
template <std::size_t numChannels>
void SaturationEngine::processChunk (float* const* channelData, std::size_t offset, std::size_t count) noexcept
{
    // Filled once per chunk and read by both channels; filling the ramps per channel would advance
    // each glide twice as fast in stereo.
    fillRamp (driveGain, glide, driveRamp.data(), count);
    fillRamp (outputGain, glide, outputRamp.data(), count);
    fillRamp (mixAmount, glide, mixRamp.data(), count);

    for (std::size_t c = 0; c < numChannels; ++c)
        shapeChannel (channelData[c] + offset, wet[c].data(), count);

    filterChunk<numChannels> (count);

    for (std::size_t c = 0; c < numChannels; ++c)
    {
        float* const samples = channelData[c] + offset;
        const float* const y = wet[c].data();
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = samples[i] + mixRamp[i] * (y[i] * outputRamp[i] - samples[i]);
    }
}

// Leaves the guarded dry signal in samples for the mix.
void SaturationEngine::shapeChannel (float* samples, float* shapedOut, std::size_t count) noexcept
{
    // Taking the curve as a parameter gives each mode a loop of its own, with the mode chosen once
    // per call instead of once per sample.
    const auto shapeAll = [samples, shapedOut, count, drive = driveRamp.data()] (auto curve)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const float dry = guardSample (samples[i]);
            samples[i] = dry;
            // The limit lies far beyond the point where tanh and the cubic have flattened, so it
            // bounds the input without changing the shape.
            shapedOut[i] = curve (std::min (std::max (dry * drive[i], -1000.0f), 1000.0f));
        }
    };

    switch (currentMode)
    {
        case SaturationMode::tube:
        {
            // A local copy keeps the static's initialisation check out of the sample loop.
            const auto tube = tubeConstants();
            shapeAll ([tube] (float a) { return tubeCurve (a, tube); });
            break;
        }
        case SaturationMode::tape: shapeAll ([] (float a) { return tapeCurve (a); }); break;
        case SaturationMode::clip: shapeAll ([] (float a) { return clipCurve (a); }); break;
    }
}

// Removes the offset that the lopsided tube curve adds. For a constant input the difference is
// zero and the output fades by dcPole per sample. filterSteady repeats this recurrence inline, so
// change both together.
float SaturationEngine::blockDc (float shapedSample, std::size_t channel) noexcept
{
    const float y = shapedSample - dcInput[channel] + dcPole * dcOutput[channel];
    dcInput[channel] = shapedSample;
    dcOutput[channel] = y;
    return y;
}

template <std::size_t numChannels>
void SaturationEngine::filterChunk (std::size_t count) noexcept
{
    std::size_t i = 0;
    // Coefficients move once per frame, before the channel loop, so both channels hear the same
    // filter. The loop may end in mid-chunk when both filters land, and i then marks where the
    // steady part begins.
    for (; i < count && (toneGliding || tapeGliding); ++i)
    {
        if (toneGliding)
            toneGliding = toneFilter.glideAndLand();
        if (tapeGliding)
            tapeGliding = tapeFilter.glideAndLand();

        for (std::size_t c = 0; c < numChannels; ++c)
        {
            const float y = tapeFilter.processSample (blockDc (wet[c][i], c), c);
            wet[c][i] = toneFilter.processSample (y, c);
        }
    }

    if (i == count)
        return;

    if (isIdentity (tapeFilter))
        filterSteady<numChannels, true> (i, count - i);
    else
        filterSteady<numChannels, false> (i, count - i);
}

// Nothing glides: the filters run on local copies, which cannot alias the buffers and so stay in
// registers. A tape stage that sits on the identity reduces to its flush test.
template <std::size_t numChannels, bool tapeIsIdentity>
void SaturationEngine::filterSteady (std::size_t from, std::size_t count) noexcept
{
    FilterStage tone = toneFilter;
    FilterStage tape = tapeFilter;
    auto dcIn = dcInput;
    auto dcOut = dcOutput;
    const float pole = dcPole;

    for (std::size_t i = from; i < from + count; ++i)
    {
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            const float s = wet[c][i];
            float y = s - dcIn[c] + pole * dcOut[c];
            dcIn[c] = s;
            dcOut[c] = y;

            if constexpr (tapeIsIdentity)
            {
                // Each channel owns four state values: the last two inputs, then the last two
                // outputs. They are kept current even though the identity does not need them, so a
                // later glide into tape mode starts from real history.
                float* const h = tape.state.data() + c * 4;
                const float flushed = std::fabs (y) < 1e-20f ? 0.0f : y;
                h[1] = h[0];
                h[0] = y;
                h[3] = h[2];
                h[2] = flushed;
                y = flushed;
            }
            else
            {
                y = tape.processSample (y, c);
            }

            wet[c][i] = tone.processSample (y, c);
        }
    }

    // Only the states go back, since the coefficients do not change in this loop. Leaving them out
    // would restart the next chunk from stale samples.
    toneFilter.state = tone.state;
    tapeFilter.state = tape.state;
    dcInput = dcIn;
    dcOutput = dcOut;
}
