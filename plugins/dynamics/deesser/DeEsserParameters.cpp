/*
 * Holds the de-esser's parameter table, built on the first call and shared by reference
 * afterwards. Its row order must match DeEsserParameter.
 */
#include "core/KindParameterTables.h"

const ParameterTable& deEsserParameterTable()
{
    // The default range of 0 dB caps the cut at nothing, so the de-esser leaves levels alone until
    // it is raised.
    static const ParameterTable table {
        floatParameter ("freq", "Frequency", 200.0f, 16000.0f, 1.0f, 6500.0f, "Hz"),
        floatParameter ("q", "Width (Q)", 0.25f, 8.0f, 0.01f, 1.0f, ""),
        floatParameter ("threshold", "Threshold", -80.0f, 0.0f, 0.1f, -24.0f, "dB"),
        floatParameter ("ratio", "Ratio", 1.0f, 20.0f, 0.1f, 4.0f, ":1"),
        floatParameter ("range", "Max reduction", 0.0f, 24.0f, 0.1f, 0.0f, "dB"),
        floatParameter ("attack", "Attack", 0.1f, 200.0f, 0.1f, 2.0f, "ms"),
        floatParameter ("release", "Release", 5.0f, 2000.0f, 1.0f, 80.0f, "ms"),
        choiceParameter ("detect", "Detection", { "Absolute", "Relative" }, 0),
        choiceParameter ("shape", "Shape", { "Bell", "High shelf" }, 0),
    };
    return table;
}
