#pragma once

#include "core/BuildKind.h"
#include "plugins/dynamics/compressor/CompressorEngine.h"
#include "plugins/eq/EQEngine.h"
#include "plugins/meter/LoudnessMeter.h"

// Modules whose engine is not wired in yet carry none and pass their audio through.
struct NoEngine
{
};

template <PluginKind kind>
struct EngineFor
{
    using Type = NoEngine;
};

template <>
struct EngineFor<PluginKind::eq>
{
    using Type = EQEngine;
};

template <>
struct EngineFor<PluginKind::compressor>
{
    using Type = CompressorEngine;
};

template <>
struct EngineFor<PluginKind::meter>
{
    using Type = LoudnessMeter;
};

using BuildEngine = EngineFor<buildKind>::Type;
