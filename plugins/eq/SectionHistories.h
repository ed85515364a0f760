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
            for (std::size_t k = 0; k < numLanes; ++k)
            {
                x1[s][k] = stages[s].state[k * 4];
                x2[s][k] = stages[s].state[k * 4 + 1];
                y1[s][k] = stages[s].state[k * 4 + 2];
                y2[s][k] = stages[s].state[k * 4 + 3];
            }
    }

    void store (FilterStage* stages) const noexcept
    {
        for (std::size_t s = 0; s < numSections; ++s)
            for (std::size_t k = 0; k < numLanes; ++k)
            {
                stages[s].state[k * 4] = x1[s][k];
                stages[s].state[k * 4 + 1] = x2[s][k];
                stages[s].state[k * 4 + 2] = y1[s][k];
                stages[s].state[k * 4 + 3] = y2[s][k];
            }
    }

    // FilterStage::processSample's arithmetic on the first lanes of section s, in place.
    template <std::size_t lanes>
    void run (std::size_t s, const std::array<float, 5>& c, std::array<float, lanes>& x) noexcept
    {
        static_assert (lanes <= numLanes, "more lanes than histories");

        for (std::size_t k = 0; k < lanes; ++k)
        {
            float y = ((c[1] * x1[s][k] + c[0] * x[k]) + c[2] * x2[s][k]) - c[3] * y1[s][k] - c[4] * y2[s][k];
            if (std::fabs (y) < 1e-20f)
                y = 0.0f;

            x2[s][k] = x1[s][k];
            x1[s][k] = x[k];
            y2[s][k] = y1[s][k];
            y1[s][k] = y;
            x[k] = y;
        }
    }
};
