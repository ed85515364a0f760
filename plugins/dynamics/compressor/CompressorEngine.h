#pragma once

#include "plugins/dynamics/DetectorHighPass.h"
#include "plugins/dynamics/OnePoleSmoother.h"
#include "plugins/dynamics/compressor/CompressorSettings.h"

#include <array>

// Feed-forward downward compressor on one or two channels: instantaneous detector (optionally
// high-passed, optionally from an external key), linked stereo levels, soft knee, reduction
// smoothed with attack and release, then makeup and a parallel mix.
class CompressorEngine
{
public:
    void prepare (double hostSampleRate) noexcept;
    void setParameters (const CompressorSettings& newSettings) noexcept;

    // In place. keyChannels: two pointers, or null for detection from the input; a null key
    // pointer makes that channel detect from its own input. reductionOut, when given, receives the
    // largest smoothed reduction (dB) of each sample.
    void process (float* const* channels, int numChannels, int numSamples,
                  const float* const* keyChannels, float* reductionOut) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    const CompressorSettings& getSettings() const noexcept { return settings; }
    float getCurrentReductionDb() const noexcept { return currentReductionDb; }

private:
    double sampleRate = 44100.0;
    CompressorSettings settings;
    OnePoleSmoother smoothedThreshold, smoothedRatio, smoothedKnee, smoothedMakeup, smoothedMix, smoothedLink;
    std::array<DetectorHighPass, 2> detectorStates {};
    std::array<float, 2> reductionDb {};
    float currentReductionDb = 0.0f;
};
