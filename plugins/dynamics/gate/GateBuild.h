#pragma once

#include "plugins/dynamics/gate/GateEngine.h"

using BuildEngine = GateEngine;

// The gate's processor carries nothing beyond the shared members.
struct BuildMembers
{
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = false;
