#pragma once

// Layout order of the delay's parameters: each entry is the index of the table row of the same id.
enum class DelayParameter
{
    time,
    note,
    feedback,
    mode,
    lowcut,
    highcut,
    drive,
    wobble,
    mix,
    rtime
};
