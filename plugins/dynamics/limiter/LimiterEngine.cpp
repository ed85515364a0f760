/*
 * Limits peaks by delaying the signal and lowering the gain before a peak leaves the delay. Each
 * frame passes through the input gain ramp, then enters both the delay line and the interpolator's
 * history; its peak goes into a sliding maximum, which sets the target the gain follows. prepare()
 * must come first, as it sizes the buffers and designs the taps, and the setters take effect from
 * the next processed run. All state carries over between runs, so splitting the audio into
 * different block lengths does not change the result while the settings stay the same.
 */
#include "plugins/dynamics/limiter/LimiterEngine.h"

#include "core/dsp/ClampOr.h"
#include "core/dsp/SampleGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double defaultSampleRate = 48000.0;
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;
constexpr double lookaheadSeconds = 0.005;

float decibelsToGain (float decibels) noexcept
{
    return std::pow (10.0f, decibels * 0.05f);
}

float releaseCoefficient (float milliseconds, double sampleRate) noexcept
{
    // After the given time the gain's distance from unity has shrunk to 1/e. 100 ms at 48 kHz is
    // 4800 samples, giving exp (-1/4800), about 0.99979. The time must be above zero; setRelease
    // keeps it at 5 ms or more.
    return static_cast<float> (std::exp (-1.0 / (static_cast<double> (milliseconds) * sampleRate * 0.001)));
}

// The fixed 30-term power series; no convergence test, so every build gets the same taps.
double besselI0 (double x) noexcept
{
    const double half = x * 0.5;
    double term = 1.0;
    double sum = term;
    for (int k = 1; k < 30; ++k)
    {
        // Each term comes from the one before, so no factorial or high power is formed that could
        // overflow.
        const double ratio = half / k;
        term *= ratio * ratio;
        sum += term;
    }
    return sum;
}

// Wraps by comparison instead of a modulo; the slot passed in must already be below size.
std::size_t nextSlot (std::size_t slot, std::size_t size) noexcept
{
    return slot + 1 == size ? 0 : slot + 1;
}

std::size_t previousSlot (std::size_t slot, std::size_t size) noexcept
{
    return slot == 0 ? size - 1 : slot - 1;
}
} // namespace

int LimiterEngine::lookaheadFor (double rate) noexcept
{
    // Rounded up, so the look-ahead is not shorter than 5 ms: 44100 Hz gives 220.5, hence 221
    // samples.
    return std::max (1, static_cast<int> (std::ceil (lookaheadSeconds * rate)));
}

void LimiterEngine::prepare (double hostSampleRate)
{
    // The finite check precedes the clamp because a NaN would pass through std::clamp unchanged.
    const double rate = std::isfinite (hostSampleRate) ? hostSampleRate : defaultSampleRate;
    sampleRate = std::clamp (rate, lowestSampleRate, highestSampleRate);
    lookahead = lookaheadFor (sampleRate);

    // L + 1 slots let the slot after the write slot hold the frame of L samples ago. The window
    // can hold L + 1 peaks and gets one slot more, so that head == tail means empty and not full.
    const auto delayLength = static_cast<std::size_t> (lookahead) + 1;
    delayLeft.assign (delayLength, 0.0f);
    delayRight.assign (delayLength, 0.0f);
    windowValues.assign (delayLength + 1, 0.0f);
    windowSamples.assign (delayLength + 1, 0);

    // Recomputed here because setRelease returns early on an unchanged time and would miss a new
    // sample rate.
    releaseCoef = releaseCoefficient (releaseMs, sampleRate);
    designTruePeakFilter();

    // Starts at the target, so a gain set before prepare() applies without a ramp.
    inputGain = inputGainTarget;
    rampSteps = 0;
    gain = 1.0f;
    windowHead = windowTail = 0;
    sampleCount = 0;
    history.fill (0.0f);
    historyPos = 0;

    delayWrite = 0;
    lastMaximum = 0.0f;
    // No real limit is 0, as the ceiling is at least -24 dB, so the first run computes its target
    // afresh.
    lastCeiling = 0.0f;
    lastTarget = 1.0f;
}

