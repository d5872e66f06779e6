#pragma once

// What the image-drawing tools share: the resources folder from the command
// line, the writing of one drawing as a "@2x" PNG file into it, and the
// strokes and glyphs that several tools draw.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <initializer_list>
#include <utility>

#include "platform/foundation/Files.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"

namespace drawing {

constexpr double kScale = 2;

// The one argument, the resources folder; nothing (with the usage on stderr) otherwise.
inline std::optional<std::filesystem::path> folderArgument(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return std::nullopt;
    }
    return std::filesystem::path(argv[1]);
}

// The whole of a drawing tool's main: `drawAll` draws into the folder the one
// argument names. Exit code 2 for a wrong call, 1 when a picture failed.
inline int runTool(int argc, char** argv, const std::function<bool(const std::filesystem::path&)>& drawAll) {
    const auto folder = folderArgument(argc, argv);
    if (!folder) return 2;
    return drawAll(*folder) ? 0 : 1;
}

// Draws `size` points at scale 2 and writes "<folder>/<name>@2x.png" (its path
// on stdout); false, with the path on stderr, when it could not be drawn or written.
inline bool writePng(const std::filesystem::path& folder, const std::string& name, ui::Size size,
                     const std::function<void(ui::GraphicsContext&)>& draw) {
    auto image = ui::drawImage(size, kScale, draw);
    auto png = image ? ui::pngData(*image) : foundation::Data{};
    const auto path = folder / (name + "@2x.png");
    if (png.empty() ||
        !foundation::files::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                            0644)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Straight lines through the points (closed back to the first when asked), of that width.
inline ui::BezierPath polyline(std::initializer_list<ui::Point> points, double width, bool closed = false) {
    ui::BezierPath p;
    bool first = true;
    for (const auto& point : points) {
        if (first) p.moveTo(point);
        else p.lineTo(point);
        first = false;
    }
    if (closed) p.close();
    p.lineWidth = width;
    return p;
}

inline void strokeOval(ui::GraphicsContext& c, ui::Rect r, double line, const ui::Color& color) {
    auto path = ui::BezierPath::ovalInRect(r);
    path.lineWidth = line;
    c.strokePath(path, color);
}

inline void strokeLine(ui::GraphicsContext& c, ui::Point a, ui::Point b, double line, const ui::Color& color) {
    c.strokePath(polyline({a, b}, line), color);
}

// Strokes the lines through the points, in order.
inline void strokePolyline(ui::GraphicsContext& c, std::initializer_list<ui::Point> points, double line,
                           const ui::Color& color) {
    c.strokePath(polyline(points, line), color);
}

// The outline of a message bubble with its tail, in a square of side s.
inline void speechBubble(ui::GraphicsContext& c, double s, double line, const ui::Color& color) {
    ui::BezierPath bubble = ui::BezierPath::roundedRect({s * 0.1, s * 0.14, s * 0.8, s * 0.56}, s * 0.12);
    bubble.lineWidth = line;
    c.strokePath(bubble, color);
    strokePolyline(c, {{s * 0.3, s * 0.7}, {s * 0.26, s * 0.88}, {s * 0.46, s * 0.7}}, line, color);
}

// A QR-code mark in a square of side s: three finder squares and a few modules.
inline void qrCode(ui::GraphicsContext& c, double s, const ui::Color& color) {
    const double line = s * 0.07;
    for (auto [x, y] : {std::pair{0.08, 0.08}, std::pair{0.58, 0.08}, std::pair{0.08, 0.58}}) {
        c.strokeRoundedRect({s * x, s * y, s * 0.34, s * 0.34}, s * 0.04, line, color);
        c.fillRect({s * (x + 0.11), s * (y + 0.11), s * 0.12, s * 0.12}, color);
    }
    for (auto [x, y] : {std::pair{0.6, 0.6}, std::pair{0.8, 0.6}, std::pair{0.7, 0.7}, std::pair{0.6, 0.8},
                        std::pair{0.82, 0.82}})
        c.fillRect({s * x, s * y, s * 0.12, s * 0.12}, color);
}

}  // namespace drawing
