/*
 * Measures how deeply the elements of an XML text nest in one forward pass, without recursion or
 * allocation. The text is first checked as UTF-8, then a single cursor moves through it: each
 * reading method starts at the cursor and either steps past its construct or returns false, which
 * ends the scan without an answer. Opening tags raise a running depth, closing and self-closing
 * ones lower it, and the highest value is returned only if the depth is back at zero at the end.
 */
#include "core/XmlNestingScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
// No NUL, no overlong forms, no surrogates, nothing above U+10FFFF.
bool isStrictUtf8 (std::string_view text) noexcept
{
    for (std::size_t position = 0; position < text.size();)
    {
        const auto lead = static_cast<std::uint8_t> (text[position]);

        if (lead < 0x80)
        {
            if (lead == 0)
                return false;

            ++position;
            continue;
        }

        std::size_t extra = 0;
        std::uint32_t minimum = 0;
        std::uint32_t codePoint = 0;

        // Bytes 0x80 to 0xc1 are stray continuations or could only begin an overlong pair, and
        // those above 0xf4 lead past U+10FFFF, so both ranges reach the final refusal.
        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; minimum = 0x80;    codePoint = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; minimum = 0x800;   codePoint = lead & 0x0fu; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; minimum = 0x10000; codePoint = lead & 0x07u; }
        else return false;

        // The lead and its continuations must all be present: a two-byte lead as the last byte
        // leaves 1 <= 1 and is refused before the loop reads past the end.
        if (text.size() - position <= extra)
            return false;

        for (std::size_t i = 1; i <= extra; ++i)
        {
            const auto next = static_cast<std::uint8_t> (text[position + i]);

            if ((next & 0xc0u) != 0x80u)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // The minimum catches overlong forms the lead byte alone does not: e0 80 bc decodes to
        // 0x3c, a '<', which is below 0x800.
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        position += extra + 1;
    }

    return true;
}

class Scanner
{
public:
    explicit Scanner (std::string_view textToScan) noexcept : text (textToScan) {}

    std::optional<int> run() noexcept
    {
        // Checked over the whole text, instructions and end tags included: the parser's decoder
        // misreads malformed sequences, and an overlong '<' or '"' would read as markup to it.
        if (! isStrictUtf8 (text))
            return std::nullopt;

        // Each branch moves the cursor forward or fails, so the loop ends.
        while (position < text.size())
        {
            if (text[position] == '<' ? ! readMarkup()
              : text[position] == '&' ? ! readEntity()
                                      : ! skipCharacter())
                return std::nullopt;
        }

        // An element left open means the text was cut; the parser would guess at the rest.
        return depth == 0 ? std::optional<int> { deepest } : std::nullopt;
    }

private:
    static bool isNameCharacter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isSpace (char c) noexcept
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

    static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    static bool isHexDigit (char c) noexcept
    {
        return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool startsWith (std::string_view prefix) const noexcept
    {
        // substr throws when its start lies past the end, which would terminate the program here,
        // so position must stay at or below the text's size.
        return text.substr (position, prefix.size()) == prefix;
    }

    // The prefix must be given in lower case, since only the text's letters are folded.
    bool startsWithIgnoringCase (std::string_view prefix) const noexcept
    {
        if (text.size() - position < prefix.size())
            return false;

        for (std::size_t i = 0; i < prefix.size(); ++i)
        {
            auto c = text[position + i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char> (c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }

        return true;
    }

    // NUL stands for the end of the text. It cannot be confused with content, because the UTF-8
    // check has refused NULs, and it matches no name, space or digit, so the loops built on peek
    // stop there.
    char peek (std::size_t offset = 0) const noexcept
    {
        return position + offset < text.size() ? text[position + offset] : '\0';
    }

    // The offset skips characters that belong to the opening. The cursor moves only when the
    // terminator is found.
    bool skipPast (std::string_view terminator, std::size_t searchOffset) noexcept
    {
        const auto found = text.find (terminator, position + searchOffset);

        if (found == std::string_view::npos)
            return false;

        position = found + terminator.size();
        return true;
    }

    bool skipCharacter() noexcept
    {
        ++position;
        return true;
    }

    void skipSpaces() noexcept
    {
        while (isSpace (peek()))
            ++position;
    }

    bool readName() noexcept
    {
        const auto start = position;

        while (isNameCharacter (peek()))
            ++position;

        return position > start;
    }

    bool readEntity() noexcept
    {
        ++position;

        for (const std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (named))
            {
                position += named.size();
                return true;
            }
        }

        if (peek() != '#')
            return false;

        ++position;
        const auto hex = peek() == 'x' || peek() == 'X';
        if (hex)
            ++position;

        // Leading zeros count towards the limit too. "&#x41;" passes with two digits, while "&#;"
        // fails with none.
        const std::size_t maximumDigits = hex ? 8 : 12;
        std::size_t digits = 0;

        while (hex ? isHexDigit (peek()) : isDigit (peek()))
        {
            ++position;
            ++digits;
        }

        if (digits == 0 || digits > maximumDigits || peek() != ';')
            return false;

        ++position;
        return true;
    }

    bool readQuoted() noexcept
    {
        // Only the same quote closes the value, so the other kind, like '>', is ordinary content
        // inside it.
        const auto quote = peek();
        ++position;

        while (position < text.size() && text[position] != quote)
        {
            if (text[position] != '&')
                ++position;
            else if (! readEntity())
                return false;
        }

        if (position >= text.size())
            return false;

        ++position;
        return true;
    }

    bool readMarkup() noexcept
    {
        const auto next = peek (1);

        if (next == '!')
            return false;

        // The parser looks for the end only after "<?", so "<?>" does not end an instruction.
        if (next == '?')
            return skipPast ("?>", 2);

        if (next == '/')
        {
            // Without this the depth could go negative and a later unclosed element would bring it
            // back to zero: "</a><b>" would pass as balanced.
            if (depth == 0)
                return false;

            --depth;
            return skipPast (">", 0);
        }

        ++position;

        if (! readName())
            return false;

        // Counted before the tag's end is known, so a self-closing element still adds a level:
        // "<a><b/></a>" runs through depths 1, 2, 1, 0 and gives 2.
        deepest = std::max (deepest, ++depth);

        // Each pass either ends the tag or takes one whole attribute. If the text runs out, peek
        // gives NUL and readName fails, so a cut tag is refused.
        for (;;)
        {
            skipSpaces();

            if (startsWith ("/>"))
            {
                position += 2;
                --depth;
                return true;
            }

            if (peek() == '>')
            {
                ++position;
                return true;
            }

            if (! readName())
                return false;

            skipSpaces();

            if (peek() != '=')
                return false;

            ++position;
            skipSpaces();

            if ((peek() != '"' && peek() != '\'') || ! readQuoted())
                return false;
        }
    }

    // Not owned: the caller's characters must outlive the scan.
    std::string_view text;
    std::size_t position = 0;
    int depth = 0;
    int deepest = 0;
};
} // namespace

std::optional<int> plainXmlNestingDepth (std::string_view text)
{
    // Each scanner serves one run, since position, depth and deepest are not reset.
    return Scanner { text }.run();
}
