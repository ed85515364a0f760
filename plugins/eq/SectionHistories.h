#pragma once

#include "core/dsp/FilterStage.h"

#include <array>
#include <cmath>
#include <cstddef>

// The histories of a group of FilterStages while a block runs, each value of every channel side by
// side so that the channels compute as lanes of one operation, and held apart from the audio
// buffers so the compiler need not reload them after every store. Loaded from the stages at the
// start of a block and stored back at its end.
template <std::size_t numSections, std::size_t numLanes>
struct SectionHistories
{
    using Values = std::array<std::array<float, numLanes>, numSections>;
    Values x1 {}, x2 {}, y1 {}, y2 {};

    void load (const FilterStage* stages) noexcept
    {
        for (std::size_t s = 0; s < numSections; ++s)
            loadSection (s, stages[s]);
    }

    // A history that turned non-finite during the block goes back to silence.
    void store (FilterStage* stages) noexcept
    {
        for (std::size_t s = 0; s < numSections; ++s)
            storeSection (s, stages[s]);
    }

    void loadSection (std::size_t s, const FilterStage& stage) noexcept
    {
        for (std::size_t k = 0; k < numLanes; ++k)
        {
            x1[s][k] = stage.state[k * 4];
            x2[s][k] = stage.state[k * 4 + 1];
            y1[s][k] = stage.state[k * 4 + 2];
            y2[s][k] = stage.state[k * 4 + 3];
        }
    }

    void storeSection (std::size_t s, FilterStage& stage) noexcept
    {
        for (std::size_t k = 0; k < numLanes; ++k)
        {
            FilterStage::restartIfNonFinite (x1[s][k], x2[s][k], y1[s][k], y2[s][k]);
            stage.state[k * 4] = x1[s][k];
            stage.state[k * 4 + 1] = x2[s][k];
            stage.state[k * 4 + 2] = y1[s][k];
            stage.state[k * 4 + 3] = y2[s][k];
        }
    }

    // FilterStage's plain form on the first lanes of section s, in place, for sections that are not
    // landed identities.
    template <std::size_t lanes>
    void run (std::size_t s, const std::array<float, 5>& c, std::array<float, lanes>& x) noexcept
    {
        static_assert (lanes <= numLanes, "more lanes than histories");

        for (std::size_t k = 0; k < lanes; ++k)
            x[k] = FilterStage::filterPlain (c, x[k], x1[s][k], x2[s][k], y1[s][k], y2[s][k]);
    }

    // FilterStage's whole rule, identities included.
    template <std::size_t lanes>
    void run (std::size_t s, const std::array<float, 5>& c, bool identity, std::array<float, lanes>& x) noexcept
    {
        static_assert (lanes <= numLanes, "more lanes than histories");

        for (std::size_t k = 0; k < lanes; ++k)
            x[k] = FilterStage::filter (c, identity, x[k], x1[s][k], x2[s][k], y1[s][k], y2[s][k]);
    }
};
