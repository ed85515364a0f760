#pragma once

#include "core/PluginKind.h"

// Only code compiled per module includes this: the kind comes from the build.
inline constexpr PluginKind buildKind = static_cast<PluginKind> (CORVANE_PLUGIN_KIND);

static_assert (isKnownKind (buildKind), "CORVANE_PLUGIN_KIND must name one of the ten modules");

inline constexpr const PluginKindInfo& buildInfo = kindInfo (buildKind);
