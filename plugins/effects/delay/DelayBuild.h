/*
 * Plugs DelayEngine into the shared processor, with a reported tail.
 */
#pragma once

#include "plugins/effects/delay/DelayEngine.h"

using BuildEngine = DelayEngine;

struct BuildMembers
{
};

inline constexpr bool buildReportsTail = true;
inline constexpr bool buildProcessesBypass = false;
