#pragma once

// Unicode helpers on UTF-8 text, over ICU. Invalid UTF-8 sequences are read
// as U+FFFD. Safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::text {

std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);
bool isValidUtf8(std::string_view bytes);

// White space and line breaks: the separators (Zs, Zl, Zp), U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
// The text without leading and trailing white space and line breaks.
std::string trimWhitespaceAndNewlines(std::string_view utf8);

// The pieces of the text between the separators, in order, empty ones kept;
// the whole text as one piece when the separator is not in it. Bytes, not
// characters: the separator must not be empty.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// Where a line may end, as byte offsets after the break, in order; the last
// is the text's end. `hard` marks a break that must be taken (after a line
// feed or paragraph separator).
struct LineBreak {
    std::size_t offset = 0;
    bool hard = false;
};
std::vector<LineBreak> lineBreaks(std::string_view utf8);

// Byte offsets where user-perceived characters (grapheme clusters) end, in order.
std::vector<std::size_t> graphemeEnds(std::string_view utf8);

// Byte length of the longest start of the text that holds at most `maxUnits`
// UTF-16 units and ends on a whole user-perceived character (so no surrogate
// pair or combining sequence is split). Reads only as far as the cut.
std::size_t wholeCharacterPrefix(std::string_view utf8, std::size_t maxUnits);

}  // namespace foundation::text
