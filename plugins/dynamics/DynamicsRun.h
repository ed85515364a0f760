#pragma once

#include "core/dsp/CachedCall.h"
#include "core/dsp/SampleGuard.h"
#include "plugins/dynamics/OnePoleSmoother.h"
#include "plugins/dynamics/StereoLink.h"

#include <algorithm>
#include <array>
#include <cstddef>

// The staged form the dynamics engines process a block in: short runs of samples, in which the
// cheap recursions stay serial while the logarithms and powers, which do not depend on each other,
// are issued back to back so that they overlap in the pipeline.
namespace dynamics
{
constexpr std::size_t runLength = 64;
using Run = std::array<float, runLength>;
using StereoRun = std::array<Run, 2>;

// One or two channels, none of them null.
inline bool hasUsableChannels (float* const* channels, int numChannels) noexcept
{
    if (channels == nullptr || numChannels < 1 || numChannels > 2)
        return false;
    return channels[0] != nullptr && (numChannels == 1 || channels[1] != nullptr);
}

// The key each used channel reads; null where it detects from its own input.
inline std::array<const float*, 2> keyChannelsFor (const float* const* keyChannels, std::size_t numUsed) noexcept
{
    std::array<const float*, 2> keys {};
    for (std::size_t c = 0; c < numUsed; ++c)
        keys[c] = keyChannels != nullptr ? keyChannels[c] : nullptr;
    return keys;
}

// Each smoother's values over a run, stepped in the given order per sample; read instead of
// stepped while none of them moves.
template <std::size_t numSmoothers>
void glideRun (const std::array<OnePoleSmoother*, numSmoothers>& smoothers, std::array<Run, numSmoothers>& values,
               std::size_t length) noexcept
{
    const bool stationary = std::all_of (smoothers.begin(), smoothers.end(),
                                         [] (const OnePoleSmoother* s) { return s->isStationary(); });
    if (stationary)
    {
        for (std::size_t s = 0; s < numSmoothers; ++s)
            std::fill_n (values[s].begin(), length, smoothers[s]->current);
        return;
    }

    for (std::size_t i = 0; i < length; ++i)
        for (std::size_t s = 0; s < numSmoothers; ++s)
            values[s][i] = smoothers[s]->advance();
}

// Guarded copies of a run's input and of each channel's detector input: its key where it has one,
// else its own input. The input is read in full before any output is written, so a key may share
// its buffer.
inline void guardInputRun (float* const* channels, const std::array<const float*, 2>& keys, std::size_t numUsed,
                           std::size_t runStart, std::size_t length, StereoRun& dry, StereoRun& detector) noexcept
{
    for (std::size_t c = 0; c < numUsed; ++c)
    {
        const float* const source = keys[c] != nullptr ? keys[c] : channels[c];
        for (std::size_t i = 0; i < length; ++i)
        {
            dry[c][i] = guardSample (channels[c][runStart + i]);
            detector[c][i] = guardSample (source[runStart + i]);
        }
    }
}

// One sample's detector levels, linked and floored for the logarithm.
inline void storeLinkedLevels (const std::array<float, 2>& levels, int numChannels, float link, std::size_t i,
                               StereoRun& linked) noexcept
{
    const auto linkedLevels = linkStereoLevels (levels, numChannels, link);
    for (std::size_t c = 0; c < static_cast<std::size_t> (numChannels); ++c)
        linked[c][i] = std::max (linkedLevels[c], 1e-12f);
}

// A function over a run of one or two channels; an argument equal to the one just used (the
// previous sample's, or the other channel's) reuses its result.
template <float (*function) (float) noexcept>
struct StereoCachedCall
{
    void operator() (const StereoRun& arguments, StereoRun& results, std::size_t length, std::size_t numUsed) noexcept
    {
        for (std::size_t i = 0; i < length; ++i)
        {
            results[0][i] = first (arguments[0][i]);
            if (numUsed == 2)
                results[1][i] = arguments[1][i] == arguments[0][i] ? results[0][i] : second (arguments[1][i]);
        }
    }

    CachedCall<function> first, second;
};
} // namespace dynamics
