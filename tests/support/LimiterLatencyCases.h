#pragma once

#include <limits>

// The limiter's look-ahead in samples for each host rate, clamped or replaced where unusable; the
// engine and the processor are held to the same table.
struct LimiterLatencyCase
{
    double rate;
    int latency;
};

inline constexpr LimiterLatencyCase limiterLatencyCases[] = {
    { 8000.0, 40 }, { 22050.0, 111 }, { 44100.0, 221 }, { 48000.0, 240 }, { 96000.0, 480 },
    { 192000.0, 960 }, { 384000.0, 1920 }, { 500000.0, 1920 },
    { std::numeric_limits<double>::quiet_NaN(), 240 },
    { std::numeric_limits<double>::infinity(), 240 },
    { -std::numeric_limits<double>::infinity(), 240 },
    { 1000.0, 40 }, { 0.0, 40 }, { -1.0, 40 },
};
