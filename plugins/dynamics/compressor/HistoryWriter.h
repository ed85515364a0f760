#pragma once

#include "plugins/dynamics/compressor/HistoryRing.h"

// 10-bit peak code: 0.125 dB steps from -96 dBFS (0, also silence and NaN) to +24 dBFS (960).
int encodeHistoryLevel (float linearPeak) noexcept;

// Sets the record clock for a new rate and clears the accumulation; the records, the sequence
// and the registration counters survive, so an open view keeps reading in order.
void prepareHistory (HistoryRing& ring, double sampleRate) noexcept;

// Start of a chunk: true when a view is registered and history is to be captured. Without a view
// the accumulation is held at zero; a new registration restarts it.
bool beginHistoryChunk (HistoryRing& ring) noexcept;

// Fills ring.inputPeaks from the chunk before it is processed.
void captureInputPeaks (HistoryRing& ring, const float* const* channels, int numChannels, int numSamples) noexcept;

// Folds a processed chunk into the running maxima and emits a record each time the clock has
// advanced by a 60th of a second. The first numSamples entries of ring.inputPeaks and
// ring.gainReductions must already hold the chunk's values.
void writeHistory (HistoryRing& ring, const float* const* channels, int numChannels, int numSamples) noexcept;
