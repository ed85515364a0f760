#pragma once

// The build of a module whose engine is not wired in yet: it leaves its audio as it arrives.
struct NoEngine
{
};

using BuildEngine = NoEngine;

struct BuildMembers
{
};

inline constexpr bool buildReportsTail = false;
inline constexpr bool buildProcessesBypass = false;
