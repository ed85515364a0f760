/*
 * Runs a stereo or mono delay in place on the audio. Settings become targets in designTargets, and
 * process moves the running values towards them frame by frame, so most changes glide; drive,
 * wobble depth and ping-pong switch at once. A frame reads both lines, shapes what goes back,
 * writes both lines at one shared index and mixes. prepare must come first, because it sizes the
 * lines that the targets and reads are bounded by.
 */
#include "plugins/effects/delay/DelayEngine.h"

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/ClampOr.h"
#include "core/dsp/OnePole.h"
#include "core/dsp/SampleGuard.h"
#include "core/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Must stay above the longest echo plus the wobble, since the left read is not clamped in process:
// 2500 ms + 2 ms = 2502 ms fits in 2510 ms.
constexpr double lineSeconds = 2.51;
constexpr std::size_t spareSamples = 4;
constexpr float longestEchoMs = 2500.0f;
constexpr float cutQ = 0.707f;
constexpr float twoPi = 6.2831855f;
// 2 pi x 0.6 Hz: the wobble's rate.
constexpr float wobbleRadiansPerSecond = 3.7699115f;

// Nothing denormal-sized ever enters a line.
float flushed (float x) noexcept
{
    return std::fabs (x) < 1e-20f ? 0.0f : x;
}

// Four-point Catmull-Rom between the samples around a delay of 1 .. length - 4 samples, read before
// the frame's write. The position then lies below two line lengths, so each tap wraps at most once.
inline float readLine (const float* line, std::size_t length, std::size_t writeIndex, float delaySamples) noexcept
{
    // Adding the length keeps the position positive. With length 100, write index 10 and delay
    // 20.25 it is 89.75, so the result lies three quarters of the way from line[89] to the newer
    // line[90].
    const float position = static_cast<float> (writeIndex) - delaySamples + static_cast<float> (length);
    // Never negative: the signed conversion is the cheap one.
    const auto whole = static_cast<std::size_t> (static_cast<std::int64_t> (position));
    const float t = position - static_cast<float> (whole);

    const auto wrap = [length] (std::size_t index) { return index >= length ? index - length : index; };
    const auto k = wrap (whole);
    // Adding length - 1 steps back one sample without letting the unsigned index fall below 0.
    const float xm = line[wrap (k + length - 1)];
    const float x0 = line[k];
    const float x1 = line[wrap (k + 1)];
    const float x2 = line[wrap (k + 2)];

    return ((xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2 + (1.5f * (x0 - x1) + 0.5f * (x2 - xm)) * t) * t + 0.5f * (x1 - xm)) * t + x0;
}

// What a read sends back: low cut, high cut, drive, then the feedback gain.
inline float feedbackOf (float readSample, std::size_t channel, FilterStage& lowCut, FilterStage& highCut, float drive, float gain) noexcept
{
    float y = highCut.processSample (lowCut.processSample (readSample, channel), channel);

    if (drive > 0.0f)
    {
        const float k = 1.0f + 4.0f * drive;
        // Dividing by k keeps quiet samples at unity gain while loud ones are held within 1 / k: a
        // drive of 0.5 gives k = 3 and a ceiling of about 0.33.
        y = std::tanh (k * y) / k;
    }

    return y * gain;
}
} // namespace

void DelayEngine::prepare (double rate, std::size_t numChannels)
{
    sampleRate = boundedSampleRate (rate);
    channels = std::clamp<std::size_t> (numChannels, 1, 2);
    lineLength = static_cast<std::size_t> (std::ceil (lineSeconds * sampleRate)) + spareSamples;

    for (auto& line : lines)
        line.assign (lineLength, 0.0f);

    timeGlide = onePoleStep (static_cast<float> (0.08 * sampleRate));
    gainGlide = onePoleStep (static_cast<float> (0.02 * sampleRate));
    running.lowCutFilter.glide = onePoleStep (static_cast<float> (0.01 * sampleRate));
    running.highCutFilter.glide = running.lowCutFilter.glide;

    // Clearing the flag forces the targets to be worked out again even though the settings are
    // unchanged, since they depend on the new rate and line length. It has to follow both and
    // precede the snaps below.
    pushed = false;
    setParameters (settings);

    auto& r = running;
    r.writeIndex = 0;
    r.lfoPhase = 0.0f;
    for (auto* pair : { &r.leftDelay, &r.rightDelay, &r.feedbackGain, &r.mixAmount })
        pair->snapToTarget();

    for (auto* filter : { &r.lowCutFilter, &r.highCutFilter })
    {
        filter->clearState();
        filter->snapToTarget();
    }
    // Working out the targets raised both flags, but the filters now sit on their targets.
    r.lowCutGliding = false;
    r.highCutGliding = false;
}

void DelayEngine::setParameters (const DelaySettings& newSettings) noexcept
{
    // Skips two filter designs for an unchanged block. Glides under way go on regardless, as
    // process advances them.
    if (pushed && newSettings == settings)
        return;

    settings = newSettings;
    pushed = true;
    designTargets();
}

