#pragma once

#include "plugins/eq/EQEngine.h"
#include "plugins/eq/SpectrumTap.h"

#include <array>
#include <atomic>
#include <cstdint>

using BuildEngine = EQEngine;

// What the EQ's processor publishes beyond the shared members: the spectrum rings, the editor's
// band-solo request and the three dynamic reductions in dB.
struct BuildMembers
{
    SpectrumTap spectrumTap;
    std::atomic<std::int32_t> soloIndex { 0 };
    std::array<std::atomic<float>, 3> dynamicReductions { 0.0f, 0.0f, 0.0f };
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = false;
