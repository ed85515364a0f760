/*
 * Selects the de-esser engine for the shared processor, without extra members.
 */
#pragma once

#include "plugins/dynamics/deesser/DeEsserEngine.h"

using BuildEngine = DeEsserEngine;

struct BuildMembers
{
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = false;