void DelayEngine::designTargets() noexcept
{
    auto& r = running;
    const auto fs = static_cast<float> (sampleRate);
    // Before prepare the length is 0 and the subtraction would wrap around; 1 keeps the clamps
    // below valid.
    const float longestRead = lineLength > spareSamples ? static_cast<float> (lineLength - spareSamples) : 1.0f;

    const float timeMs = clampOr (settings.timeMs, 1.0f, longestEchoMs, 1.0f);
    r.leftDelay.target = std::clamp (timeMs * 0.001f * fs, 1.0f, longestRead);
    const float ratio = rightTimeRatio (settings.rightRatio);
    // The ratio applies to the left time in samples: 375 ms at 48 kHz is 18000, and a ratio of 1.5
    // gives 27000. A left time of 2000 ms at ratio 2 would need 4 s and is held to the line's
    // length.
    r.rightDelay.target = std::clamp (ratio * r.leftDelay.target, 1.0f, longestRead);

    r.feedbackGain.target = clampOr (settings.feedback, 0.0f, 0.95f, 0.0f);
    r.mixAmount.target = clampOr (settings.mix, 0.0f, 1.0f, 0.0f);
    driveAmount = clampOr (settings.drive, 0.0f, 1.0f, 0.0f);
    // Full wobble is 2 ms, or 96 samples at 48 kHz.
    wobbleDepth = clampOr (settings.wobble, 0.0f, 1.0f, 0.0f) * 0.002f * fs;

    // At Q 0.707 the designer's cuts are the plain in-place forms bit for bit, its frequency limits included.
    const float lowCutHz = clampOr (settings.lowCutHz, 20.0f, 2000.0f, 20.0f);
    const float highCutHz = clampOr (settings.highCutHz, 1000.0f, 20000.0f, 1000.0f);
    r.lowCutFilter.setTarget (designBiquad (BiquadType::highPass, lowCutHz, cutQ, 0.0f, sampleRate));
    r.highCutFilter.setTarget (designBiquad (BiquadType::lowPass, highCutHz, cutQ, 0.0f, sampleRate));
    // process passes these flags along with the filters; left down, a new target would not be
    // glided to.
    r.lowCutGliding = true;
    r.highCutGliding = true;

    pingPongActive = settings.pingPong;
}

void DelayEngine::process (float* const* io, std::size_t numChannels, std::size_t numSamples) noexcept
{
    // A length of 0 means prepare has not run and there is no line to read.
    if (lineLength == 0 || numSamples == 0 || numChannels == 0)
        return;

    // Otherwise only the first channel is read and written, even if the block carries a second.
    const bool stereo = channels == 2 && numChannels >= 2;
    float* const left = io[0];
    float* const right = stereo ? io[1] : nullptr;
    float* const leftLine = lines[0].data();
    float* const rightLine = lines[1].data();
    const std::size_t length = lineLength;
    const bool pingPong = pingPongActive;
    const float timeStep = timeGlide;
    const float gainStep = gainGlide;
    const float drive = driveAmount;
    const float depth = wobbleDepth;
    const float phaseIncrement = wobbleRadiansPerSecond / static_cast<float> (sampleRate);
    // With the right time above 100 % and the wobble on, the right read would otherwise leave the line.
    const float longestRead = static_cast<float> (length - spareSamples);

    auto r = running;
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        glideUnlessLanded (r.leftDelay, timeStep);
        glideUnlessLanded (r.rightDelay, timeStep);
        glideUnlessLanded (r.feedbackGain, gainStep);
        glideUnlessLanded (r.mixAmount, gainStep);
        glideUnlessLanded (r.lowCutFilter, r.lowCutGliding);
        glideUnlessLanded (r.highCutFilter, r.highCutGliding);

        r.lfoPhase += phaseIncrement;
        // One subtraction is enough, as the increment is tiny even at the lowest rate.
        if (r.lfoPhase > twoPi)
            r.lfoPhase -= twoPi;
        // At depth 0 the offset is exactly 0, so the sine is not needed.
        const float wobble = depth > 0.0f ? (std::sin (r.lfoPhase) + 1.0f) * depth * 0.5f : 0.0f;

        const float dryLeft = guardSample (left[i]);
        const float dryRight = stereo ? guardSample (right[i]) : dryLeft;

        // The wobble runs from 0 to depth and the right read gets the remainder, so neither delay
        // drops below its glided time, and the two offsets always add up to depth.
        const float leftRead = readLine (leftLine, length, r.writeIndex, r.leftDelay.current + wobble);
        const float rightRead = readLine (rightLine, length, r.writeIndex,
                                          std::clamp (r.rightDelay.current + depth - wobble, 1.0f, longestRead));

        // The two channels' filter states are apart, so which read goes through first makes no difference.
        const float gain = r.feedbackGain.current;
        const float fromLeft = feedbackOf (leftRead, 0, r.lowCutFilter, r.highCutFilter, drive, gain);
        const float fromRight = feedbackOf (rightRead, 1, r.lowCutFilter, r.highCutFilter, drive, gain);
        // Ping-pong feeds the input to the left line only and crosses every repeat.
        const float intoLeft = pingPong ? (dryLeft + dryRight) * 0.5f + fromRight : dryLeft + fromLeft;
        // With both times at 375 ms, an input sounds left at 375 ms, right at 750 ms and left
        // again at 1125 ms.
        const float intoRight = pingPong ? fromLeft : dryRight + fromRight;

        leftLine[r.writeIndex] = flushed (intoLeft);
        rightLine[r.writeIndex] = flushed (intoRight);
        r.writeIndex = r.writeIndex + 1 == length ? 0 : r.writeIndex + 1;

        const float mix = r.mixAmount.current;
        if (stereo)
        {
            left[i] = dryLeft + mix * (leftRead - dryLeft);
            right[i] = dryRight + mix * (rightRead - dryRight);
        }
        else
        {
            // In mono both lines still run, fed with the same input, and their average is the wet
            // signal.
            left[i] = dryLeft + mix * ((leftRead + rightRead) * 0.5f - dryLeft);
        }
    }
    // Stores the write index, phase, glides and filter states, so that the next block continues
    // where this one ended.
    running = r;
}
