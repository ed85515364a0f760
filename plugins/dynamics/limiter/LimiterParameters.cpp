/*
 * Builds the limiter's parameter table on first use; its rows must stay in LimiterParameter order,
 * because those entries are the indexes into it.
 */
#include "core/KindParameterTables.h"

const ParameterTable& limiterParameterTable()
{
    static const ParameterTable table {
        floatParameter ("input", "Input gain", 0.0f, 24.0f, 0.1f, 0.0f, "dB"),
        floatParameter ("ceiling", "Ceiling", -20.0f, 0.0f, 0.1f, 0.0f, "dB"),
        floatParameter ("release", "Release", 10.0f, 1000.0f, 1.0f, 100.0f, "ms"),
        choiceParameter ("truepeak", "Peak mode", { "Sample peak", "True peak" }, 0),
    };
    return table;
}
