/*
 * Builds the compressor's parameter table on the first call and returns the same instance by
 * reference from then on. The rows must stay in step with CompressorParameter, which the processor
 * uses to read the values.
 */
#include "core/KindParameterTables.h"

const ParameterTable& compressorParameterTable()
{
    // Mix and link are percentages here; the processor multiplies them by 0.01.
    static const ParameterTable table {
        floatParameter ("threshold", "Threshold", -80.0f, 0.0f, 0.1f, -18.0f, "dB"),
        floatParameter ("ratio", "Ratio", 1.0f, 20.0f, 0.1f, 1.0f, ":1"),
        floatParameter ("attack", "Attack", 0.1f, 200.0f, 0.1f, 10.0f, "ms"),
        floatParameter ("release", "Release", 5.0f, 2000.0f, 1.0f, 100.0f, "ms"),
        floatParameter ("knee", "Knee", 0.0f, 24.0f, 0.1f, 6.0f, "dB"),
        floatParameter ("makeup", "Makeup", -24.0f, 24.0f, 0.1f, 0.0f, "dB"),
        floatParameter ("mix", "Mix", 0.0f, 100.0f, 1.0f, 100.0f, "%"),
        floatParameter ("hpf", "Detector high-pass", 0.0f, 2000.0f, 1.0f, 0.0f, "Hz"),
        floatParameter ("link", "Stereo link", 0.0f, 100.0f, 1.0f, 100.0f, "%"),
        floatParameter ("external", "External key (0 = off)", 0.0f, 1.0f, 1.0f, 0.0f, ""),
    };
    return table;
}
