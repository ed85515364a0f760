#pragma once

// Layout order of the reverb's parameters: each entry is the index of the table row of the same id.
enum class ReverbParameter
{
    type,
    predelay,
    decay,
    damping,
    lowcut,
    highcut,
    width,
    mix
};
