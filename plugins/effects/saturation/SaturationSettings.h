#pragma once

#include <cstdint>

// One block's saturation parameters, as read from the host; the defaults are the plug-in's.
struct SaturationSettings
{
    std::int32_t mode = 0; // 0 Tube, 1 Tape, 2 Clip
    float driveDb = 0.0f;
    float toneDb = 0.0f;
    float mix = 1.0f; // wet share 0 .. 1
    float outputDb = 0.0f;
    bool autoGain = true;
};

// A NaN never compares equal, so a snapshot holding one always counts as changed.
inline bool operator== (const SaturationSettings& a, const SaturationSettings& b) noexcept
{
    return a.mode == b.mode && a.driveDb == b.driveDb && a.toneDb == b.toneDb && a.mix == b.mix
        && a.outputDb == b.outputDb && a.autoGain == b.autoGain;
}

inline bool operator!= (const SaturationSettings& a, const SaturationSettings& b) noexcept
{
    return ! (a == b);
}
