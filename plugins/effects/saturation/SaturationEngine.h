#pragma once

#include "core/dsp/FilterStage.h"
#include "core/dsp/GlidePair.h"
#include "plugins/effects/saturation/SaturationCurve.h"
#include "plugins/effects/saturation/SaturationSettings.h"

#include <array>
#include <cstddef>

// The saturation's signal path at the oversampled rate: drive into one of three curves, a DC
// blocker, the tape low-pass (Tape only), a 4 kHz tone shelf, then the output gain and a dry/wet mix.
// The output gain always divides the drive back out; auto gain adds the curve's level loss on a
// -12 dBFS sine. Gains glide over 20 ms, filter coefficients over 10 ms.
class SaturationEngine
{
public:
    // The rate the curve runs at, as a multiple of the host's.
    static constexpr double oversampling = 4.0;

    // Adopts the oversampled rate (at least 1000 Hz) and 1 or 2 channels, re-applies the stored
    // settings and starts from clean histories with every glide at its target.
    void prepare (double oversampledRate, std::size_t numChannels) noexcept;

    // Takes over a block's snapshot; recomputes the targets only when something changed.
    void setParameters (const SaturationSettings& newSettings) noexcept;

    // In place on the prepared number of channels; a null second pointer leaves one.
    void process (float* const* channelData, std::size_t numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    const FilterStage& getToneFilter() const noexcept { return toneFilter; }
    const FilterStage& getTapeFilter() const noexcept { return tapeFilter; }

private:
    static constexpr std::size_t chunkFrames = 256;

    template <std::size_t numChannels>
    void processChunk (float* const* channelData, std::size_t offset, std::size_t count) noexcept;
    void shapeChannel (float* samples, float* shapedOut, std::size_t count) noexcept;
    template <std::size_t numChannels>
    void filterChunk (std::size_t count) noexcept;
    template <std::size_t numChannels, bool tapeIsIdentity>
    void filterSteady (std::size_t from, std::size_t count) noexcept;
    float blockDc (float shapedSample, std::size_t channel) noexcept;

    SaturationSettings settings;
    bool pushed = false;
    SaturationMode currentMode = SaturationMode::tube;
    double sampleRate = 48000.0;
    std::size_t channels = 2;
    float glide = 0.0f;
    float dcPole = 0.0f;
    GlidePair driveGain { 1.0f, 1.0f };
    GlidePair outputGain { 1.0f, 1.0f };
    GlidePair mixAmount { 1.0f, 1.0f };
    std::array<float, 2> dcInput {};
    std::array<float, 2> dcOutput {};
    FilterStage toneFilter;
    FilterStage tapeFilter;

    // A landed stage would not change under further steps, so those steps are skipped.
    bool toneGliding = false;
    bool tapeGliding = false;

    // One chunk's per-frame gains and the shaped, then filtered, wet signal.
    std::array<float, chunkFrames> driveRamp {}, outputRamp {}, mixRamp {};
    std::array<std::array<float, chunkFrames>, 2> wet {};
};
