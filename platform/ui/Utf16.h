#pragma once

// UTF-16 lengths and ranges over UTF-8 text: text ranges of the toolkit count
// UTF-16 code units, as the platform's do, while texts are held as UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace ui::utf16 {

// Number of UTF-16 code units of the UTF-8 text (invalid bytes count one each).
std::size_t length(std::string_view utf8);
// Byte offset of the UTF-16 unit offset `units` (clamped to the text's end;
// an offset inside a surrogate pair moves to the pair's start).
std::size_t byteOffset(std::string_view utf8, std::size_t units);
// The part of the text in the range (clamped).
std::string substring(std::string_view utf8, TextRange range);
// The range of the character (one or two units) that ends at `location`.
TextRange characterBefore(std::string_view utf8, std::size_t location);
// The text with the range (clamped) replaced.
std::string replace(std::string_view utf8, TextRange range, std::string_view with);

}  // namespace ui::utf16
