#pragma once

// A colour: red, green, blue and alpha as floats from 0 to 1.

#include <cstdint>
#include <optional>
#include <string>

namespace ui {

struct Color {
    double r = 0, g = 0, b = 0, a = 0;  // red, green, blue, alpha

    // Components of 0-255 (alpha 0-1), as screens write them.
    static Color rgb(double red, double green, double blue, double alpha = 1) {
        return {red / 255, green / 255, blue / 255, alpha};
    }
    static Color white(double w, double alpha = 1) { return {w, w, w, alpha}; }
    // 0xRRGGBB with the given alpha.
    static Color fromHex(std::uint32_t rgb, double alpha = 1);
    // 0xRRGGBBAA.
    static Color fromRGBA32(std::uint32_t rgba);
    // "#RRGGBB", "RRGGBB", "0xRRGGBB" or the same with AA appended; nullopt when unreadable.
    [[nodiscard]] static std::optional<Color> fromHexString(const std::string& text);

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }
    // The platform's default tint (a blue).
    static Color systemBlue() { return {0, 122.0 / 255, 1, 1}; }

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // 0xRRGGBBAA, each component rounded to a byte.
    std::uint32_t rgba32() const;
    // "#RRGGBB", or "#RRGGBBAA" when not opaque.
    std::string hexString() const;
    // Relative luminance, 0 (black) to 1 (white), of the colour laid over white.
    double luminance() const;
    // Equal when every component rounds to the same byte.
    friend bool operator==(const Color& a, const Color& b) { return a.rgba32() == b.rgba32(); }
};

}  // namespace ui
