// Draws the images of the home screen's first-use guides ("TeachIntroduce_1"
// to "_5") as "@2x" PNG files into the folder given as the argument:
//   lumenhall-draw-guide-images lumenhall/resources
// They are drawn white on transparent: the guides show them over a dimmed layer.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "../DrawingCommon.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"

namespace {

const ui::Color kWhite = ui::Color::white();
const ui::Color kGlow = ui::Color::white().withAlpha(0.35);
const ui::Color kBubble = ui::Color::rgb(1, 141, 238);

// Dots along a straight line, `gap` apart.
void dottedLine(ui::GraphicsContext& c, ui::Point from, ui::Point to, double gap, double radius) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const int dots = static_cast<int>(length / gap);
    for (int i = 0; i <= dots; ++i) {
        const double t = dots ? static_cast<double>(i) / dots : 0;
        const ui::Point p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        c.fillEllipse({p.x - radius, p.y - radius, radius * 2, radius * 2}, kWhite);
    }
}

// A blue speech bubble with a title and a line of text.
void bubble(ui::GraphicsContext& c, const ui::Rect& r, const std::string& title, const std::string& text) {
    c.fillRoundedRect(r, 12, kBubble);
    c.strokeRoundedRect(r, 12, 1.5, kWhite);
    c.drawText(title, {r.x() + 12, r.y() + 8, r.width() - 24, 22}, ui::Font::boldSystemFont(16), kWhite);
    c.drawText(text, {r.x() + 12, r.y() + 30, r.width() - 24, 18}, ui::Font::systemFont(12), kWhite,
               ui::TextAlignment::Left, 1);
}

// Draws every picture of this tool into `folder`; false when one failed.
bool drawAll(const std::filesystem::path& folder) {
    bool ok = true;

    // The frame around the recommended application's icon (80 × 80).
    ok &= drawing::writePng(folder, "TeachIntroduce_1", {80, 80}, [](ui::GraphicsContext& c) {
        c.strokeRoundedRect({2, 2, 76, 76}, 18, 3, kGlow);
        c.strokeRoundedRect({6, 6, 68, 68}, 15, 2, kWhite);
    });

    // The explanation under the recommended application, below the arrow's end (240 × 90).
    ok &= drawing::writePng(folder, "TeachIntroduce_2", {240, 90}, [](ui::GraphicsContext& c) {
        bubble(c, {1, 38, 238, 51}, "推荐应用 · Recommended", "点击安装 · Tap to install");
    });

    // The explanation over the app-center icon (230 × 70).
    ok &= drawing::writePng(folder, "TeachIntroduce_3", {230, 70}, [](ui::GraphicsContext& c) {
        bubble(c, {1, 6, 228, 58}, "应用商店 · App center", "安装与更新 · Install and update");
    });

    // The marker around the app-center icon in the dock (75 × 75).
    ok &= drawing::writePng(folder, "TeachIntroduce_4", {75, 75}, [](ui::GraphicsContext& c) {
        c.strokeRoundedRect({2, 2, 71, 71}, 17, 3, kGlow);
        c.strokeRoundedRect({5.5, 5.5, 64, 64}, 14, 2, kWhite);
    });

    // The arrow from the explanation up to the icon (40 × 80).
    ok &= drawing::writePng(folder, "TeachIntroduce_5", {40, 80}, [](ui::GraphicsContext& c) {
        dottedLine(c, {20, 14}, {20, 44}, 5, 1.4);
        ui::BezierPath head;
        head.moveTo({20, 4});
        head.lineTo({28, 16});
        head.lineTo({12, 16});
        head.close();
        c.fillPath(head, kWhite);
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) { return drawing::runTool(argc, argv, drawAll); }