void LimiterEngine::designTruePeakFilter() noexcept
{
    constexpr int tapCount = truePeakPhases * truePeakTapsPerPhase;
    constexpr double pi = 3.14159265358979323846;
    // The midpoint of taps 0 .. 47, which lies between taps 23 and 24 and makes the filter
    // symmetric.
    constexpr double centre = 23.5;
    constexpr double beta = 7.0;
    const double windowNorm = besselI0 (beta);

    std::array<double, tapCount> prototype {};
    for (int i = 0; i < tapCount; ++i)
    {
        const double t = i - centre;
        const double u = t / truePeakPhases;
        const double sinc = std::fabs (u) < 1e-12 ? 1.0 : std::sin (pi * u) / (pi * u);
        const double r = t / centre;
        // At the outermost taps r is -1 or 1 and the root is 0; the max keeps rounding from
        // putting a negative number under it.
        const double window = besselI0 (beta * std::sqrt (std::max (1.0 - r * r, 0.0))) / windowNorm;
        prototype[static_cast<std::size_t> (i)] = sinc * window;
    }

    // Each phase is normalised on its own, so every one passes DC at unity.
    for (int p = 0; p < truePeakPhases; ++p)
    {
        // A phase owns every fourth tap: phase 1 sums taps 1, 5, 9 up to 45.
        double phaseSum = 0.0;
        for (int i = p; i < tapCount; i += truePeakPhases)
            phaseSum += prototype[static_cast<std::size_t> (i)];
        for (int i = p; i < tapCount; i += truePeakPhases)
            truePeakTaps[static_cast<std::size_t> (i)] = static_cast<float> (prototype[static_cast<std::size_t> (i)] / phaseSum);
    }

    // Repeats each group of four taps for the second channel: k = 1 stores taps 4, 5, 6, 7, 4, 5,
    // 6, 7, matching the layout of a history frame.
    for (std::size_t k = 0; k < historyLength; ++k)
        for (std::size_t j = 0; j < sumsPerFrame; ++j)
            wideTaps[sumsPerFrame * k + j] = truePeakTaps[truePeakPhases * k + j % truePeakPhases];
}

void LimiterEngine::setInputGain (float decibels) noexcept
{
    const float target = decibelsToGain (std::clamp (finiteOr (decibels, 0.0f), -24.0f, 24.0f));
    // The setter runs every block; without this return an unchanged value would restart the ramp
    // each time and stretch it out.
    if (target == inputGainTarget)
        return;

    // Every change ramps from where the gain is now, even mid-ramp.
    inputGainTarget = target;
    // One look-ahead long, which is 221 steps at 44.1 kHz.
    rampSteps = lookaheadFor (sampleRate);
    inputGainStep = (target - inputGain) / static_cast<float> (rampSteps);
}

void LimiterEngine::setCeiling (float decibels) noexcept
{
    ceiling = decibelsToGain (std::clamp (finiteOr (decibels, 0.0f), -24.0f, 0.0f));
}

void LimiterEngine::setRelease (float milliseconds) noexcept
{
    // A value that is not finite becomes 0 and is then raised to the shortest release, 5 ms.
    const float ms = std::clamp (finiteOr (milliseconds, 0.0f), 5.0f, 2000.0f);
    if (ms == releaseMs)
        return;

    releaseMs = ms;
    releaseCoef = releaseCoefficient (ms, sampleRate);
}

float LimiterEngine::interpolatedPeak (const float* wideTaps, const float* newestFrame) noexcept
{
    // The eight sums side by side, each still running from 0 over k = 0..11 in order.
    std::array<float, sumsPerFrame> sums {};
    // Tap group k weighs the frame k samples old, so newestFrame must point at twelve contiguous
    // frames, newest first.
    for (std::size_t k = 0; k < historyLength; ++k)
        for (std::size_t j = 0; j < sumsPerFrame; ++j)
            sums[j] += wideTaps[sumsPerFrame * k + j] * newestFrame[sumsPerFrame * k + j];

    float largest = 0.0f;
    for (const float y : sums)
        largest = std::max (largest, std::fabs (y));
    return largest;
}

float LimiterEngine::estimateTruePeak() const noexcept
{
    // Reads the history as the last run left it, so the points include the input gain but not the
    // limiting.
    return interpolatedPeak (wideTaps.data(), history.data() + sumsPerFrame * historyPos);
}

