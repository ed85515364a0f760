#pragma once

#include "core/dsp/FilterStage.h"
#include "core/dsp/GlidePair.h"
#include "plugins/effects/delay/DelaySettings.h"

#include <array>
#include <cstddef>
#include <vector>

// Two delay lines, left and right, each read with four-point Catmull-Rom interpolation before the
// frame's write. What is fed back passes a low cut, a high cut and an optional drive, then the
// feedback gain; the output carries the raw reads, so the first repeat is the input itself. In
// ping-pong the input enters the left line only and every repeat crosses sides. A slow wobble
// lengthens one read while it shortens the other.
class DelayEngine
{
public:
    // Sizes both lines for the rate (bounded to 1 kHz .. 768 kHz), takes 1 or 2 channels, and starts
    // from silent lines with every glide at the target of the stored settings. Allocates.
    void prepare (double sampleRate, std::size_t numChannels);

    // Takes over a block's snapshot; recomputes targets only when something changed.
    void setParameters (const DelaySettings& newSettings) noexcept;

    // Works in place on the prepared number of channels, or on fewer when the block has fewer.
    void process (float* const* channels, std::size_t numChannels, std::size_t numSamples) noexcept;

    std::size_t getLineLength() const noexcept { return lineLength; }

private:
    // What moves from frame to frame. A block runs on a local copy, which its stores to the audio
    // cannot alias, so the compiler keeps it in registers.
    struct RunningState
    {
        std::size_t writeIndex = 0;
        float lfoPhase = 0.0f;
        GlidePair leftDelay { 1.0f, 1.0f };
        GlidePair rightDelay { 1.0f, 1.0f };
        GlidePair feedbackGain { 0.0f, 0.0f };
        GlidePair mixAmount { 0.0f, 0.0f };
        FilterStage lowCutFilter;
        FilterStage highCutFilter;
        // A filter that sits on its target would not change under further glide steps, so they are skipped.
        bool lowCutGliding = false;
        bool highCutGliding = false;
    };

    void designTargets() noexcept;

    DelaySettings settings;
    bool pushed = false;
    bool pingPongActive = false;
    double sampleRate = 48000.0;
    std::size_t channels = 2;
    std::size_t lineLength = 0;
    std::array<std::vector<float>, 2> lines;
    float timeGlide = 0.0f;
    float gainGlide = 0.0f;
    float driveAmount = 0.0f;
    float wobbleDepth = 0.0f;
    RunningState running;
};
