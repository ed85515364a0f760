/*
 * Builds the width's parameter table once, on the first call, in display units; the percentages
 * are scaled by 0.01 before they reach the engine.
 */
#include "core/KindParameterTables.h"

const ParameterTable& widthParameterTable()
{
    // A row moved here needs the same move in WidthParameter.
    static const ParameterTable table {
        floatParameter ("width", "Width", 0.0f, 200.0f, 1.0f, 100.0f, "%"),
        floatParameter ("doubler", "Doubler", 0.0f, 100.0f, 1.0f, 0.0f, "%"),
        floatParameter ("dbltime", "Doubler delay", 5.0f, 40.0f, 0.1f, 15.0f, "ms"),
        floatParameter ("detune", "Doubler detune", 0.0f, 30.0f, 0.1f, 8.0f, "cents"),
        floatParameter ("mono", "Mono below (0 = off)", 0.0f, 500.0f, 1.0f, 0.0f, "Hz"),
        floatParameter ("out", "Output", -24.0f, 24.0f, 0.1f, 0.0f, "dB"),
    };
    return table;
}
