#pragma once

#include <array>
#include <optional>

// The length in beats of each "Sync" choice, by choice index; 0 is "Off (ms)" and has no length.
inline constexpr std::array<double, 7> syncBeatFactors { 0.0, 2.0, 1.0, 0.75, 0.5, 0.6666666666666666, 0.25 };

// The left echo time of a block: the "Sync" choice at the host's tempo when there is a choice and a
// usable tempo (above 20 bpm), else the free time. The time is formed in double and rounded once.
float delayTimeMs (float rawTimeMs, float rawNote, std::optional<double> hostBpm) noexcept;

// The tail the host is told, from raw parameter values alone: the time for the repeats of the
// longer echo to fall by 60 dB, plus that echo, at most 30 s. Any sync choice counts as the
// longest echo, so the tail never depends on the tempo.
double delayTailSeconds (float rawTimeMs, float rawNote, float rawFeedback, float rawRightTime) noexcept;
