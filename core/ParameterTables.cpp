/*
 * Maps a module kind to its parameter table by calling the accessor that belongs to it.
 */
#include "core/ParameterTables.h"

#include "core/KindParameterTables.h"

const ParameterTable& parameterTable (PluginKind kind)
{
    // Static, so the returned reference stays valid after the call.
    static const ParameterTable none;

    switch (kind)
    {
        case PluginKind::eq:         return eqParameterTable();
        case PluginKind::compressor: return compressorParameterTable();
        case PluginKind::gate:       return gateParameterTable();
        case PluginKind::deEsser:    return deEsserParameterTable();
        case PluginKind::limiter:    return limiterParameterTable();
        case PluginKind::reverb:     return reverbParameterTable();
        case PluginKind::delay:      return delayParameterTable();
        case PluginKind::saturation: return saturationParameterTable();
        case PluginKind::width:      return widthParameterTable();
        // Listed without a table so that the switch names every kind; it falls through to the
        // empty table, as does a number outside the enum.
        case PluginKind::meter:      break;
    }

    return none;
}
