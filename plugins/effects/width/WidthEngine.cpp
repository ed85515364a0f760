#include "plugins/effects/width/WidthEngine.h"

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
constexpr float twoPi = 6.2831855f;
// 2 pi x 0.21 Hz and 2 pi x 0.27 Hz: the voices' modulation rates.
constexpr float leftRadiansPerSecond = 1.3194689f;
constexpr float rightRadiansPerSecond = 1.6964601f;
constexpr float rightStartPhase = 1.7f;
constexpr float butterworthQ = 0.707f;
constexpr float doublerHighPassHz = 150.0f;
constexpr float highestMonoCornerHz = 500.0f;
// A read stays at least this far behind the write, so both interpolation taps are written.
constexpr float closestRead = 2.0f;

float advancedPhase (float phase, float increment) noexcept
{
    phase += increment;
    return phase > twoPi ? phase - twoPi : phase;
}

// Linear interpolation at a delay of closestRead .. length - 1 samples behind the slot written
// last. The position then lies below two line lengths, so each tap wraps at most once.
inline float readVoice (const float* line, std::size_t length, std::size_t writeIndex, float delaySamples) noexcept
{
    const float position = static_cast<float> (writeIndex) - delaySamples + static_cast<float> (length);
    // Never negative: the signed conversion is the cheap one.
    const auto whole = static_cast<std::size_t> (static_cast<std::int64_t> (position));
    const float fraction = position - static_cast<float> (whole);
    const auto first = whole < length ? whole : whole - length;
    const auto second = first + 1 < length ? first + 1 : first + 1 - length;
    const float a = line[first];
    return a + (line[second] - a) * fraction;
}
} // namespace

void WidthEngine::prepare (double rate, std::size_t numChannels)
{
    sampleRate = boundedSampleRate (rate);
    channels = numChannels < 2 ? 1 : 2;

    // 60 ms holds the longest read: 40 ms of centre delay and a depth of at most 30 cents' worth.
    lineLength = static_cast<std::size_t> (std::ceil (0.06 * sampleRate)) + 4;
    for (auto& line : lines)
        line.assign (lineLength, 0.0f);

    glide = onePoleStep (static_cast<float> (0.02 * sampleRate));
    auto& r = running;
    const float filterGlide = onePoleStep (static_cast<float> (0.01 * sampleRate));
    for (auto* filter : { &r.sideFilter, &r.preFilter })
    {
        filter->glide = filterGlide;
        filter->clearState();
        filter->snapToTarget();
    }
    r.preFilter.setTarget (designBiquad (BiquadType::highPass, doublerHighPassHz, butterworthQ, 0.0f, sampleRate));

    pushed = false;
    setParameters (settings);

    r.writeIndex = 0;
    r.leftPhase = 0.0f;
    r.rightPhase = rightStartPhase;
    for (auto* filter : { &r.sideFilter, &r.preFilter })
    {
        filter->clearState();
        filter->snapToTarget();
    }
    r.sideFilterGliding = r.preFilterGliding = false;
    for (auto* pair : { &r.widthAmount, &r.doublerGain, &r.outputGain, &r.doublerDelay, &r.detuneDepth })
        pair->snapToTarget();
}

