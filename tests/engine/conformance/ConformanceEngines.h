#pragma once

// The engines the conformance test holds to what every engine owes its host. To add an engine,
// write <Engine>Adapter.h beside this file (start from the closest adapter here), include it below
// and name it in the list. An adapter provides:
//   name                            the engine's name in test output
//   memorySeconds                   audio enough for anything the engine heard to have washed out
//   changesAudio                    false for an engine that only reads its blocks (a meter)
//   Readout, recoveringReadouts     what the engine shows besides its audio; the first
//                                   recoveringReadouts of them follow the audio, the rest hold
//   prepare (rate, channels), process (channels, numChannels, numSamples) noexcept, readout()

#include "tests/engine/conformance/CompressorEngineAdapter.h"
#include "tests/engine/conformance/DeEsserEngineAdapter.h"
#include "tests/engine/conformance/DelayEngineAdapter.h"
#include "tests/engine/conformance/EQEngineAdapter.h"
#include "tests/engine/conformance/GateEngineAdapter.h"
#include "tests/engine/conformance/LimiterEngineAdapter.h"
#include "tests/engine/conformance/LoudnessMeterAdapter.h"
#include "tests/engine/conformance/ReverbEngineAdapter.h"
#include "tests/engine/conformance/SaturationEngineAdapter.h"
#include "tests/engine/conformance/WidthEngineAdapter.h"

#include <gtest/gtest.h>

using ConformanceEngines = ::testing::Types<EQEngineAdapter, CompressorEngineAdapter, GateEngineAdapter, DeEsserEngineAdapter,
                                            LimiterEngineAdapter, LoudnessMeterAdapter, SaturationEngineAdapter,
                                            ReverbEngineAdapter, DelayEngineAdapter, WidthEngineAdapter>;
