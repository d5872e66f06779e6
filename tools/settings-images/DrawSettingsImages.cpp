// Draws the settings screens' images as "@2x" PNG files into the folder
// given as the argument: the row icons of the settings list (a white glyph on
// a rounded tile of its own colour, 24 points square) and of the alternative
// list (names ending in "208": the glyph alone in the tile's colour), the application icon
// of the about page, the chosen-wallpaper mark, the password rule mark and
// the feedback screen's check boxes, the my-settings marks and clear button.
//   lumenhall-draw-settings-images lumenhall/resources

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "../DrawingCommon.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"

namespace {

using drawing::strokeLine;
using drawing::strokePolyline;
using drawing::strokeOval;
using ui::BezierPath;
using ui::Color;
using ui::GraphicsContext;

constexpr double kSide = 24;
const Color kGlyph = Color::white();

void strokeArc(GraphicsContext& c, ui::Point centre, double radius, double from, double to, double line,
               const Color& color) {
    auto arc = BezierPath::arc(centre, radius, from, to, true);
    arc.lineWidth = line;
    c.strokePath(arc, color);
}

// Each glyph is drawn in a square of side s (the tile's inner part).

// Three by three dots and a stroke through four of them.
void gesture(GraphicsContext& c, double s, const Color& color) {
    const double step = s * 0.33, r = s * 0.07;
    auto dot = [&](int col, int row) -> ui::Point { return {s * 0.17 + col * step, s * 0.17 + row * step}; };
    strokePolyline(c, {dot(0, 0), dot(1, 1), dot(2, 1), dot(2, 2)}, s * 0.07, color);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const auto p = dot(col, row);
            c.fillEllipse({p.x - r, p.y - r, 2 * r, 2 * r}, color);
        }
}

// Arcs of a fingerprint around a low centre.
void fingerprint(GraphicsContext& c, double s, const Color& color) {
    const ui::Point centre{s / 2, s * 0.62};
    for (int i = 0; i < 4; ++i) strokeArc(c, centre, s * (0.1 + 0.11 * i), M_PI * 1.05, M_PI * 1.95, s * 0.06, color);
    strokeLine(c, {s / 2, s * 0.62}, {s / 2, s * 0.86}, s * 0.06, color);
}

// A face between the four corners of a frame.
void faceID(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.07, k = s * 0.22;
    for (auto [x, y, dx, dy] : {std::array{0.08, 0.08, 1.0, 1.0}, std::array{0.92, 0.08, -1.0, 1.0},
                                std::array{0.08, 0.92, 1.0, -1.0}, std::array{0.92, 0.92, -1.0, -1.0}}) {
        strokePolyline(c, {{s * x, s * y + dy * k}, {s * x, s * y}, {s * x + dx * k, s * y}}, line, color);
    }
    strokeLine(c, {s * 0.36, s * 0.36}, {s * 0.36, s * 0.44}, line, color);
    strokeLine(c, {s * 0.64, s * 0.36}, {s * 0.64, s * 0.44}, line, color);
    strokeArc(c, {s / 2, s * 0.52}, s * 0.16, M_PI * 0.2, M_PI * 0.8, line, color);
}

void clock(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    strokeOval(c, {s * 0.1, s * 0.1, s * 0.8, s * 0.8}, line, color);
    strokeLine(c, {s / 2, s / 2}, {s / 2, s * 0.26}, line, color);
    strokeLine(c, {s / 2, s / 2}, {s * 0.68, s * 0.6}, line, color);
}

void bell(GraphicsContext& c, double s, const Color& color) {
    BezierPath body;
    body.moveTo({s * 0.18, s * 0.74});
    body.curveTo({s / 2, s * 0.14}, {s * 0.26, s * 0.6}, {s * 0.24, s * 0.14});
    body.curveTo({s * 0.82, s * 0.74}, {s * 0.76, s * 0.14}, {s * 0.74, s * 0.6});
    body.close();
    c.fillPath(body, color);
    c.fillEllipse({s * 0.4, s * 0.76, s * 0.2, s * 0.14}, color);
}

