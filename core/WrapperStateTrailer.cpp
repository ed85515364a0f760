#include "core/WrapperStateTrailer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
constexpr std::string_view trailerIdentifier { "JUCEPrivateData" };
constexpr std::size_t sizeFieldBytes = 8;
constexpr std::size_t zeroBytes = 8;

// The wrapper stores nothing but the bypass switch there. The framework's tree reader trusts the
// counts inside its input (it reserves and loops by them), so a tree is recognised by comparing it
// with the two the wrapper can write rather than by reading it.
bool isPrivateTreeTheWrapperWrites (const char* tree, std::size_t size)
{
    for (const auto bypassed : { false, true })
    {
        juce::ValueTree expected { juce::Identifier { juce::String { trailerIdentifier.data(), trailerIdentifier.size() } } };
        expected.setProperty ("Bypass", juce::var { bypassed }, nullptr);

        juce::MemoryOutputStream written;
        expected.writeToStream (written);

        if (written.getDataSize() == size && std::memcmp (written.getData(), tree, size) == 0)
            return true;
    }

    return false;
}
} // namespace

WrapperStateLayout locateWrapperTrailer (const void* data, std::size_t sizeInBytes)
{
    if (data == nullptr)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const WrapperStateLayout whole { sizeInBytes, 0, 0 };

    if (sizeInBytes < trailerIdentifier.size() + sizeFieldBytes
        || std::string_view { bytes + sizeInBytes - trailerIdentifier.size(), trailerIdentifier.size() } != trailerIdentifier)
        return whole;

    const auto sizeFieldOffset = sizeInBytes - trailerIdentifier.size() - sizeFieldBytes;
    const WrapperStateLayout unsound { sizeFieldOffset, 0, 0 };

    if (sizeFieldOffset < zeroBytes)
        return unsound;

    const auto treeBytes = juce::ByteOrder::littleEndianInt64 (bytes + sizeFieldOffset);

    if (treeBytes > sizeFieldOffset - zeroBytes)
        return unsound;

    const auto treeOffset = sizeFieldOffset - static_cast<std::size_t> (treeBytes);
    const auto zeroOffset = treeOffset - zeroBytes;

    if (std::any_of (bytes + zeroOffset, bytes + treeOffset, [] (char byte) { return byte != 0; }))
        return unsound;

    if (treeBytes > 0 && ! isPrivateTreeTheWrapperWrites (bytes + treeOffset, static_cast<std::size_t> (treeBytes)))
        return unsound;

    return { zeroOffset, treeOffset, static_cast<std::size_t> (treeBytes) };
}
