#pragma once

// The per-block snapshot of the width's settings, in the engine's units, unclamped.
struct WidthSettings
{
    float width = 1.0f;            // side gain, 1 = unchanged
    float doubler = 0.0f;          // share of the doubler voices
    float doublerDelayMs = 15.0f;  // centre delay of the voices
    float detuneCents = 8.0f;      // peak pitch deviation of the left voice
    float monoBelowHz = 0.0f;      // side high-pass corner; below 20 Hz the side is unfiltered
    float outputDb = 0.0f;
};

// A NaN never compares equal, so a snapshot holding one always counts as changed.
inline bool operator== (const WidthSettings& a, const WidthSettings& b) noexcept
{
    return a.width == b.width && a.doubler == b.doubler && a.doublerDelayMs == b.doublerDelayMs
        && a.detuneCents == b.detuneCents && a.monoBelowHz == b.monoBelowHz && a.outputDb == b.outputDb;
}

// The side high-pass that keeps the low end mono is in the path from this corner up; below it, and
// for a NaN, the side is left unfiltered.
inline constexpr float lowestMonoCornerHz = 20.0f;

inline bool monoLowEndActive (float monoBelowHz) noexcept
{
    return monoBelowHz >= lowestMonoCornerHz;
}
