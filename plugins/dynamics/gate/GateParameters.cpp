/*
 * Builds the gate's parameter table and returns it by reference; the defaults repeat those of
 * GateSettings, with link as 100 % against 1.0 there.
 */
#include "core/KindParameterTables.h"

const ParameterTable& gateParameterTable()
{
    // Rows must stay in GateParameter order, since its entries index this table. The static is
    // built on the first call, and later calls share it.
    static const ParameterTable table {
        floatParameter ("threshold", "Threshold", -90.0f, 0.0f, 0.1f, -45.0f, "dB"),
        floatParameter ("range", "Range", 0.0f, 80.0f, 0.1f, 0.0f, "dB"),
        floatParameter ("ratio", "Ratio", 1.0f, 20.0f, 0.1f, 4.0f, ":1"),
        floatParameter ("attack", "Attack", 0.1f, 200.0f, 0.1f, 5.0f, "ms"),
        floatParameter ("hold", "Hold", 0.0f, 2000.0f, 1.0f, 60.0f, "ms"),
        floatParameter ("release", "Release", 5.0f, 2000.0f, 1.0f, 150.0f, "ms"),
        floatParameter ("hysteresis", "Hysteresis", 0.0f, 24.0f, 0.1f, 3.0f, "dB"),
        floatParameter ("hpf", "Detector high-pass", 0.0f, 2000.0f, 1.0f, 0.0f, "Hz"),
        floatParameter ("link", "Stereo link", 0.0f, 100.0f, 1.0f, 100.0f, "%"),
        floatParameter ("external", "External key (0 = off)", 0.0f, 1.0f, 1.0f, 0.0f, ""),
    };
    return table;
}
