#pragma once

// Layout order of the limiter's parameters: each entry is the index of the table row of the same id.
enum class LimiterParameter
{
    input,
    ceiling,
    release,
    truepeak
};
