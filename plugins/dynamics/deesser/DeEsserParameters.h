#pragma once

// Layout order of the de-esser's parameters: each entry is the index of the table row of the same id.
enum class DeEsserParameter
{
    freq,
    q,
    threshold,
    ratio,
    range,
    attack,
    release,
    detect,
    shape
};
