/*
 * Turns the compare state into the host's binary block and back. Saving goes from tree to XML to
 * block. Loading runs the other way, but header, text and nesting depth are checked in turn before
 * the XML parser runs, and a refusal at any step gives a null element, so the compare state is not
 * touched.
 */
#include "core/StateBlob.h"

#include "core/XmlNestingScan.h"

#include <string_view>

namespace
{
constexpr std::size_t headerBytes = 8;
constexpr juce::uint32 xmlBlockMagic = 0x21324356; // "VC2!" read as a little-endian word

std::string_view checkedText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto size = static_cast<std::size_t> (sizeInBytes);

    // Nine bytes hold the header and a terminator, so both four-byte reads stay inside the block.
    if (size < headerBytes + 1 || juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
        return {};

    const auto length = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));

    // Subtracting from size, known to be at least 9, cannot wrap, while adding to an untrusted
    // length might. A 100-byte block allows at most 91 bytes of text.
    if (length == 0 || length > maximumStateTextBytes || length > size - headerBytes - 1)
        return {};

    const std::string_view text { bytes + headerBytes, length };

    // The terminator must close the text, and nothing inside it may end the text early.
    if (bytes[headerBytes + length] != '\0' || text.find ('\0') != std::string_view::npos)
        return {};

    return text;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    const auto text = checkedText (data, sizeInBytes);

    if (text.empty())
        return {};

    const auto depth = plainXmlNestingDepth (text);

    if (! depth.has_value() || *depth > maximumStateNesting)
        return {};

    // Passes the checked size rather than the block's, so bytes after the terminator are not
    // handed on.
    return juce::AudioProcessor::getXmlFromBinary (data, static_cast<int> (headerBytes + text.size() + 1));
}

void writeStateBlob (CompareState& compareState, juce::MemoryBlock& destination)
{
    if (const auto xml = compareState.writeStateTree().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool readStateBlob (CompareState& compareState, const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlob (data, sizeInBytes);
    return xml != nullptr && compareState.readStateTree (juce::ValueTree::fromXml (*xml));
}
