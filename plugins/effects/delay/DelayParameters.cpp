/*
 * Describes the delay's parameters in a table that is built on the first call and shared by
 * reference from then on.
 */
#include "core/KindParameterTables.h"

const ParameterTable& delayParameterTable()
{
    // Row order must match DelayParameter, which indexes these rows. The ids are also looked up by
    // the effect view, which reads a renamed one as 0. Note choice 0 means the free time.
    static const ParameterTable table {
        skewedFloatParameter ("time", "Time", 1.0f, 2000.0f, 1.0f, 375.0f, "ms", 300.0f),
        choiceParameter ("note", "Sync", { "Off (ms)", "1/2", "1/4", "1/8 dotted", "1/8", "1/4 triplet", "1/16" }, 0),
        floatParameter ("feedback", "Feedback", 0.0f, 95.0f, 1.0f, 30.0f, "%"),
        choiceParameter ("mode", "Mode", { "Stereo", "Ping-pong" }, 0),
        floatParameter ("lowcut", "Low cut", 20.0f, 2000.0f, 1.0f, 150.0f, "Hz"),
        floatParameter ("highcut", "High cut", 1000.0f, 20000.0f, 1.0f, 8000.0f, "Hz"),
        floatParameter ("drive", "Drive", 0.0f, 100.0f, 1.0f, 0.0f, "%"),
        floatParameter ("wobble", "Wobble", 0.0f, 100.0f, 1.0f, 0.0f, "%"),
        floatParameter ("mix", "Mix", 0.0f, 100.0f, 1.0f, 25.0f, "%"),
        floatParameter ("rtime", "Right time", 50.0f, 200.0f, 1.0f, 100.0f, "% of left"),
    };
    return table;
}
