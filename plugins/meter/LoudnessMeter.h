#pragma once

#include "plugins/meter/KWeightingStage.h"
#include "plugins/meter/LoudnessHistogram.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the meter shows; -200 stands for no value in every field.
struct LoudnessReadout
{
    static constexpr float noValue = -200.0f;

    float momentary = noValue;  // LUFS, last 0.4 s
    float shortTerm = noValue;  // LUFS, last 3 s
    float integrated = noValue; // LUFS, gated, since the last reset
    float samplePeak = noValue; // dBFS, since the last reset
};

// Loudness of a one- or two-channel signal after ITU-R BS.1770: K-weighting, sliding momentary and
// short-term windows, gated integrated loudness, and the sample peak. It only reads the audio, and
// measures nothing until it has been prepared.
class LoudnessMeter
{
public:
    // Designs the filters and sizes the windows for the rate (unusable rates fall back to 48 kHz,
    // the rest is held to 8..384 kHz), then starts a new measurement. Allocates.
    void prepare (double newSampleRate);

    // One frame; a mono signal passes 0 as the right sample.
    void process (float left, float right) noexcept;

    // A run of frames, with the same result as frame by frame; a null right channel is mono.
    void process (const float* left, const float* right, std::size_t numFrames) noexcept;

    LoudnessReadout getReadout() const noexcept;

    void reset() noexcept;

    // The rate the filters and windows were designed for.
    double getSampleRate() const noexcept { return sampleRate; }

private:
    std::size_t leavingMomentaryIndex() const noexcept;
    std::size_t leavingShortTermIndex() const noexcept;
    std::size_t framesUntilNextEvent() const noexcept;
    void finishRun (std::size_t numFrames) noexcept;

    template <bool hasRight, bool momentaryFull, bool shortTermFull>
    void processRun (const float* left, const float* right, std::size_t numFrames) noexcept;

    double sampleRate = 48000.0;
    double momentarySum = 0.0;
    double shortTermSum = 0.0;
    std::size_t momentaryLength = 0;
    std::size_t shortTermLength = 0;
    std::size_t hopLength = 0;
    std::size_t writeIndex = 0;
    std::uint64_t samplesSeen = 0;
    std::size_t hopCounter = 0;
    float samplePeak = 0.0f;
    std::vector<double> energyRing;

    // Shelf left, shelf right, high-pass left, high-pass right.
    std::array<KWeightingStage, 4> kWeighting {};

    LoudnessHistogram histogram;

    // Sums started afresh each window length. They replace the running sums once per window, so the
    // rounding that a huge sample leaves in a running sum is gone one window after the sample is.
    double momentaryFreshSum = 0.0;
    double shortTermFreshSum = 0.0;
    std::size_t momentaryFreshCount = 0;
    std::size_t shortTermFreshCount = 0;
};
