#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Look-ahead peak limiter on a stereo (or doubled mono) signal: raises the input by a ramped gain,
// delays it by 5 ms and scales each delayed frame so that no peak in the look-ahead window exceeds
// the ceiling. Instant attack, exponential release; in true-peak mode the peak includes the 4x
// interpolated inter-sample peaks and the ceiling sits 0.3 dB lower.
class LimiterEngine
{
public:
    static constexpr int truePeakTapsPerPhase = 12;
    static constexpr int truePeakPhases = 4;
    static constexpr float truePeakCeilingScale = 0.9660509f; // -0.3 dB

    LimiterEngine() = default;

    // Sizes the delay lines and the window (allocates), designs the interpolator and resets the state.
    void prepare (double hostSampleRate);

    // Once per block, before any sample.
    void setInputGain (float decibels) noexcept;
    void setCeiling (float decibels) noexcept;
    void setRelease (float milliseconds) noexcept;
    void setTruePeakMode (bool enabled) noexcept { truePeakMode = enabled; }

    // One stereo frame, read and replaced.
    void processSample (float& left, float& right) noexcept;

    // Frames in place, the same values processSample gives frame by frame. One channel is fed to
    // both sides and only it is written; anything but one or two channels is left alone.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // The largest magnitude among the four interpolated points of each channel over the recent input.
    float estimateTruePeak() const noexcept;

    int getLatencySamples() const noexcept { return lookahead; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getGain() const noexcept { return gain; }
    float getInputGain() const noexcept { return inputGain; }
    const std::array<float, truePeakPhases * truePeakTapsPerPhase>& getTruePeakTaps() const noexcept { return truePeakTaps; }

    // The current limiting in dB, 0 when none, 200 once the gain has collapsed.
    float getGainReductionDb() const noexcept;

    // A look-ahead of 5 ms in whole samples, never below one.
    static int lookaheadFor (double sampleRate) noexcept;

private:
    static constexpr std::size_t historyLength = truePeakTapsPerPhase;
    // Four phases of two channels: each history frame holds the left sample four times, then the
    // right four times, so the eight sums run side by side against a widened copy of the taps.
    static constexpr std::size_t sumsPerFrame = 2 * truePeakPhases;
    static constexpr std::size_t historyFrames = sumsPerFrame * historyLength;

    void designTruePeakFilter() noexcept;
    static float interpolatedPeak (const float* wideTaps, const float* newestFrame) noexcept;

    // One channel in place of two reads the left pointer twice and writes only the left result.
    template <bool stereoOut>
    void processFrames (float* left, float* right, int numFrames) noexcept;
    template <bool truePeak, bool stereoOut>
    void processFrames (float* left, float* right, int numFrames) noexcept;

    bool truePeakMode = false;
    std::array<float, truePeakPhases * truePeakTapsPerPhase> truePeakTaps {};
    std::array<float, historyFrames> wideTaps {};
    // The last twelve frames, newest first from frame historyPos, stored twice over so the twelve
    // are always contiguous.
    std::array<float, 2 * historyFrames> history {};
    std::size_t historyPos = 0;
    double sampleRate = 48000.0;
    int lookahead = 0;
    int rampSteps = 0;
    float inputGain = 1.0f;
    float inputGainTarget = 1.0f;
    float inputGainStep = 0.0f;
    float ceiling = 1.0f;
    float releaseMs = 100.0f;
    float releaseCoef = 0.0f;
    float gain = 1.0f;
    std::vector<float> delayLeft, delayRight;
    std::vector<float> windowValues;
    std::vector<std::uint64_t> windowSamples;
    std::size_t windowHead = 0;
    std::size_t windowTail = 0;
    std::uint64_t sampleCount = 0;

    // The delay's write slot, standing in for the sample count's modulo, and the last target with
    // the maximum and ceiling it came from.
    std::size_t delayWrite = 0;
    float lastMaximum = 0.0f;
    float lastCeiling = 0.0f;
    float lastTarget = 1.0f;
};
