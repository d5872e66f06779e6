#pragma once

// A font: family name (empty: the system font), size in points, bold or not.

#include <string>

namespace ui {

struct Font {
    std::string name;
    double size = 17;
    bool bold = false;

    static Font systemFont(double size) { return {"", size, false}; }
    static Font boldSystemFont(double size) { return {"", size, true}; }
    static Font named(std::string name, double size) { return {std::move(name), size, false}; }
    // "System 17", "System-Bold 14", "PingFangSC-Regular 12".
    std::string description() const {
        std::string n = name.empty() ? "System" : name;
        if (bold) n += "-Bold";
        auto sz = std::to_string(size);
        sz.erase(sz.find_last_not_of('0') + 1);
        if (!sz.empty() && sz.back() == '.') sz.pop_back();
        return n + " " + sz;
    }
    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace ui
