#pragma once

// Layout order of the saturation's parameters: each entry is the index of the table row of the same id.
enum class SaturationParameter
{
    mode,
    drive,
    tone,
    mix,
    out,
    autogain
};
