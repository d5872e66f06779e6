// Draws the home screen's bundle images (the icon placeholder, the app-center
// and settings icons, the recommend mark, the arrows and the device icon) as
// "@2x" PNG files into the folder given as the argument:
//   lumenhall-draw-home-images lumenhall/resources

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

ui::BezierPath chevron(double x0, double y0, double w, double h, double line) {
    ui::BezierPath p;
    p.moveTo({x0, y0});
    p.lineTo({x0 + w, y0 + h / 2});
    p.lineTo({x0, y0 + h});
    p.lineWidth = line;
    return p;
}

// A gear: a ring of teeth around a hole.
void drawGear(ui::GraphicsContext& c, ui::Point centre, double outer, double inner, const ui::Color& color,
              const ui::Color& hole) {
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        ui::BezierPath tooth;
        const double half = 0.22;
        tooth.moveTo({centre.x + inner * std::cos(a - half * 1.6), centre.y + inner * std::sin(a - half * 1.6)});
        tooth.lineTo({centre.x + outer * std::cos(a - half), centre.y + outer * std::sin(a - half)});
        tooth.lineTo({centre.x + outer * std::cos(a + half), centre.y + outer * std::sin(a + half)});
        tooth.lineTo({centre.x + inner * std::cos(a + half * 1.6), centre.y + inner * std::sin(a + half * 1.6)});
        tooth.close();
        c.fillPath(tooth, color);
    }
    c.fillEllipse({centre.x - inner, centre.y - inner, inner * 2, inner * 2}, color);
    const double r = inner * 0.45;
    c.fillEllipse({centre.x - r, centre.y - r, r * 2, r * 2}, hole);
}

}  // namespace

int main(int argc, char** argv) {
    const auto argument = drawing::folderArgument(argc, argv);
    if (!argument) return 2;
    const std::filesystem::path& folder = *argument;
    bool ok = true;

    // The placeholder of an application's picture: a grey tile with a rounded square.
    ok &= drawing::writePng(folder, "app默认图标", {60, 60}, [](ui::GraphicsContext& c) {
        c.fillRoundedRect({0, 0, 60, 60}, 12, ui::Color::rgb(214, 220, 228));
        c.strokeRoundedRect({18, 18, 24, 24}, 6, 3, ui::Color::rgb(160, 170, 184));
        c.fillEllipse({26, 26, 8, 8}, ui::Color::rgb(160, 170, 184));
    });

    // The app center: a blue tile with a white bag.
    ok &= drawing::writePng(folder, "appStoreIcon", {60, 60}, [](ui::GraphicsContext& c) {
        c.fillRoundedRect({0, 0, 60, 60}, 12, ui::Color::rgb(1, 141, 238));
        c.fillRoundedRect({15, 22, 30, 24}, 4, ui::Color::white());
        ui::BezierPath handle = ui::BezierPath::arc({30, 22}, 8, M_PI, 2 * M_PI, true);
        handle.lineWidth = 3;
        c.strokePath(handle, ui::Color::white());
        c.fillEllipse({21, 27, 4, 4}, ui::Color::rgb(1, 141, 238));
        c.fillEllipse({35, 27, 4, 4}, ui::Color::rgb(1, 141, 238));
    });

    // The settings: a grey tile with a gear.
    ok &= drawing::writePng(folder, "SettingsIcon", {60, 60}, [](ui::GraphicsContext& c) {
        c.fillRoundedRect({0, 0, 60, 60}, 12, ui::Color::rgb(120, 128, 140));
        drawGear(c, {30, 30}, 20, 14, ui::Color::rgb(235, 238, 242), ui::Color::rgb(120, 128, 140));
    });

    // The recommend mark: an orange disc with a white star.
    ok &= drawing::writePng(folder, "recommand", {20, 20}, [](ui::GraphicsContext& c) {
        c.fillEllipse({0, 0, 20, 20}, ui::Color::rgb(255, 149, 0));
        ui::BezierPath star;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 7 : 3;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const ui::Point p{10 + r * std::cos(a), 10.5 + r * std::sin(a)};
            if (i == 0) star.moveTo(p);
            else star.lineTo(p);
        }
        star.close();
        c.fillPath(star, ui::Color::white());
    });

    // The arrows of the message rows, of the settings rows and of the profile
    // block (which tints it white).
    ok &= drawing::writePng(folder, "msg_more", {7, 11}, [](ui::GraphicsContext& c) {
        c.strokePath(chevron(1, 1, 5, 9, 1.5), ui::Color::rgb(169, 185, 186));
    });
    ok &= drawing::writePng(folder, "settings_more", {8, 13}, [](ui::GraphicsContext& c) {
        c.strokePath(chevron(1.2, 1.2, 5.6, 10.6, 1.6), ui::Color::rgb(199, 199, 204));
    });

    // A phone outline for the used-devices rows.
    ok &= drawing::writePng(folder, "deviceicon", {11, 16}, [](ui::GraphicsContext& c) {
        c.strokeRoundedRect({1, 1, 9, 14}, 2, 1.4, ui::Color::white());
        c.fillRect({4, 12, 3, 1.2}, ui::Color::white());
    });
    // The default wallpaper: bands from deep to lighter blue.
    ok &= drawing::writePng(folder, "rynbg", {375, 667}, [](ui::GraphicsContext& c) {
        const int bands = 48;
        for (int i = 0; i < bands; ++i) {
            const double t = static_cast<double>(i) / (bands - 1);
            c.fillRect({0, 667.0 * i / bands, 375, 667.0 / bands + 1},
                       ui::Color{0.05 + 0.15 * t, 0.22 + 0.25 * t, 0.45 + 0.3 * t, 1});
        }
    });
    return ok ? 0 : 1;
}
