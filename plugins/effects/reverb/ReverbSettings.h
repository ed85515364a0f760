#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The per-block snapshot of every reverb setting, as raw values except for the percentages.
// A NaN never compares equal, so a snapshot holding one always counts as changed.
struct ReverbSettings
{
    std::int32_t type = 1; // 0 Room, 1 Plate, 2 Hall, 3 Spring
    float predelayMs = 20.0f;
    float decaySeconds = 1.6f;
    float dampingHz = 7000.0f;
    float lowCutHz = 150.0f;
    float highCutHz = 12000.0f;
    float width = 1.0f;
    float mix = 0.25f;
};

inline bool operator== (const ReverbSettings& a, const ReverbSettings& b) noexcept
{
    return a.type == b.type && a.predelayMs == b.predelayMs && a.decaySeconds == b.decaySeconds
        && a.dampingHz == b.dampingHz && a.lowCutHz == b.lowCutHz && a.highCutHz == b.highCutHz
        && a.width == b.width && a.mix == b.mix;
}

inline bool operator!= (const ReverbSettings& a, const ReverbSettings& b) noexcept
{
    return ! (a == b);
}

// A raw "type" value truncated toward zero. Non-finite values count as Room, and the value is
// bounded first so that the truncation is defined for any float.
inline std::int32_t reverbTypeFromRaw (float raw) noexcept
{
    if (! std::isfinite (raw))
        return 0;

    return static_cast<std::int32_t> (std::min (std::max (raw, 0.0f), 3.0f));
}

// What the host is told about the ring-out, from the raw "decay" and "predelay" values: a NaN decay
// counts as 0.1 s and a NaN pre-delay as 0, the engine's own fallbacks.
inline double reverbTailSeconds (float rawDecaySeconds, float rawPredelayMs) noexcept
{
    const double decay = std::isfinite (rawDecaySeconds) ? std::clamp (static_cast<double> (rawDecaySeconds), 0.1, 20.0) : 0.1;
    const double predelay = std::isfinite (rawPredelayMs) ? std::clamp (static_cast<double> (rawPredelayMs), 0.0, 250.0) : 0.0;
    return decay * 1.2 + predelay * 0.001;
}
