#pragma once

#include "core/dsp/FilterStage.h"
#include "core/dsp/GlidePair.h"
#include "plugins/effects/reverb/ReverbSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// An algorithmic reverb: the mono sum is pre-delayed, smeared by four allpass diffusers (Spring
// adds a chain of sixteen first-order allpasses) and fed into eight delay lines whose reads are
// slowly modulated (lines 0..3), damped by a one-pole low-pass and scaled for the decay time, and
// whose feedback is mixed by an eight-point Walsh-Hadamard matrix. Two sign patterns over the
// damped reads give the wet pair, which passes a low cut, a high cut and a mid/side width before
// the dry/wet mix.
class ReverbEngine
{
public:
    static constexpr std::size_t numLines = 8;
    static constexpr std::size_t numDiffusers = 4;
    static constexpr std::size_t numSpringStages = 16;

    // Adopts a rate and 1 or 2 channels, sizes every ring for that rate (this allocates), re-applies
    // the stored settings and starts from silence with every glide at its target.
    void prepare (double sampleRate, std::size_t channels);

    // Takes over a block's snapshot; an unchanged one costs one comparison. A change of type clears
    // the network and the diffusers, so the running tail stops.
    void setParameters (const ReverbSettings& newSettings) noexcept;

    // In place on the prepared number of channels, or on fewer when fewer are given; leaves the
    // audio untouched before prepare.
    void process (float* const* channels, std::size_t numChannelsGiven, std::size_t numSamples) noexcept;

    // Silences every ring and state and lands every glide on its target.
    void reset() noexcept;

    std::size_t preDelayRingSize() const noexcept { return preDelayLine.size(); }
    std::size_t diffuserRingSize() const noexcept { return diffuserLines[0].size(); }
    std::size_t networkRingSize() const noexcept { return networkSize; }

    // Stage 0 filters the left wet signal, stage 1 the right.
    const FilterStage& getLowCutStage (std::size_t index) const noexcept { return lowCutFilters[index]; }
    const FilterStage& getHighCutStage (std::size_t index) const noexcept { return highCutFilters[index]; }

    // Radians; the line modulation takes it rounded to float.
    double getModulationPhase() const noexcept { return lfoPhase; }

private:
    void clearNetwork() noexcept;
    void designFilters (float lowCutHz, float highCutHz) noexcept;
    template <std::size_t channelCount>
    void processFrames (float* const* channels, std::size_t numSamples) noexcept;
    float diffuse (float input) noexcept;
    void advanceGlides() noexcept;

    ReverbSettings settings;
    bool pushed = false;
    std::int32_t currentType = 1;
    double sampleRate = 48000.0;
    std::size_t numChannels = 2;

    std::vector<float> preDelayLine;
    std::array<std::vector<float>, numDiffusers> diffuserLines;
    // The eight network rings, one after another, all of networkSize samples.
    std::vector<float> networkLines;
    std::size_t networkSize = 0;

    std::array<float, numLines> lineLengths {};
    std::array<float, numLines> lineGains {};
    std::array<float, numLines> dampingStates {};
    std::array<std::size_t, numDiffusers> diffuserDelays {};
    std::array<std::size_t, numDiffusers> diffuserPositions {};
    std::array<float, numSpringStages> springStates {};
    std::size_t preDelayPosition = 0;
    std::size_t networkPosition = 0;

    float diffusion = 0.6f;
    float outputScale = 1.0f;
    float dampingCoef = 0.0f;
    float glide = 0.0f;
    // Double, so the modulation keeps moving at every rate.
    double lfoPhase = 0.0;
    double lfoIncrement = 0.0;

    GlidePair mixAmount { 0.0f, 0.0f };
    GlidePair widthAmount { 1.0f, 1.0f };
    GlidePair preDelaySamples { 0.0f, 0.0f };

    std::array<FilterStage, 2> lowCutFilters {};
    std::array<FilterStage, 2> highCutFilters {};
    bool filtersGliding = false;
};
