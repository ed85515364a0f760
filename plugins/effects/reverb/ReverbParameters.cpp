/*
 * Builds the reverb's parameter table on the first call and returns that same instance afterwards.
 * The rows follow the order of ReverbParameter, whose entries serve as row indices, so adding or
 * moving a row here needs the same change there.
 */
#include "core/KindParameterTables.h"

const ParameterTable& reverbParameterTable()
{
    static const ParameterTable table {
        choiceParameter ("type", "Type", { "Room", "Plate", "Hall", "Spring" }, 1),
        floatParameter ("predelay", "Pre-delay", 0.0f, 250.0f, 1.0f, 20.0f, "ms"),
        skewedFloatParameter ("decay", "Decay", 0.2f, 10.0f, 0.01f, 1.6f, "s", 1.5f),
        floatParameter ("damping", "Damping", 1000.0f, 20000.0f, 1.0f, 7000.0f, "Hz"),
        floatParameter ("lowcut", "Low cut", 20.0f, 1000.0f, 1.0f, 150.0f, "Hz"),
        floatParameter ("highcut", "High cut", 1000.0f, 20000.0f, 1.0f, 12000.0f, "Hz"),
        floatParameter ("width", "Width", 0.0f, 150.0f, 1.0f, 100.0f, "%"),
        floatParameter ("mix", "Mix", 0.0f, 100.0f, 1.0f, 25.0f, "%"),
    };
    return table;
}
