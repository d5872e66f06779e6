// Draws the H5 runner's bar images (close, back, forward, refresh) as "@2x"
// PNG files into the folder given as the argument:
//   lumenhall-draw-h5-images lumenhall/resources

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "../DrawingCommon.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"

namespace {

constexpr double kSide = 22;
constexpr double kLine = 2;

const ui::Color kInk = ui::Color::rgb(51, 51, 51);

bool write(const std::filesystem::path& folder, const std::string& name,
           const std::function<void(ui::GraphicsContext&)>& draw) {
    return drawing::writePng(folder, name, {kSide, kSide}, draw);
}

ui::BezierPath polyline(std::initializer_list<ui::Point> points) { return drawing::polyline(points, kLine); }

// Draws every picture of this tool into `folder`; false when one failed.
bool drawAll(const std::filesystem::path& folder) {
    bool ok = true;

    // Close: a cross.
    ok &= write(folder, "Close_H", [](ui::GraphicsContext& c) {
        c.strokePath(polyline({{5, 5}, {17, 17}}), kInk);
        c.strokePath(polyline({{17, 5}, {5, 17}}), kInk);
    });
    // Back and forward: chevrons.
    ok &= write(folder, "LeftArrow_H", [](ui::GraphicsContext& c) {
        c.strokePath(polyline({{14, 4}, {7, 11}, {14, 18}}), kInk);
    });
    ok &= write(folder, "RightArrow_H", [](ui::GraphicsContext& c) {
        c.strokePath(polyline({{8, 4}, {15, 11}, {8, 18}}), kInk);
    });
    // Refresh: an open circle with an arrow head at its end.
    ok &= write(folder, "Refresh_H", [](ui::GraphicsContext& c) {
        ui::BezierPath ring = ui::BezierPath::arc({11, 11}, 7, -M_PI / 3, 3 * M_PI / 2, true);
        ring.lineWidth = kLine;
        c.strokePath(ring, kInk);
        ui::BezierPath head;
        head.moveTo({11, 1});
        head.lineTo({16, 4});
        head.lineTo({11, 7.5});
        head.close();
        c.fillPath(head, kInk);
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) { return drawing::runTool(argc, argv, drawAll); }
