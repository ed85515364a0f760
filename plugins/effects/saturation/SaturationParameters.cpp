/*
 * Builds the saturation's parameter table once, on the first call, and hands out the same instance
 * afterwards; reordering rows here means reordering SaturationParameter too.
 */
#include "core/KindParameterTables.h"

const ParameterTable& saturationParameterTable()
{
    static const ParameterTable table {
        choiceParameter ("mode", "Mode", { "Tube", "Tape", "Clip" }, 0),
        floatParameter ("drive", "Drive", 0.0f, 24.0f, 0.1f, 0.0f, "dB"),
        floatParameter ("tone", "Tone", -6.0f, 6.0f, 0.1f, 0.0f, "dB"),
        floatParameter ("mix", "Mix", 0.0f, 100.0f, 1.0f, 100.0f, "%"),
        floatParameter ("out", "Output", -24.0f, 24.0f, 0.1f, 0.0f, "dB"),
        choiceParameter ("autogain", "Auto gain", { "Off", "On" }, 1),
    };
    return table;
}
