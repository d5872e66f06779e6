// Draws the home screen's bundle images (the icon placeholder, the app-center
// and settings icons, the recommend mark, the arrows, the device icon, the
// side panel's open and close arrows and its protection icons) as
// "@2x" PNG files into the folder given as the argument:
//   lumenhall-draw-home-images lumenhall/resources

#include <cmath>
#include <array>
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

// A chevron pointing down (or up), open towards the other side.
ui::BezierPath vee(double x0, double y0, double w, double h, bool up, double line) {
    ui::BezierPath p;
    p.moveTo({x0, up ? y0 + h : y0});
    p.lineTo({x0 + w / 2, up ? y0 : y0 + h});
    p.lineTo({x0 + w, up ? y0 + h : y0});
    p.lineWidth = line;
    return p;
}

// The protections of the security level, 45 points square, drawn in `color`.
void drawPadlock(ui::GraphicsContext& c, const ui::Color& color) {
    ui::BezierPath shackle = ui::BezierPath::arc({22.5, 18}, 7, M_PI, 2 * M_PI, true);
    shackle.lineWidth = 2.5;
    c.strokePath(shackle, color);
    c.strokeRoundedRect({11, 18, 23, 18}, 3, 2.5, color);
    for (int i = 0; i < 3; ++i) c.fillEllipse({15.5 + 5.5 * i, 25.5, 3, 3}, color);
}

void drawPattern(ui::GraphicsContext& c, const ui::Color& color) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) c.fillEllipse({9.5 + 11 * col, 9.5 + 11 * row, 4, 4}, color);
    ui::BezierPath stroke;
    stroke.moveTo({11.5, 11.5});
    stroke.lineTo({22.5, 22.5});
    stroke.lineTo({33.5, 11.5});
    stroke.lineTo({33.5, 33.5});
    stroke.lineWidth = 1.8;
    c.strokePath(stroke, color);
}

void drawFingerprint(ui::GraphicsContext& c, const ui::Color& color) {
    for (int i = 0; i < 4; ++i) {
        ui::BezierPath ridge = ui::BezierPath::arc({22.5, 24}, 4 + 4 * i, M_PI * 1.1, M_PI * 1.9 + 0.9, true);
        ridge.lineWidth = 1.8;
        c.strokePath(ridge, color);
    }
}

void drawFace(ui::GraphicsContext& c, const ui::Color& color) {
    const double a = 9, b = 36, len = 7;
    for (const auto& [x, y, dx, dy] : {std::array<double, 4>{a, a, 1, 1}, {b, a, -1, 1}, {a, b, 1, -1}, {b, b, -1, -1}}) {
        ui::BezierPath corner;
        corner.moveTo({x, y + dy * len});
        corner.lineTo({x, y});
        corner.lineTo({x + dx * len, y});
        corner.lineWidth = 2;
        c.strokePath(corner, color);
    }
    c.fillRect({17, 17, 2, 4}, color);
    c.fillRect({26, 17, 2, 4}, color);
    ui::BezierPath smile = ui::BezierPath::arc({22.5, 24}, 5, 0.2 * M_PI, 0.8 * M_PI, true);
    smile.lineWidth = 2;
    c.strokePath(smile, color);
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

// Draws every picture of this tool into `folder`; false when one failed.
bool drawAll(const std::filesystem::path& folder) {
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

    // The skin's settings icon over the banner of the alternative home screen: a white gear.
    ok &= drawing::writePng(folder, "setIcon", {25, 25}, [](ui::GraphicsContext& c) {
        drawGear(c, {12.5, 12.5}, 11, 7.5, ui::Color::white(), ui::Color::rgb(74, 144, 226));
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
    // The side panel's policy rows: open ("ic_more") and close ("ic_arrow_close").
    ok &= drawing::writePng(folder, "ic_more", {14, 8}, [](ui::GraphicsContext& c) {
        c.strokePath(vee(1, 1, 12, 6, false, 1.6), ui::Color::white(1, 0.7));
    });
    ok &= drawing::writePng(folder, "ic_arrow_close", {14, 8}, [](ui::GraphicsContext& c) {
        c.strokePath(vee(1, 1, 12, 6, true, 1.6), ui::Color::white(1, 0.7));
    });

    // The security level's protections: dim when off, lit ("_c") when on.
    using Drawer = void (*)(ui::GraphicsContext&, const ui::Color&);
    const std::pair<const char*, Drawer> protections[] = {{"ic_complex_l", drawPadlock},
                                                          {"ic_gesture_l", drawPattern},
                                                          {"ic_fingerprint_l", drawFingerprint},
                                                          {"ic_faceid_l", drawFace}};
    for (const auto& [name, draw] : protections) {
        const Drawer drawer = draw;
        ok &= drawing::writePng(folder, name, {45, 45}, [drawer](ui::GraphicsContext& c) {
            c.strokeRoundedRect({1, 1, 43, 43}, 22, 1.2, ui::Color::white(1, 0.25));
            drawer(c, ui::Color::white(1, 0.4));
        });
        ok &= drawing::writePng(folder, std::string(name) + "_c", {45, 45}, [drawer](ui::GraphicsContext& c) {
            c.fillEllipse({0, 0, 45, 45}, ui::Color::rgb(68, 191, 151, 0.35));
            drawer(c, ui::Color::white());
        });
    }

    // The default wallpaper: bands from deep to lighter blue.
    ok &= drawing::writePng(folder, "rynbg", {375, 667}, [](ui::GraphicsContext& c) {
        const int bands = 48;
        for (int i = 0; i < bands; ++i) {
            const double t = static_cast<double>(i) / (bands - 1);
            c.fillRect({0, 667.0 * i / bands, 375, 667.0 / bands + 1},
                       ui::Color{0.05 + 0.15 * t, 0.22 + 0.25 * t, 0.45 + 0.3 * t, 1});
        }
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) { return drawing::runTool(argc, argv, drawAll); }
