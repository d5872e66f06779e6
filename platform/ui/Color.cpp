/*
 * Converts colours between unit-range components, packed 0xRRGGBB or 0xRRGGBBAA integers and hex
 * text, and computes luminance. rgba32 rounds each component to a byte, and hexString and equality
 * are both built on it.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {
std::uint32_t toByte(double v) {
    // Written as !(v > 0) so that NaN maps to 0 as well as negatives; for example, 0.5 becomes
    // lround(127.5) = 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint32_t>(std::lround(v * 255));
}
}  // namespace

Color Color::fromHex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color Color::fromRGBA32(std::uint32_t rgba) {
    return {((rgba >> 24) & 0xFF) / 255.0, ((rgba >> 16) & 0xFF) / 255.0, ((rgba >> 8) & 0xFF) / 255.0,
            (rgba & 0xFF) / 255.0};
}

std::optional<Color> Color::fromHexString(const std::string& text) {
    std::string s = text;
    if (s.size() >= 1 && s[0] == '#') s.erase(0, 1);
    else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
    // Once the prefix is stripped, only six or eight digits are accepted: six are read as RGB with
    // full alpha, eight as RGBA.
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    auto v = static_cast<std::uint32_t>(std::stoul(s, nullptr, 16));
    return s.size() == 6 ? fromHex(v) : fromRGBA32(v);
}

std::uint32_t Color::rgba32() const {
    return (toByte(r) << 24) | (toByte(g) << 16) | (toByte(b) << 8) | toByte(a);
}

std::string Color::hexString() const {
    char buf[16];
    auto v = rgba32();
    // A fully opaque colour drops the alpha byte, so white gives "#FFFFFF" rather than
    // "#FFFFFFFF".
    if ((v & 0xFF) == 0xFF) std::snprintf(buf, sizeof buf, "#%06X", v >> 8);
    else std::snprintf(buf, sizeof buf, "#%08X", v);
    return buf;
}

double Color::luminance() const {
    const double alpha = std::clamp(a, 0.0, 1.0);
    auto linear = [alpha](double c) {
        c = std::clamp(c, 0.0, 1.0) * alpha + (1 - alpha);  // over white
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // A fully transparent colour composites to white and so returns 0.2126 + 0.7152 + 0.0722 = 1.
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

}  // namespace ui
