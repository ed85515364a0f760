#pragma once

#include "core/dsp/FilterStage.h"
#include "core/dsp/GlidePair.h"
#include "plugins/effects/width/WidthSettings.h"

#include <array>
#include <cstddef>
#include <vector>

// Widens or narrows a stereo signal. A doubler adds two slowly pitch-modulated, delayed copies of
// the high-passed mono sum, one to each side, so even a mono source leaves with two different
// sides; then the side signal is scaled from 0 (mono) to 2 (twice as wide), optionally high-passed
// so the low end stays mono, and an output gain follows.
class WidthEngine
{
public:
    // Each voice enters at this share of the doubler setting.
    static constexpr float voiceGain = 0.7071f;

    // Adopts a rate (bounded to 1 .. 768 kHz) and 1 or 2 channels, sizes the doubler lines for the
    // longest read at that rate (allocates) and starts from silence with every glide at the target
    // of the stored settings.
    void prepare (double sampleRate, std::size_t numChannels);

    // Takes over a block's snapshot; recomputes the targets only when something changed.
    void setParameters (const WidthSettings& newSettings) noexcept;

    // In place on the prepared channels, or on the first only when the block has one. Does nothing
    // before the first prepare.
    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples) noexcept;

    std::size_t getLineLength() const noexcept { return lineLength; }
    // Where the voices are heading, in samples: their centre delay and their modulation depth.
    float getDoublerDelayTarget() const noexcept { return running.doublerDelay.target; }
    float getDetuneDepthTarget() const noexcept { return running.detuneDepth.target; }
    bool isSideFilterActive() const noexcept { return sideFilterActive; }

private:
    // What moves from frame to frame. A block runs on a local copy, which its stores to the audio
    // cannot alias, so the compiler keeps it in registers.
    struct RunningState
    {
        std::size_t writeIndex = 0;
        float leftPhase = 0.0f;
        float rightPhase = 0.0f;
        GlidePair widthAmount { 1.0f, 1.0f };
        GlidePair doublerGain { 0.0f, 0.0f };
        GlidePair outputGain { 1.0f, 1.0f };
        GlidePair doublerDelay { 0.0f, 0.0f };
        GlidePair detuneDepth { 0.0f, 0.0f };
        FilterStage sideFilter;
        FilterStage preFilter;
        // A filter on its target would not change under further glide steps, so they are skipped.
        bool sideFilterGliding = false;
        bool preFilterGliding = false;
    };

    template <bool stereo>
    void processFrames (float* const* channels, std::size_t numSamples) noexcept;

    WidthSettings settings;
    bool pushed = false;
    bool sideFilterActive = false;
    double sampleRate = 48000.0;
    std::size_t channels = 2;
    std::size_t lineLength = 0;
    std::array<std::vector<float>, 2> lines;
    float glide = 0.0f;
    RunningState running;
};
