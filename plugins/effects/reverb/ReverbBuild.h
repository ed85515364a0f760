/*
 * Selects the reverb engine and its compile-time traits for this build.
 */
#pragma once

#include "plugins/effects/reverb/ReverbEngine.h"

using BuildEngine = ReverbEngine;

struct BuildMembers
{
};

inline constexpr bool buildReportsTail = true;
inline constexpr bool buildProcessesBypass = false;
