#pragma once

// Layout order of the compressor's parameters: each entry is the index of the table row of the same id.
enum class CompressorParameter
{
    threshold,
    ratio,
    attack,
    release,
    knee,
    makeup,
    mix,
    hpf,
    link,
    external
};
