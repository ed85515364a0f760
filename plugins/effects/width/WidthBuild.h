/*
 * Makes WidthEngine the build's engine, with no extra members.
 */
#pragma once

#include "plugins/effects/width/WidthEngine.h"

using BuildEngine = WidthEngine;

struct BuildMembers
{
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = false;
