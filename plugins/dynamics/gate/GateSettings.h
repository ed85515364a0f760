#pragma once

// One block's gate parameters; the defaults are the plug-in's.
struct GateSettings
{
    float thresholdDb = -45.0f;
    float hysteresisDb = 3.0f;
    float ratio = 4.0f;
    float rangeDb = 0.0f;
    float attackMs = 5.0f;
    float holdMs = 60.0f;
    float releaseMs = 150.0f;
    float detectorHighPassHz = 0.0f;
    float link = 1.0f;              // 0 .. 1
};
