/*
 * Exercises the reading of saved state at two levels. The nesting scan is tested on raw text: it
 * returns the depth of markup it accepts and nothing for the rest. The blob parser is tested on
 * whole blocks, made of a magic number, a length, the text and a zero byte, where a damaged field
 * or refused text must give null. Helpers build such blocks with one property wrong at a time, so
 * each case points at a single rule.
 */
#include "core/StateBlob.h"
#include "core/XmlNestingScan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
// Reads the four characters as a little-endian number; writeInt stores it little-endian again, so
// the block begins with these characters in this order.
const juce::uint32 magic = juce::ByteOrder::littleEndianInt ("VC2!");

// A block laid out as copyXmlToBinary lays it out, from any text and with any declared length.
juce::MemoryBlock blockOf (const std::string& text, std::optional<juce::uint32> declaredLength = {},
                           juce::uint32 blockMagic = magic)
{
    // The result is 8 bytes of header, the text and one zero byte. Without a declared length the
    // true text size is written, so altered text stays consistent with its header.
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (blockMagic));
    out.writeInt (static_cast<int> (declaredLength.value_or (static_cast<juce::uint32> (text.size()))));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Two levels of "<a>" and "</a>" give "<a><a></a></a>", which has a depth of 2.
std::string nested (int levels, const std::string& open, const std::string& close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// Reduces the parse result to yes or no; the parsed tree is released at once.
bool accepted (const juce::MemoryBlock& block)
{
    return parseStateBlob (block.getData(), static_cast<int> (block.getSize())) != nullptr;
}

// Must stay above realShape, which copies it: objects at namespace scope in one file are
// initialised from top to bottom.
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Its depth is 4: PARAMETERS, CORVANE_COMPARE, A or B, then VALUE.
const std::string realShape = header + "<PARAMETERS><PARAM id=\"hp\" value=\"55.0\"/>"
                              "<CORVANE_COMPARE version=\"1\" active=\"0\"><A><VALUE id=\"hp\" normalised=\"0.11\"/></A>"
                              "<B><VALUE id=\"hp\" normalised=\"0.11\"/></B></CORVANE_COMPARE></PARAMETERS>";
} // namespace

