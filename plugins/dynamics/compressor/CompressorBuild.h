#pragma once

#include "plugins/dynamics/compressor/CompressorEngine.h"
#include "plugins/dynamics/compressor/HistoryRing.h"

using BuildEngine = CompressorEngine;

// The compressor's processor also carries the signal history its editor reads.
struct BuildMembers
{
    HistoryRing historyRing;
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = false;
