/*
 * Parses colour texts: comma-separated decimal components or a base-16 number for
 * colorWithRGBAString, and six hex digits for colorWithHexString.
 */
#include "view/widgets/UIColor+QZ.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace qzcolor {

namespace {
// Keeps empty parts: "1,,3," gives "1", "", "3" and "".
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}
double floatOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
}  // namespace

std::optional<ui::Color> colorWithRGBAString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (text->find(',') != std::string::npos) {
        auto parts = split(*text, ',');
        // Alpha is read only with exactly four parts; with five or more the extras are ignored and
        // alpha is 1. "255,128,0" gives 1, 0.502, 0, 1.
        parts.resize(std::max<std::size_t>(parts.size(), 3));  // fewer than three parts: missing ones read 0
        double alpha = parts.size() == 4 ? floatOf(parts[3]) / 255.0 : 1.0;
        return ui::Color{floatOf(parts[0]) / 255.0, floatOf(parts[1]) / 255.0, floatOf(parts[2]) / 255.0, alpha};
    }
    std::string hex = *text;
    // An eight-character text gets FF appended, so "0x336699" reads as 0x336699FF: 0.2, 0.4, 0.6,
    // 1. Text strtoull cannot read gives 0, so all four components are 0.
    if (hex.size() == 8) hex += "FF";
    unsigned long long v = std::strtoull(hex.c_str(), nullptr, 16);
    auto byte = [&](int shift) { return static_cast<double>((v >> shift) & 0xFF) / 255.0; };
    return ui::Color{byte(24), byte(16), byte(8), byte(0)};
}

ui::Color colorWithHexString(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    auto last = text.find_last_not_of(" \t\r\n");
    std::string s = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The prefixes are stripped only from texts longer than five characters; " #ff8000 " becomes
    // "FF8000", which gives 1, 0.502, 0, 1.
    if (s.size() > 5) {
        if (s.rfind("0X", 0) == 0) s.erase(0, 2);
        if (s.rfind("#", 0) == 0) s.erase(0, 1);
    }
    if (s.size() != 6) return ui::Color::clear();
    auto component = [&](std::size_t at) {
        std::string pair = s.substr(at, 2);
        return static_cast<double>(std::strtoul(pair.c_str(), nullptr, 16)) / 255.0;
    };
    return ui::Color{component(0), component(2), component(4), 1.0};
}

}  // namespace qzcolor
