#pragma once

#include "core/CompareState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <memory>

// A real state is a few kilobytes and four elements deep; these bounds sit far above that. The XML
// parser recurses once per level (a few thousand levels exhaust a 1 MB thread stack) and spends
// time growing with the square of the number of distinct names, so both stay small.
inline constexpr std::size_t maximumStateTextBytes = std::size_t { 256 } * 1024;
inline constexpr int maximumStateNesting = 16;

// The XML of a block in the form copyXmlToBinary writes ("VC2!", the text length, the text, a NUL),
// or nothing when the block is anything else: a short or lying length, a missing terminator, text
// over the size bound, nested too deeply, or not plain enough markup to measure before parsing.
// The XML parser accepts some truncated texts and recurses once per nesting level, so nothing
// reaches it unchecked.
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

// The processor's saved state as the host's memory block: the compare state's tree as XML.
void writeStateBlob (CompareState& compareState, juce::MemoryBlock& destination);

// Restores a block written by writeStateBlob; anything parseStateBlob refuses changes nothing.
// True when the block was taken.
bool readStateBlob (CompareState& compareState, const void* data, int sizeInBytes);
