#pragma once

#include <cstddef>

// Where the parts of a saved state lie. The framework's VST3 wrapper appends to the processor's
// block: eight zero bytes, its private tree (which holds the host's bypass), the tree's size as a
// little-endian 64-bit number, and the text "JUCEPrivateData".
struct WrapperStateLayout
{
    std::size_t processorBytes = 0;    // the leading part the processor is given
    std::size_t privateTreeOffset = 0;
    std::size_t privateTreeBytes = 0;  // 0: nothing of the wrapper's to apply
};

// A trailer is used only when every part of it checks out: the size fits inside the block, the
// zero bytes are zero, and the tree is one the wrapper writes. Otherwise it counts as absent for the
// private tree, and the processor gets everything before the size field, to accept or refuse whole.
// A block without the closing text goes to the processor as it is.
WrapperStateLayout locateWrapperTrailer (const void* data, std::size_t sizeInBytes);
