#pragma once

// Layout order of the width's parameters: each entry is the index of the table row of the same id.
enum class WidthParameter
{
    width,
    doubler,
    dbltime,
    detune,
    mono,
    out
};
