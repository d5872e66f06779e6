#include "platform/ui/TextMeasure.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
TextMeasure::Measurer& installed() {
    static TextMeasure::Measurer m;
    return m;
}

// Decodes one UTF-8 code point at p (an invalid byte reads as itself).
char32_t decode(const std::string& s, std::size_t& p) {
    auto c = static_cast<unsigned char>(s[p]);
    int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (p + n > s.size()) n = 1;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[p + i]) & 0x3F);
    p += n;
    return cp;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}
}  // namespace

Size TextMeasure::measure(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    if (installed()) return installed()(text, font, maxWidth, maxLines);
    return estimate(text, font, maxWidth, maxLines);
}

double TextMeasure::lineHeight(const Font& font) { return std::ceil(font.size * 1.2); }

void TextMeasure::setMeasurer(Measurer measurer) { installed() = std::move(measurer); }

Size TextMeasure::estimate(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    if (text.empty()) return {0, 0};
    double factor = font.bold ? 1.05 : 1.0;
    double widest = 0, line = 0;
    int lines = 1;
    for (std::size_t p = 0; p < text.size();) {
        char32_t c = decode(text, p);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        double w = (isWide(c) ? font.size : font.size * 0.5) * factor;
        if (maxWidth > 0 && line > 0 && line + w > maxWidth) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += w;
    }
    widest = std::max(widest, line);
    if (maxLines > 0) lines = std::min(lines, maxLines);
    if (maxWidth > 0) widest = std::min(widest, maxWidth);
    return {std::ceil(widest), lines * lineHeight(font)};
}

}  // namespace ui
