/*
 * Makes LoudnessMeter the build's engine, without extra members or flags set.
 */
#pragma once

#include "plugins/meter/LoudnessMeter.h"

using BuildEngine = LoudnessMeter;

struct BuildMembers
{
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = false;
