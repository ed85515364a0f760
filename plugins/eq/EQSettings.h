/*
 * Plain values that carry the EQ's settings from the processor to the engine, one snapshot per
 * block. The equality operators decide whether a snapshot counts as changed, so a field added to a
 * struct has to be added to its operator too, or a change to it alone would go unnoticed.
 */
#pragma once

#include <array>

struct EQBell
{
    float freqHz = 1000.0f;
    float gainDb = 0.0f;
    float q = 1.0f;
};

// Downward dynamics of one bell.
struct EQDynamicBand
{
    bool enabled = false;
    float thresholdDb = -24.0f;
    float ratio = 2.0f;
    float rangeDb = 3.0f;
    float attackMs = 5.0f;
    float releaseMs = 100.0f;
};

// The per-block snapshot of every EQ setting. A NaN never compares equal, so a snapshot holding
// one always counts as changed.
struct EQSettings
{
    bool highPassOn = false;
    bool lowPassOn = false;
    // The flags say whether these filters run. The processor fills flag and frequency from one
    // parameter, so a filter that is off arrives with 0 Hz here.
    float highPassHz = 80.0f;
    float lowPassHz = 18000.0f;
    float lowShelfHz = 120.0f;
    float lowShelfGainDb = 0.0f;
    float lowShelfQ = 0.707f; // compared only: shelves are always designed at 0.707
    std::array<EQBell, 3> bells { EQBell { 300.0f, 0.0f, 1.0f }, EQBell { 1500.0f, 0.0f, 1.0f }, EQBell { 5000.0f, 0.0f, 1.0f } };
    std::array<EQDynamicBand, 3> dynamics {};
    float highShelfHz = 10000.0f;
    float highShelfGainDb = 0.0f;
    float highShelfQ = 0.707f; // compared only
    float outputDb = 0.0f;
};

// Compared exactly, without tolerance: a gain moving from 0 to 0.1 dB is already a change.
inline bool operator== (const EQBell& a, const EQBell& b) noexcept
{
    return a.freqHz == b.freqHz && a.gainDb == b.gainDb && a.q == b.q;
}

inline bool operator== (const EQDynamicBand& a, const EQDynamicBand& b) noexcept
{
    return a.enabled == b.enabled && a.thresholdDb == b.thresholdDb && a.ratio == b.ratio
        && a.rangeDb == b.rangeDb && a.attackMs == b.attackMs && a.releaseMs == b.releaseMs;
}

// The arrays compare element by element through the two operators above.
inline bool operator== (const EQSettings& a, const EQSettings& b) noexcept
{
    return a.highPassOn == b.highPassOn && a.lowPassOn == b.lowPassOn
        && a.highPassHz == b.highPassHz && a.lowPassHz == b.lowPassHz
        && a.lowShelfHz == b.lowShelfHz && a.lowShelfGainDb == b.lowShelfGainDb && a.lowShelfQ == b.lowShelfQ
        && a.bells == b.bells && a.dynamics == b.dynamics
        && a.highShelfHz == b.highShelfHz && a.highShelfGainDb == b.highShelfGainDb && a.highShelfQ == b.highShelfQ
        && a.outputDb == b.outputDb;
}