void globe(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.07;
    strokeOval(c, {s * 0.1, s * 0.1, s * 0.8, s * 0.8}, line, color);
    strokeOval(c, {s * 0.32, s * 0.1, s * 0.36, s * 0.8}, line, color);
    strokeLine(c, {s * 0.1, s / 2}, {s * 0.9, s / 2}, line, color);
    strokeLine(c, {s * 0.18, s * 0.3}, {s * 0.82, s * 0.3}, line * 0.8, color);
    strokeLine(c, {s * 0.18, s * 0.7}, {s * 0.82, s * 0.7}, line * 0.8, color);
}

// A picture: a frame with a sun and two hills.
void picture(GraphicsContext& c, double s, const Color& color) {
    c.strokeRoundedRect({s * 0.08, s * 0.16, s * 0.84, s * 0.68}, s * 0.08, s * 0.07, color);
    c.fillEllipse({s * 0.6, s * 0.28, s * 0.16, s * 0.16}, color);
    BezierPath hills;
    hills.moveTo({s * 0.14, s * 0.78});
    hills.lineTo({s * 0.38, s * 0.46});
    hills.lineTo({s * 0.56, s * 0.66});
    hills.lineTo({s * 0.68, s * 0.54});
    hills.lineTo({s * 0.86, s * 0.78});
    hills.close();
    c.fillPath(hills, color);
}

// A speech bubble with two lines of text.
void feedback(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.07;
    drawing::speechBubble(c, s, line, color);
    strokeLine(c, {s * 0.28, s * 0.35}, {s * 0.72, s * 0.35}, line, color);
    strokeLine(c, {s * 0.28, s * 0.5}, {s * 0.58, s * 0.5}, line, color);
}

// An arrow up out of a tray: a new version.
void version(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    strokeLine(c, {s / 2, s * 0.12}, {s / 2, s * 0.62}, line, color);
    strokePolyline(c, {{s * 0.3, s * 0.32}, {s / 2, s * 0.12}, {s * 0.7, s * 0.32}}, line, color);
    strokePolyline(c, {{s * 0.14, s * 0.6}, {s * 0.14, s * 0.86}, {s * 0.86, s * 0.86}, {s * 0.86, s * 0.6}}, line, color);
}

// A padlock: a shackle over a body with a keyhole.
void padlock(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    strokeArc(c, {s / 2, s * 0.4}, s * 0.2, M_PI, 2 * M_PI, line, color);
    strokeLine(c, {s * 0.3, s * 0.4}, {s * 0.3, s * 0.46}, line, color);
    strokeLine(c, {s * 0.7, s * 0.4}, {s * 0.7, s * 0.46}, line, color);
    c.fillRoundedRect({s * 0.18, s * 0.46, s * 0.64, s * 0.44}, s * 0.08, color);
    c.fillEllipse({s * 0.44, s * 0.56, s * 0.12, s * 0.12}, Color::white());
}

// An "i" in a circle.
void about(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    strokeOval(c, {s * 0.1, s * 0.1, s * 0.8, s * 0.8}, line, color);
    c.fillEllipse({s * 0.45, s * 0.26, s * 0.1, s * 0.1}, color);
    strokeLine(c, {s / 2, s * 0.44}, {s / 2, s * 0.72}, line, color);
}