TEST (XmlNestingScan, MeasuresPlainMarkupAndRefusesWhatItCannotVouchFor)
{
    // An empty depth means the scan must refuse the text. The literal with "\xC0\xBC" is split
    // before "b" because a hex escape would otherwise take the b as another digit.
    const struct { const char* name; std::string text; std::optional<int> depth; } cases[] {
        { "the saved state's shape", realShape, 4 },
        { "an empty element", "<a/>", 1 },
        { "quotes of both kinds and entities", "<a x=\"1 &amp; &#60;\" y='&apos;'><b>t&lt;&#x3C;&GT;</b></a>", 2 },
        { "a '/>' inside a value closes nothing", "<a x=\"/>\"><b/></a>", 2 },
        { "an instruction ends only after its own '<?'", "<a><?></a>?></a>", 1 },
        { "a declaration", "<!DOCTYPE a><a/>", std::nullopt },
        { "a comment", "<a><!-- c --></a>", std::nullopt },
        { "a CDATA section", "<a><![CDATA[x]]></a>", std::nullopt },
        { "an unknown entity, which the parser would skip to the next ';'", "<a>&x</a>;</a>", std::nullopt },
        { "a numeric reference without digits", "<a>&#;</a>", std::nullopt },
        { "an unquoted value", "<a x=1/>", std::nullopt },
        { "a quote where a name belongs", "<a \"x\"/>", std::nullopt },
        { "a space before the tag name", "< a/>", std::nullopt },
        { "a tag cut short", header + "<PARAMETERS", std::nullopt },
        { "a value cut short", "<a x=\"1", std::nullopt },
        { "a close without an open", "</a><a/>", std::nullopt },
        { "an element left open", "<a><b/>", std::nullopt },
        { "an overlong '<'", "<a>\xC0\xBC" "b></a>", std::nullopt },
        { "a stray continuation byte", "<a>\x80</a>", std::nullopt },
        { "an encoded surrogate", "<a>\xED\xA0\x80</a>", std::nullopt },
        { "a malformed byte inside an instruction", "<?xml version=\"1.\xFF\"?><a/>", std::nullopt },
        { "a malformed byte inside an end tag", "<a></a\xFF>", std::nullopt },
        { "a sequence cut at the end", "<a/>\xE2\x82", std::nullopt },
        { "two-, three- and four-byte characters", "<a x=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5\"/>", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (plainXmlNestingDepth (c.text), c.depth) << c.name;

    // The scan only measures, so it reports even this depth; the same text is refused further down
    // as a state block, where maximumStateNesting applies.
    EXPECT_EQ (plainXmlNestingDepth (nested (5000, "<a>", "</a>")), 5000);
}

TEST (StateBlob, ReadsExactlyTheBlocksCopyXmlToBinaryWrites)
{
    const auto xml = juce::parseXML (juce::String (realShape));
    ASSERT_NE (xml, nullptr);

    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (*xml, written);

    const auto read = parseStateBlob (written.getData(), static_cast<int> (written.getSize()));
    ASSERT_NE (read, nullptr);
    // The false makes attribute order count as part of the comparison.
    EXPECT_TRUE (read->isEquivalentTo (xml.get(), false));

    auto withTrailer = written;
    withTrailer.append ("trailing", 8);
    EXPECT_TRUE (accepted (withTrailer)) << "bytes after the terminator are not the block's";

    // Tries every shorter prefix, from no bytes at all to a block that lacks just its final zero
    // byte.
    for (std::size_t size = 0; size < written.getSize(); ++size)
    {
        const juce::MemoryBlock cut { written.getData(), size };
        EXPECT_EQ (parseStateBlob (cut.getData(), static_cast<int> (size)), nullptr) << "cut at " << size;
    }
}

TEST (StateBlob, RefusesEveryBlockThatIsNotExactlyOneState)
{
    const auto deepest = nested (maximumStateNesting, "<a>", "</a>");
    const auto tooDeep = nested (maximumStateNesting + 1, "<a>", "</a>");

    std::string justUnderCap = "<a x=\"";
    // Six characters are already there and three close the element, so the text is exactly
    // maximumStateTextBytes long.
    justUnderCap += std::string (maximumStateTextBytes - justUnderCap.size() - 3, 'x') + "\"/>";

    auto overCap = justUnderCap;
    // Position 6 is just inside the quotes, so the text stays well formed and only its size can
    // cause the refusal.
    overCap.insert (6, "x");

    auto nulInside = blockOf (realShape);
    // Byte 20 is character 12 of the text, after the 8 header bytes, so the text ends long before
    // its declared length.
    static_cast<char*> (nulInside.getData())[20] = '\0';

    auto noTerminator = blockOf (realShape);
    static_cast<char*> (noTerminator.getData())[noTerminator.getSize() - 1] = ' ';

    // A length one too short puts the final '>' where the zero byte belongs, and one too long puts
    // that byte's place outside the block. The huge length would wrap to 8 if the 9 extra bytes
    // were added in 32 bits. Cases with the length fixed up have a consistent header, so the
    // refusal must come from the text.
    const struct { const char* name; juce::MemoryBlock block; bool accepted; } cases[] {
        { "the real shape", blockOf (realShape), true },
        { "the deepest allowed nesting", blockOf (deepest), true },
        { "the largest allowed text", blockOf (justUnderCap), true },
        { "one level too deep", blockOf (tooDeep), false },
        { "five thousand levels", blockOf (nested (5000, "<a>", "</a>")), false },
        { "a byte over the size bound", blockOf (overCap), false },
        { "another magic", blockOf (realShape, {}, juce::ByteOrder::littleEndianInt ("VC1!")), false },
        { "a length longer than the block", blockOf (realShape, static_cast<juce::uint32> (realShape.size() + 1)), false },
        { "a length shorter than the text", blockOf (realShape, static_cast<juce::uint32> (realShape.size() - 1)), false },
        { "a huge length", blockOf (realShape, 0xffffffffu), false },
        { "a zero length", blockOf (realShape, 0u), false },
        { "a NUL inside the text", nulInside, false },
        { "no terminator", noTerminator, false },
        { "a tag cut short, with its length fixed up", blockOf (header + "<PARAMETERS"), false },
        { "text cut after the first slot, with its length fixed up",
          blockOf (realShape.substr (0, realShape.find ("</A>") + 4)), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (accepted (c.block), c.accepted) << c.name;

    // Neither a null pointer with a positive size nor a negative size may lead to a read.
    EXPECT_EQ (parseStateBlob (nullptr, 100), nullptr);
    EXPECT_EQ (parseStateBlob (realShape.data(), -1), nullptr);
}
