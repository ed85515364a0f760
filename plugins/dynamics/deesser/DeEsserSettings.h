#pragma once

// One block's de-esser parameters as the host gives them; the defaults are the plug-in's. A NaN
// never compares equal, so a snapshot holding one always counts as changed.
struct DeEsserSettings
{
    float frequencyHz = 6500.0f;
    float q = 1.0f;
    float thresholdDb = -24.0f;
    float ratio = 4.0f;
    float rangeDb = 0.0f;
    float attackMs = 2.0f;
    float releaseMs = 80.0f;
    bool relative = false;  // band level against the whole signal's instead of in dBFS
    bool highShelf = false; // cut a high shelf instead of a bell
};

inline bool operator== (const DeEsserSettings& a, const DeEsserSettings& b) noexcept
{
    return a.frequencyHz == b.frequencyHz && a.q == b.q && a.thresholdDb == b.thresholdDb && a.ratio == b.ratio
        && a.rangeDb == b.rangeDb && a.attackMs == b.attackMs && a.releaseMs == b.releaseMs
        && a.relative == b.relative && a.highShelf == b.highShelf;
}