// Draws every picture of this tool into `folder`; false when one failed.
bool drawAll(const std::filesystem::path& folder) {
    bool ok = true;
    // A row icon: the white glyph on a rounded tile, or (flat) the glyph alone in the tile's colour.
    auto icon = [&](const std::string& name, const Color& tile, void (*draw)(GraphicsContext&, double, const Color&),
                    bool flat = false) {
        ok &= drawing::writePng(folder, name, {kSide, kSide}, [&](GraphicsContext& c) {
            if (!flat) c.fillRoundedRect({0, 0, kSide, kSide}, 5, tile);
            const double inset = flat ? 2 : 4, inner = kSide - 2 * inset;
            // The glyph is drawn on its own and placed into the tile's inner square.
            auto glyph = ui::drawImage({inner, inner}, drawing::kScale,
                                       [&](GraphicsContext& g) { draw(g, inner, flat ? tile : kGlyph); });
            if (glyph) c.drawImage(*glyph, {inset, inset, inner, inner});
        });
    };
    // The wallpapers of the chooser, 750 x 1334 pixels: bands from one colour to another.
    const struct {
        const char* name;
        Color top, bottom;
    } wallpapers[] = {
        {"bizhi1", Color::rgb(20, 24, 60), Color::rgb(110, 70, 140)},
        {"bizhi2", Color::rgb(255, 120, 120), Color::rgb(120, 200, 255)},
        {"bizhi3", Color::rgb(30, 90, 40), Color::rgb(150, 200, 90)},
        {"bizhi4", Color::rgb(0, 60, 120), Color::rgb(60, 180, 200)},
        {"bizhi5", Color::rgb(10, 14, 40), Color::rgb(40, 60, 120)},
        {"bizhi6", Color::rgb(250, 200, 60), Color::rgb(240, 90, 120)},
        {"bizhi7", Color::rgb(90, 160, 240), Color::rgb(220, 240, 255)},
        {"bizhi8", Color::rgb(120, 60, 200), Color::rgb(255, 160, 100)},
        {"bizhi9", Color::rgb(60, 60, 70), Color::rgb(170, 170, 180)},
        {"bizhi10", Color::rgb(100, 70, 40), Color::rgb(210, 170, 110)},
        {"bizhi11", Color::rgb(0, 120, 110), Color::rgb(180, 230, 200)},
    };
    for (const auto& w : wallpapers) {
        ok &= drawing::writePng(folder, w.name, {375, 667}, [&](GraphicsContext& c) {
            const int bands = 48;
            for (int i = 0; i < bands; ++i) {
                const double t = static_cast<double>(i) / (bands - 1);
                const Color band{w.top.r + (w.bottom.r - w.top.r) * t, w.top.g + (w.bottom.g - w.top.g) * t,
                                 w.top.b + (w.bottom.b - w.top.b) * t, 1};
                c.fillRect({0, 667.0 * i / bands, 375, 667.0 / bands + 1}, band);
            }
        });
    }
    // The arrow of the personal information's mobile row, 8 x 15.
    ok &= drawing::writePng(folder, "Label", {8, 15}, [](GraphicsContext& c) {
        strokePolyline(c, {{1.5, 1.5}, {6.5, 7.5}, {1.5, 13.5}}, 1.5, Color::rgb(199, 199, 204));
    });
    // The my-settings list's phone and mail marks (15 x 18) and the entry
    // rows' clear button (30 x 30).
    const Color markBlue = Color::rgb(78, 161, 255);
    ok &= drawing::writePng(folder, "ic_手机", {15, 18}, [&](GraphicsContext& c) {
        auto body = BezierPath::roundedRect({2.5, 0.75, 10, 16.5}, 2);
        body.lineWidth = 1.5;
        c.strokePath(body, markBlue);
        c.fillRect({6, 2.5, 3, 1}, markBlue);
        c.fillEllipse({6.5, 13.2, 2, 2}, markBlue);
    });
    ok &= drawing::writePng(folder, "ic_邮箱", {15, 18}, [&](GraphicsContext& c) {
        auto envelope = BezierPath::roundedRect({0.75, 3.75, 13.5, 10.5}, 1.5);
        envelope.lineWidth = 1.5;
        c.strokePath(envelope, markBlue);
        strokePolyline(c, {{1.5, 4.8}, {7.5, 9.8}, {13.5, 4.8}}, 1.4, markBlue);
    });
    ok &= drawing::writePng(folder, "delete", {30, 30}, [](GraphicsContext& c) {
        c.fillEllipse({7, 7, 16, 16}, Color::rgb(199, 199, 204));
        strokeLine(c, {11.5, 11.5}, {18.5, 18.5}, 1.6, kGlyph);
        strokeLine(c, {18.5, 11.5}, {11.5, 18.5}, 1.6, kGlyph);
    });
    icon("ic_gesture", Color::rgb(61, 96, 254), gesture);
    icon("ic_fingerprint", Color::rgb(255, 94, 87), fingerprint);
    icon("ic_faceidkey", Color::rgb(255, 94, 87), faceID);
    icon("ic_locktime", Color::rgb(255, 159, 10), clock);
    icon("ic_remind", Color::rgb(52, 199, 89), bell);
    icon("ic_language", Color::rgb(10, 132, 255), globe);
    icon("ic_background", Color::rgb(191, 90, 242), picture);
    icon("ic_qrcode", Color::rgb(94, 92, 230), drawing::qrCode);
    icon("ic_feedback", Color::rgb(48, 176, 199), feedback);
    icon("ic_version", Color::rgb(1, 141, 238), version);
    icon("ic_about", Color::rgb(142, 142, 147), about);
    // The alternative list's icons: the glyph alone, in the tile's colour.
    icon("ic_loginpassword208", Color::rgb(52, 120, 246), padlock, true);
    icon("ic_gesture208", Color::rgb(61, 96, 254), gesture, true);
    icon("ic_fingerprint208", Color::rgb(255, 94, 87), fingerprint, true);
    icon("ic_faceidkey208", Color::rgb(255, 94, 87), faceID, true);
    icon("ic_locktime208", Color::rgb(255, 159, 10), clock, true);
    icon("ic_language208", Color::rgb(10, 132, 255), globe, true);
    icon("ic_background208", Color::rgb(191, 90, 242), picture, true);
    icon("ic_qrcode208", Color::rgb(94, 92, 230), drawing::qrCode, true);
    icon("ic_feedback208", Color::rgb(48, 176, 199), feedback, true);
    icon("ic_version208", Color::rgb(1, 141, 238), version, true);
    icon("ic_about208", Color::rgb(142, 142, 147), about, true);

    // The application icon: a blue tile with a white hall of three arches.
    ok &= drawing::writePng(folder, "AppIcon60x60", {60, 60}, [](GraphicsContext& c) {
        c.fillRoundedRect({0, 0, 60, 60}, 12, Color::rgb(1, 141, 238));
        c.fillRect({12, 44, 36, 4}, kGlyph);
        c.fillRect({14, 20, 32, 4}, kGlyph);
        BezierPath roof;
        roof.moveTo({10, 20});
        roof.lineTo({30, 9});
        roof.lineTo({50, 20});
        roof.close();
        c.fillPath(roof, kGlyph);
        for (double x : {16.0, 27.0, 38.0}) {
            c.fillRect({x, 26, 6, 18}, kGlyph);
            c.fillEllipse({x, 23, 6, 6}, kGlyph);
        }
    });

    // The chosen-wallpaper mark: a blue disc with a white tick and a white rim.
    ok &= drawing::writePng(folder, "ic_float", {24, 24}, [](GraphicsContext& c) {
        c.fillEllipse({1, 1, 22, 22}, kGlyph);
        c.fillEllipse({2.5, 2.5, 19, 19}, Color::rgb(1, 141, 238));
        strokePolyline(c, {{7, 12.5}, {10.5, 16}, {17, 8.5}}, 2.2, kGlyph);
    });

    // The rule mark under the password rows: a grey ring with an "i".
    ok &= drawing::writePng(folder, "info", {15, 15}, [](GraphicsContext& c) {
        const Color grey = Color::rgb(170, 170, 170);
        strokeOval(c, {1, 1, 13, 13}, 1.2, grey);
        c.fillEllipse({6.7, 3.6, 1.6, 1.6}, grey);
        c.fillRect({6.8, 6.2, 1.4, 5.2}, grey);
    });
    // The log check box of the feedback screen, empty and ticked.
    ok &= drawing::writePng(folder, "ic_checkbox", {16, 16}, [](GraphicsContext& c) {
        auto box = BezierPath::roundedRect({1, 1, 14, 14}, 3);
        box.lineWidth = 1.2;
        c.strokePath(box, Color::rgb(187, 187, 187));
    });
    ok &= drawing::writePng(folder, "ic_checkbox_s", {16, 16}, [](GraphicsContext& c) {
        c.fillRoundedRect({1, 1, 14, 14}, 3, Color::rgb(78, 161, 255));
        strokePolyline(c, {{4.5, 8.2}, {7, 10.8}, {11.8, 5.4}}, 1.6, kGlyph);
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) { return drawing::runTool(argc, argv, drawAll); }
