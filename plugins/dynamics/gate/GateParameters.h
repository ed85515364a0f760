#pragma once

// Layout order of the gate's parameters: each entry is the index of the table row of the same id.
enum class GateParameter
{
    threshold,
    range,
    ratio,
    attack,
    hold,
    release,
    hysteresis,
    hpf,
    link,
    external
};
