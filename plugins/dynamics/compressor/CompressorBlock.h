#pragma once

#include "plugins/dynamics/compressor/CompressorEngine.h"
#include "plugins/dynamics/compressor/HistoryRing.h"

// The compressor's work on one host block after its settings reached the engine: the block is
// walked in chunks that fit the ring's scratch arrays, and history is captured only while a view
// is registered. keyChannels as CompressorEngine::process takes them.
void processCompressorBlock (CompressorEngine& engine, HistoryRing& ring,
                             float* const* channels, int numChannels, int numSamples,
                             const float* const* keyChannels) noexcept;
