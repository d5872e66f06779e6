/*
 * Maps UTF-16 code-unit positions to UTF-8 byte positions by walking the text one sequence at a
 * time with step. Each call walks from the start, so its cost grows with the text.
 */
#include "platform/ui/Utf16.h"

#include <algorithm>

namespace ui::utf16 {

namespace {
// Length in bytes and in UTF-16 units of the sequence starting at p.
void step(std::string_view s, std::size_t p, std::size_t& bytes, std::size_t& units) {
    auto c = static_cast<unsigned char>(s[p]);
    // The lead byte picks the length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4); a stray
    // continuation byte or any other byte counts as one.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end, or with a bad continuation byte, falls back to one byte, so
    // the walk always advances.
    if (p + n > s.size()) n = 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[p + i]) & 0xC0) != 0x80) {
            n = 1;
            break;
        }
    bytes = n;
    // Only four-byte sequences need a surrogate pair.
    units = n == 4 ? 2 : 1;
}
}  // namespace

std::size_t length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t p = 0; p < s.size();) {
        std::size_t b, u;
        step(s, p, b, u);
        p += b;
        units += u;
    }
    return units;
}

std::size_t byteOffset(std::string_view s, std::size_t target) {
    std::size_t units = 0, p = 0;
    while (p < s.size()) {
        std::size_t b, u;
        step(s, p, b, u);
        // Stopping before a character that would pass the target puts an offset inside a pair at
        // the pair's start: in "a😀", unit 2 maps to byte 1.
        if (units + u > target) break;
        p += b;
        units += u;
    }
    return p;
}

std::string substring(std::string_view s, TextRange r) {
    auto from = byteOffset(s, r.location);
    auto to = byteOffset(s, r.location + r.length);
    return std::string(s.substr(from, std::max(from, to) - from));
}

TextRange characterBefore(std::string_view s, std::size_t location) {
    if (location == 0) return {0, 0};
    auto end = byteOffset(s, location);
    std::size_t start = end;
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) break;
    }
    std::size_t bytes, units;
    step(s, start, bytes, units);
    // Keeps the range from starting before 0: location 1 inside a leading pair gives {0, 1}.
    units = std::min(units, location);
    return {location - units, units};
}

std::string replace(std::string_view s, TextRange r, std::string_view with) {
    auto from = byteOffset(s, r.location);
    auto to = std::max(from, byteOffset(s, r.location + r.length));
    std::string out(s.substr(0, from));
    out += with;
    out += s.substr(to);
    return out;
}

}  // namespace ui::utf16
