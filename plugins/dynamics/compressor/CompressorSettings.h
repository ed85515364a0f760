#pragma once

// One block's compressor parameters; the defaults are the plug-in's.
struct CompressorSettings
{
    float thresholdDb = -18.0f;
    float ratio = 1.0f;
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float kneeDb = 6.0f;
    float makeupDb = 0.0f;
    float mix = 1.0f;               // 0 .. 1
    float detectorHighPassHz = 0.0f;
    float link = 1.0f;              // 0 .. 1
};
