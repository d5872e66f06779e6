/*
 * Checks that bytes form well-formed UTF-8 by walking them one sequence at a time. An ASCII byte
 * passes alone. Otherwise the lead byte gives the number of continuation bytes and the first
 * code-point bits, and the decoded value is then checked against the limits for its length.
 */
#include "veskit/QZUtf8.h"

#include <cstdint>

namespace veskit {

bool qzIsUtf8(std::string_view bytes) {
    std::size_t i = 0, n = bytes.size();
    while (i < n) {
        auto c = static_cast<std::uint8_t>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // All continuation bytes must lie inside the text: a lead byte at i with extra 2 needs
        // indices i+1 and i+2, so i+2 must be below n.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // This is the smallest code point each length may carry; C0 80 decodes to 0, which is
        // below 0x80, so that overlong two-byte form is refused.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace veskit
