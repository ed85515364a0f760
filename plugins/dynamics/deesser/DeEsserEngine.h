#pragma once

#include "core/dsp/FilterStage.h"
#include "plugins/dynamics/deesser/DeEsserSettings.h"

#include <cstddef>
#include <cstdint>

// A one-band downward dynamic EQ for sibilance. A detector (band-pass for the bell, high-pass for the
// shelf) picks the band out of the input; every 16 samples its peak envelope, in dBFS or against the
// whole signal's, sets the cut of a bell or high shelf through which the audio runs.
class DeEsserEngine
{
public:
    // Adopts a rate (bounded to the supported span) and 1 or 2 channels, clears every history and
    // re-applies the stored settings with both filters already on their designs.
    void prepare (double hostSampleRate, std::size_t numChannels) noexcept;

    // Takes over a block's snapshot; an unchanged one changes nothing.
    void setParameters (const DeEsserSettings& newSettings) noexcept;

    // In place, on the fewer of the prepared and the given channels; nothing when a pointer it
    // would use is null.
    void process (float* const* channelData, std::size_t numChannels, std::size_t numSamples) noexcept;

    // The cut of the last update, 0 .. 24 dB.
    float getReductionDb() const noexcept { return reductionDb; }

    const FilterStage& getDetector() const noexcept { return detector; }
    const FilterStage& getDynamicFilter() const noexcept { return dynamicFilter; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    template <std::size_t channelCount>
    void processChannels (float* const* channelData, std::size_t numSamples) noexcept;
    void updateReduction (float bandLevel, float fullLevel, FilterStage& dynamic) noexcept;
    BiquadCoefficients dynamicDesign (float gainDb) const noexcept;

    DeEsserSettings settings;
    bool pushed = false;
    bool forceRedesign = true;
    FilterStage detector;
    FilterStage dynamicFilter;
    double sampleRate = 48000.0;
    std::size_t channels = 2;
    std::uint32_t updateCounter = 0;
    float frequencyHz = 6500.0f;
    float q = 1.0f;
    float thresholdDb = -24.0f;
    float ratio = 4.0f;
    float rangeDb = 0.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float bandEnvelope = 0.0f;
    float fullEnvelope = 0.0f;
    float reductionDb = 0.0f;
    float lastDesignedReductionDb = 0.0f;

    // A stage on its target would not change under further steps, so its steps are skipped.
    bool detectorGliding = false;
    bool dynamicFilterGliding = false;
};