// The state lives in locals for the run, so the stores into the delay lines and the window cannot
// force the compiler to reload it from the object after every one.
template <bool truePeak, bool stereoOut>
void LimiterEngine::processFrames (float* left, float* right, int numFrames) noexcept
{
    float* const delayedLeft = delayLeft.data();
    float* const delayedRight = delayRight.data();
    float* const values = windowValues.data();
    std::uint64_t* const sampleNumbers = windowSamples.data();
    float* const recent = history.data();
    const float* const taps = wideTaps.data();
    const auto delayLength = delayLeft.size();
    const auto slots = windowValues.size();
    const auto span = static_cast<std::uint64_t> (lookahead);
    const float coefficient = releaseCoef;
    // The scaled limit is also what lastCeiling remembers, so switching the peak mode alone counts
    // as a ceiling change.
    const float limit = truePeak ? ceiling * truePeakCeilingScale : ceiling;

    float currentInputGain = inputGain;
    int stepsLeft = rampSteps;
    float currentGain = gain;
    std::size_t write = delayWrite, head = windowHead, tail = windowTail, newest = historyPos;
    std::uint64_t n = sampleCount;
    float maximum = lastMaximum, target = lastTarget;

    // The division runs only when the window maximum or the ceiling moves.
    const auto targetFor = [&] (float windowMaximum)
    {
        maximum = windowMaximum;
        target = windowMaximum > limit ? limit / windowMaximum : 1.0f;
    };
    // The loop refreshes the target only when the maximum moves; during a steady signal a new
    // ceiling would otherwise go unnoticed.
    if (limit != lastCeiling)
        targetFor (maximum);

    for (int i = 0; i < numFrames; ++i)
    {
        if (stepsLeft > 0)
        {
            currentInputGain += inputGainStep;
            // The last step lands exactly on the target, dropping the rounding error of the
            // repeated additions.
            if (--stepsLeft == 0)
                currentInputGain = inputGainTarget;
        }

        // Both sides are read before either output is written, because in mono the two pointers
        // are the same.
        const float a = guardSample (left[i]) * currentInputGain;
        const float b = guardSample (right[i]) * currentInputGain;

        // The slot after the write slot holds the frame of L samples ago (zeros until then); it is
        // read before this frame overwrites anything.
        const auto read = nextSlot (write, delayLength);
        const float outLeft = delayedLeft[read];
        const float outRight = delayedRight[read];
        delayedLeft[write] = a;
        delayedRight[write] = b;
        write = read;

        // Written in both modes, so switching to true peak finds a filled history.
        newest = previousSlot (newest, historyLength);
        float* const frame = recent + sumsPerFrame * newest;
        for (std::size_t j = 0; j < truePeakPhases; ++j)
        {
            frame[j] = frame[historyFrames + j] = a;
            frame[truePeakPhases + j] = frame[historyFrames + truePeakPhases + j] = b;
        }

        float peak = std::max (std::fabs (a), std::fabs (b));
        if (truePeak)
            peak = std::max (peak, interpolatedPeak (taps, frame));

        // Sliding maximum over samples n - L .. n; n is unsigned, so the age test adds L instead of
        // subtracting it.
        while (head != tail && sampleNumbers[head] + span < n)
            head = nextSlot (head, slots);

        // Equal peaks go too, so a plateau holds until L samples after its last sample.
        while (head != tail && values[previousSlot (tail, slots)] <= peak)
            tail = previousSlot (tail, slots);

        // Stored peaks fall strictly from head to tail, so the head is the maximum. Peaks 0.5,
        // 0.9, 0.4 leave 0.9 and 0.4: the 0.5 can no longer matter once a later, larger peak is
        // in.
        values[tail] = peak;
        sampleNumbers[tail] = n;
        tail = nextSlot (tail, slots);

        if (values[head] != maximum)
            targetFor (values[head]);

        // A lower target is taken at once; otherwise the distance to unity shrinks by the
        // coefficient, capped at the target. With gain 0.5 and coefficient 0.9 the next value is
        // 0.55, or 0.52 if that is the target. The window still includes the frame now leaving the
        // delay, so its own peak is covered by this gain.
        currentGain = currentGain > target ? target : std::min (1.0f + (currentGain - 1.0f) * coefficient, target);

        left[i] = outLeft * currentGain;
        if (stereoOut)
            right[i] = outRight * currentGain;
        ++n;
    }

    inputGain = currentInputGain;
    rampSteps = stepsLeft;
    gain = currentGain;
    delayWrite = write;
    windowHead = head;
    windowTail = tail;
    historyPos = newest;
    sampleCount = n;
    lastMaximum = maximum;
    lastCeiling = limit;
    lastTarget = target;
}

template <bool stereoOut>
void LimiterEngine::processFrames (float* left, float* right, int numFrames) noexcept
{
    // The mode is chosen once per run and becomes a template argument, which keeps the test out of
    // the sample loop.
    if (truePeakMode)
        processFrames<true, stereoOut> (left, right, numFrames);
    else
        processFrames<false, stereoOut> (left, right, numFrames);
}

void LimiterEngine::processSample (float& left, float& right) noexcept
{
    // Before prepare() there is no delay line to index, so the frame passes undelayed and
    // unlimited, with values that are not finite set to 0.
    if (delayLeft.empty())
    {
        left = finiteOr (left, 0.0f);
        right = finiteOr (right, 0.0f);
        return;
    }

    processFrames<true> (&left, &right, 1);
}

void LimiterEngine::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (channels == nullptr || numChannels < 1 || numChannels > 2 || channels[0] == nullptr || numSamples <= 0)
        return;

    float* const left = channels[0];
    float* const right = numChannels == 2 ? channels[1] : left;
    if (right == nullptr)
        return;

    if (delayLeft.empty())
    {
        for (int i = 0; i < numSamples; ++i)
            processSample (left[i], right[i]);
        return;
    }

    // Mono feeds its one channel to both sides and keeps only the left result.
    if (numChannels == 1)
        processFrames<false> (left, right, numSamples);
    else
        processFrames<true> (left, right, numSamples);
}

float LimiterEngine::getGainReductionDb() const noexcept
{
    // Avoids the logarithm of zero. Above this, a gain of 0.5 reads as about 6.02 dB, and the max
    // makes unity gain read 0 and not minus zero.
    if (gain <= 1e-20f)
        return 200.0f;
    return static_cast<float> (std::max (0.0, -20.0 * std::log10 (static_cast<double> (gain))));
}
