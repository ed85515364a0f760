#pragma once

#include "core/dsp/FilterStage.h"
#include "plugins/eq/EQSettings.h"
#include "plugins/eq/SectionHistories.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The EQ's signal path: high-pass, low shelf, three bells, high shelf and low-pass in series, then
// a smoothed output gain. Every coefficient glides toward its design per sample. Each bell can act
// as a downward dynamic band keyed from the dry input or a sidechain, and the output can crossfade
// to one of five solo filters that audition the region around a section.
class EQEngine
{
public:
    static constexpr std::size_t numBells = 3;
    static constexpr std::size_t numSoloFilters = 5;

    // Adopts a rate (bounded to 1..768 kHz) and 1 or 2 channels, re-applies the stored settings and starts
    // from clean histories with every coefficient already at its target.
    void prepare (double sampleRate, std::size_t channels) noexcept;

    // Takes over a block's snapshot; redesigns the targets only when something changed.
    void setParameters (const EQSettings& newSettings) noexcept;

    // Once per block, between setParameters and process. Requests are 0 (full EQ), 1 low range,
    // 2..4 bell 1..3, 5 high range, clamped to that span. Offline rendering stops solo at once.
    void requestSolo (int requestedIndex, bool renderingOffline) noexcept;

    // Filters in place as many channels as both the block and the prepare step have (at most two).
    // sidechain is null or two channel pointers (the second may repeat the first) that key the
    // dynamic bands instead of the dry input.
    void process (float* const* channels, std::size_t blockChannels, std::size_t numSamples,
                  const float* const* sidechain) noexcept;

    // Clears the histories and the dynamic and solo state; the solo target is kept.
    void reset() noexcept;

    // Current reduction of each bell in dB (0 while its band is inactive).
    const std::array<float, numBells>& getReductionsDb() const noexcept { return reductionsDb; }

    // 0 high-pass, 1 low shelf, 2..4 bell 1..3, 5 high shelf, 6 low-pass.
    const FilterStage& getStage (std::size_t index) const noexcept { return stages[index]; }

    // Weight 0 is the full EQ, weight 1 + j solo filter j.
    const std::array<float, numSoloFilters + 1>& getSoloWeights() const noexcept { return soloWeights; }
    bool isSoloActive() const noexcept { return soloActive; }

private:
    static constexpr std::size_t numStages = 7;
    static constexpr std::size_t firstBellStage = 2;

    void updateBandActivity (const EQSettings& incoming) noexcept;
    void designBell (std::size_t bell) noexcept;
    void designTargets() noexcept;
    void markAllGliding() noexcept;

    bool isSteady() const noexcept;
    template <std::size_t channelCount>
    void processBlock (float* const* channels, std::size_t numSamples, const float* const* sidechain) noexcept;
    template <std::size_t channelCount>
    std::size_t processChanging (float* const* channels, std::size_t numSamples, const float* const* sidechain) noexcept;
    template <std::size_t channelCount>
    void processSteady (float* const* channels, std::size_t start, std::size_t count) noexcept;
    template <std::size_t keyChannels>
    void detectBand (std::size_t band, const std::array<float, keyChannels>& key,
                     SectionHistories<numBells, 2>& detectorHistories) noexcept;
    void updateReduction (std::size_t band) noexcept;
    void glideSolo() noexcept;

    EQSettings settings;
    bool hasSettings = false;
    std::array<FilterStage, numStages> stages {};
    std::array<FilterStage, numSoloFilters> soloFilters {};
    std::array<FilterStage, numBells> detectors {};
    std::array<float, numBells> envelopes {};
    std::array<float, numBells> reductionsDb {};
    std::array<float, numBells> attackCoefs {};
    std::array<float, numBells> releaseCoefs {};
    std::int32_t updateCounter = 0;
    std::array<float, numSoloFilters + 1> soloWeights { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::int32_t soloIndex = 0;
    bool soloActive = false;
    double sampleRate = 48000.0;
    std::size_t numChannels = 2;
    float outputGain = 1.0f;
    float targetOutputGain = 1.0f;
    float outputGlide = 0.002f;
    float soloGlide = 0.004f;

    // What still glides. A filter that has landed on its target, or a gain whose step has stopped
    // moving it, would not change under further steps, so those steps are skipped.
    std::uint32_t glidingStages = 0;
    std::uint32_t glidingDetectors = 0;
    std::uint32_t glidingSoloFilters = 0;
    bool glidingSoloWeights = false;
    bool glidingOutputGain = false;
    std::uint32_t activeBands = 0;
};
