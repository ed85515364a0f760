/*
 * Turns raw delay parameters into an echo time for the block and a tail length for the host. Both
 * functions read the note through syncChoice, so they agree on when the echo counts as synced, and
 * neither keeps any state between calls.
 */
#include "plugins/effects/delay/DelaySync.h"

#include "core/dsp/ClampOr.h"
#include "plugins/effects/delay/DelaySettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double slowestSyncedBpm = 20.0;
constexpr float longestEchoMs = 2500.0f;
constexpr double longestTailSeconds = 30.0;

// A non-finite choice counts as "Off (ms)".
int syncChoice (float rawNote) noexcept
{
    if (! std::isfinite (rawNote))
        return 0;

    // The range test keeps the index inside syncBeatFactors: 3.9 gives choice 3, while -0.5 and 7
    // both give 0.
    const auto truncated = std::trunc (rawNote);
    return truncated >= 1.0f && truncated < static_cast<float> (syncBeatFactors.size()) ? static_cast<int> (truncated) : 0;
}
} // namespace

float delayTimeMs (float rawTimeMs, float rawNote, std::optional<double> hostBpm) noexcept
{
    const auto choice = syncChoice (rawNote);
    if (choice == 0 || ! hostBpm.has_value() || ! std::isfinite (*hostBpm) || ! (*hostBpm > slowestSyncedBpm))
        return rawTimeMs;

    // One beat lasts 60000 / bpm ms, so choice 3 at 120 bpm gives 500 * 0.75 = 375 ms.
    return static_cast<float> (60000.0 / *hostBpm * syncBeatFactors[static_cast<std::size_t> (choice)]);
}

double delayTailSeconds (float rawTimeMs, float rawNote, float rawFeedback, float rawRightTime) noexcept
{
    const bool synced = syncChoice (rawNote) != 0;
    const double echoMs = synced ? static_cast<double> (longestEchoMs) : (std::isnan (rawTimeMs) ? 1.0 : static_cast<double> (rawTimeMs));
    const double feedback = clampOr (rawFeedback * 0.01f, 0.0f, 0.95f, 0.0f);
    const double ratio = rightTimeRatio (rawRightTime * 0.01f);
    const double longerEchoSeconds = std::clamp (std::max (ratio, 1.0) * echoMs, 1.0, static_cast<double> (longestEchoMs)) * 0.001;

    if (! (feedback > 0.001))
        return longerEchoSeconds;

    // With a feedback of 0.5 the repeats need about 9.97 echoes to fall by 60 dB, so a 500 ms echo
    // reports about 5.5 s.
    return std::min (longerEchoSeconds * (std::log (0.001) / std::log (feedback) + 1.0), longestTailSeconds);
}
