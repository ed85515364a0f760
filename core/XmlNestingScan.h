#pragma once

#include <optional>
#include <string_view>

// How deeply the elements of an XML text nest, found without building anything, so that a text
// too deep for a recursive parser can be refused before it is parsed. Answers nothing for text
// whose reading would depend on more than plain markup: anything but well-formed UTF-8, a tag
// that is not strictly `<name attribute="value" ...>`, `/>` or `</name>`, a declaration, comment
// or CDATA section (`<!`), an element left open, or an entity other than the five named ones and
// numeric character references. A lenient parser reads such text in ways a scan cannot vouch for.
std::optional<int> plainXmlNestingDepth (std::string_view text);
