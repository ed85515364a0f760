#pragma once

#include "core/dsp/ClampOr.h"

// The per-block snapshot of the delay's settings, in the engine's units. A NaN never compares
// equal, so a snapshot holding one always counts as changed.
struct DelaySettings
{
    float timeMs = 375.0f;     // left echo time: the synced time or the free one
    float feedback = 0.3f;
    float lowCutHz = 150.0f;
    float highCutHz = 8000.0f;
    float drive = 0.0f;
    float wobble = 0.0f;
    float mix = 0.25f;         // wet share
    float rightRatio = 1.0f;   // right time as a share of the left
    bool pingPong = false;
};

inline bool operator== (const DelaySettings& a, const DelaySettings& b) noexcept
{
    return a.timeMs == b.timeMs && a.feedback == b.feedback && a.lowCutHz == b.lowCutHz
        && a.highCutHz == b.highCutHz && a.drive == b.drive && a.wobble == b.wobble && a.mix == b.mix
        && a.rightRatio == b.rightRatio && a.pingPong == b.pingPong;
}

inline bool operator!= (const DelaySettings& a, const DelaySettings& b) noexcept
{
    return ! (a == b);
}

// The right echo time as a share of the left, held to 0.5 .. 2; a share that is not finite counts as 0.5.
inline float rightTimeRatio (float share) noexcept
{
    return clampOr (share, 0.5f, 2.0f, 0.5f);
}