void WidthEngine::setParameters (const WidthSettings& s) noexcept
{
    if (pushed && s == settings)
        return;

    settings = s;
    pushed = true;

    const float fs = static_cast<float> (sampleRate);
    auto& r = running;
    r.widthAmount.target = clampOr (s.width, 0.0f, 2.0f, 0.0f);
    r.doublerGain.target = voiceGain * clampOr (s.doubler, 0.0f, 1.0f, 0.0f);
    r.outputGain.target = std::pow (10.0f, clampOr (s.outputDb, -24.0f, 24.0f, -24.0f) * 0.05f);
    r.doublerDelay.target = fs * (clampOr (s.doublerDelayMs, 5.0f, 40.0f, 5.0f) * 0.001f);

    // A read delay D + A sin(2 pi 0.21 n / fs) changes the pitch by at most the factor
    // 1 + A 2 pi 0.21 / fs, so this depth makes the left voice's peak deviation the cent setting.
    const float cents = clampOr (s.detuneCents, 0.0f, 30.0f, 0.0f);
    const float depthForCents = (std::pow (2.0f, cents / 1200.0f) - 1.0f) / leftRadiansPerSecond * fs;
    r.detuneDepth.target = std::min (r.doublerDelay.target - closestRead, depthForCents);

    // NaN counts as off; +inf as the lowest corner.
    sideFilterActive = monoLowEndActive (s.monoBelowHz);
    if (sideFilterActive)
    {
        const float corner = clampOr (s.monoBelowHz, lowestMonoCornerHz, highestMonoCornerHz, lowestMonoCornerHz);
        r.sideFilter.setTarget (designBiquad (BiquadType::highPass, corner, butterworthQ, 0.0f, sampleRate));
    }
    else
    {
        // Out of the path the coefficients still glide, toward the identity.
        r.sideFilter.setTarget (BiquadCoefficients {});
    }
    r.sideFilterGliding = true;
}

void WidthEngine::process (float* const* io, std::size_t numChannels, std::size_t numSamples) noexcept
{
    if (lineLength == 0 || io == nullptr || numChannels == 0 || io[0] == nullptr)
        return;

    if (channels == 2 && numChannels >= 2 && io[1] != nullptr)
        processFrames<true> (io, numSamples);
    else
        processFrames<false> (io, numSamples);
}

template <bool stereo>
void WidthEngine::processFrames (float* const* io, std::size_t numSamples) noexcept
{
    float* const left = io[0];
    float* const right = stereo ? io[1] : nullptr;
    float* const leftLine = lines[0].data();
    float* const rightLine = lines[1].data();
    const std::size_t length = lineLength;
    const float step = glide;
    const bool sideFiltered = sideFilterActive;
    const float fs = static_cast<float> (sampleRate);
    const float leftIncrement = leftRadiansPerSecond / fs;
    const float rightIncrement = rightRadiansPerSecond / fs;

    auto r = running;
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        glideUnlessLanded (r.widthAmount, step);
        glideUnlessLanded (r.doublerGain, step);
        glideUnlessLanded (r.outputGain, step);
        glideUnlessLanded (r.doublerDelay, step);
        glideUnlessLanded (r.detuneDepth, step);
        glideUnlessLanded (r.sideFilter, r.sideFilterGliding);
        glideUnlessLanded (r.preFilter, r.preFilterGliding);

        const float dryLeft = guardSample (left[i]);
        const float dryRight = stereo ? guardSample (right[i]) : dryLeft;

        // The frame's write comes before its reads.
        const float feed = r.preFilter.processSample ((dryRight + dryLeft) * 0.5f, 0);
        leftLine[r.writeIndex] = feed;
        rightLine[r.writeIndex] = feed;

        r.leftPhase = advancedPhase (r.leftPhase, leftIncrement);
        r.rightPhase = advancedPhase (r.rightPhase, rightIncrement);
        const float depth = r.detuneDepth.current;
        const float delay = r.doublerDelay.current;
        const float leftVoice = readVoice (leftLine, length, r.writeIndex, std::sin (r.leftPhase) * depth + delay);
        const float rightVoice = readVoice (rightLine, length, r.writeIndex, std::sin (r.rightPhase) * depth + delay);
        r.writeIndex = r.writeIndex + 1 == length ? 0 : r.writeIndex + 1;

        const float voices = r.doublerGain.current;
        const float doubledLeft = dryLeft + voices * leftVoice;
        const float doubledRight = dryRight + voices * rightVoice;

        const float mid = (doubledRight + doubledLeft) * 0.5f;
        float side = (doubledLeft - doubledRight) * 0.5f;
        // Filtered on one channel too, so the filter's history follows the signal either way.
        if (sideFiltered)
            side = r.sideFilter.processSample (side, 0);

        const float gain = r.outputGain.current;
        if (stereo)
        {
            const float width = r.widthAmount.current;
            left[i] = (mid + side * width) * gain;
            right[i] = (mid - side * width) * gain;
        }
        else
        {
            left[i] = gain * mid;
        }
    }
    running = r;
}
