#pragma once

#include "core/BypassLatencyRing.h"
#include "plugins/dynamics/limiter/LimiterEngine.h"

using BuildEngine = LimiterEngine;

// The limiter reports its look-ahead as latency, so its bypassed signal is delayed by the same ring.
struct BuildMembers
{
    BypassLatencyRing bypassRing;
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = true;
