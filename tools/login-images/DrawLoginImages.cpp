// Draws the bundle images of the two login screens (the logo marks, the
// bottom background of the live login screen, the row icons, the QR-code
// mark of the scan button and the password eye) and of the security
// certification window (one picture per state), as "@2x" PNG files into the
// folder given as the argument:
//   lumenhall-draw-login-images lumenhall/resources

#include <cmath>
#include <functional>
#include <filesystem>
#include <string>
#include <utility>

#include "../DrawingCommon.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"

namespace {

using ui::BezierPath;
using ui::Color;
using ui::GraphicsContext;
using drawing::qrCode;
using drawing::strokeLine;
using drawing::strokeOval;

const Color kAccent = Color::rgb(77, 119, 237);     // the live login screen's blue
const Color kRowGrey = Color::rgb(151, 151, 151);   // its grey texts and lines
const Color kWhite = Color::white();

// Each glyph is drawn as outlines in a square of side s.

void user(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    strokeOval(c, {s * 0.33, s * 0.1, s * 0.34, s * 0.34}, line, color);
    auto shoulders = BezierPath::arc({s / 2, s * 0.92}, s * 0.36, M_PI, 2 * M_PI, true);
    shoulders.lineWidth = line;
    c.strokePath(shoulders, color);
}

void lock(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    c.strokeRoundedRect({s * 0.2, s * 0.44, s * 0.6, s * 0.46}, s * 0.08, line, color);
    auto shackle = BezierPath::arc({s / 2, s * 0.36}, s * 0.18, M_PI, 2 * M_PI, true);
    shackle.lineTo({s * 0.68, s * 0.44});
    shackle.moveTo({s * 0.32, s * 0.36});
    shackle.lineTo({s * 0.32, s * 0.44});
    shackle.lineWidth = line;
    c.strokePath(shackle, color);
    c.fillEllipse({s * 0.445, s * 0.57, s * 0.11, s * 0.11}, color);
    strokeLine(c, {s / 2, s * 0.64}, {s / 2, s * 0.76}, line, color);
}

void phone(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    c.strokeRoundedRect({s * 0.27, s * 0.07, s * 0.46, s * 0.86}, s * 0.09, line, color);
    strokeLine(c, {s * 0.42, s * 0.19}, {s * 0.58, s * 0.19}, line * 0.8, color);
    c.fillEllipse({s * 0.45, s * 0.74, s * 0.1, s * 0.1}, color);
}

// The verification code: a message bubble with three dots.
void codeBubble(GraphicsContext& c, double s, const Color& color) {
    drawing::speechBubble(c, s, s * 0.08, color);
    for (int i = 0; i < 3; ++i) c.fillEllipse({s * (0.27 + 0.18 * i), s * 0.37, s * 0.1, s * 0.1}, color);
}

// The company's server: a building with windows.
void building(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    c.strokeRoundedRect({s * 0.2, s * 0.1, s * 0.6, s * 0.8}, s * 0.05, line, color);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            c.fillRect({s * (0.34 + 0.2 * col), s * (0.22 + 0.17 * row), s * 0.12, s * 0.09}, color);
    c.fillRect({s * 0.44, s * 0.72, s * 0.12, s * 0.18}, color);
}

void eye(GraphicsContext& c, double s, const Color& color, bool open) {
    const double line = s * 0.07;
    BezierPath lower;
    lower.moveTo({s * 0.08, s / 2});
    lower.curveTo({s * 0.92, s / 2}, {s * 0.3, s * 0.82}, {s * 0.7, s * 0.82});
    lower.lineWidth = line;
    if (open) {
        BezierPath upper;
        upper.moveTo({s * 0.08, s / 2});
        upper.curveTo({s * 0.92, s / 2}, {s * 0.3, s * 0.18}, {s * 0.7, s * 0.18});
        upper.lineWidth = line;
        c.strokePath(upper, color);
        c.strokePath(lower, color);
        c.fillEllipse({s * 0.39, s * 0.39, s * 0.22, s * 0.22}, color);
        return;
    }
    // Closed: the lid with its lashes.
    c.strokePath(lower, color);
    for (double x : {0.25, 0.5, 0.75}) {
        const double y = x == 0.5 ? s * 0.74 : s * 0.68;
        strokeLine(c, {s * x, y}, {s * (x + (x - 0.5) * 0.3), y + s * 0.14}, line, color);
    }
}

// The portal's mark: a rounded tile of four smaller tiles, one of them a disc.
void logo(GraphicsContext& c, double s, const Color& tile, const Color& mark) {
    c.fillRoundedRect({0, 0, s, s}, s * 0.22, tile);
    const double cell = s * 0.22, gap = s * 0.08, x0 = (s - 2 * cell - gap) / 2;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const ui::Rect r{x0 + col * (cell + gap), x0 + row * (cell + gap), cell, cell};
            if (row == 0 && col == 1)
                c.fillEllipse(r, mark);
            else
                c.fillRoundedRect(r, cell * 0.25, mark);
        }
}

// A soft wave across the width, filled down to the bottom.
void wave(GraphicsContext& c, double w, double h, double top, double swing, double phase, const Color& color) {
    BezierPath p;
    p.moveTo({0, top});
    const int steps = 48;
    for (int i = 1; i <= steps; ++i) {
        const double x = w * i / steps;
        p.lineTo({x, top + swing * std::sin(phase + 2 * M_PI * x / w)});
    }
    p.lineTo({w, h});
    p.lineTo({0, h});
    p.close();
    c.fillPath(p, color);
}

// The security certification picture: a tinted disc behind a shield with the state's sign.
void certificate(GraphicsContext& c, double s, const Color& color, const std::function<void(GraphicsContext&, double)>& sign) {
    c.fillEllipse({0, 0, s, s}, color.withAlpha(0.12));
    c.fillEllipse({s * 0.1, s * 0.1, s * 0.8, s * 0.8}, color.withAlpha(0.12));
    BezierPath shield;
    shield.moveTo({s / 2, s * 0.2});
    shield.lineTo({s * 0.74, s * 0.29});
    shield.curveTo({s / 2, s * 0.82}, {s * 0.74, s * 0.58}, {s * 0.62, s * 0.74});
    shield.curveTo({s * 0.26, s * 0.29}, {s * 0.38, s * 0.74}, {s * 0.26, s * 0.58});
    shield.close();
    c.fillPath(shield, color);
    sign(c, s);
}

// Draws every picture of this tool into `folder`; false when one failed.
bool drawAll(const std::filesystem::path& folder) {
    bool ok = true;
    auto glyph = [&](const std::string& name, double side, const Color& color,
                     void (*draw)(GraphicsContext&, double, const Color&)) {
        ok &= drawing::writePng(folder, name, {side, side}, [&](GraphicsContext& c) { draw(c, side, color); });
    };

    // The live login screen: grey row icons of 18 points on white.
    glyph("ic_server_2010", 18, kRowGrey, building);
    glyph("ic_user_2010", 18, kRowGrey, user);
    glyph("ic_phone_2010", 18, kRowGrey, phone);
    glyph("ic_password_2010", 18, kRowGrey, lock);
    glyph("ic_number_2010", 18, kRowGrey, codeBubble);
    // The password row's eye: closed while the text is hidden, open while it shows.
    ok &= drawing::writePng(folder, "ic_passwordEntry", {24, 24}, [](GraphicsContext& c) { eye(c, 24, kRowGrey, false); });
    ok &= drawing::writePng(folder, "ic_passwordEntryNo", {24, 24}, [](GraphicsContext& c) { eye(c, 24, kRowGrey, true); });
    // The scan button's mark, in the blue of its label.
    glyph("ic_二维码", 24, kAccent, qrCode);
    // The logo above the rows.
    ok &= drawing::writePng(folder, "qz_ryn_login_title_2010", {64, 64},
                            [](GraphicsContext& c) { logo(c, 64, kAccent, kWhite); });
    // The bottom background: white thinning into pale blue waves.
    ok &= drawing::writePng(folder, "login_bg_2010", {375, 375}, [](GraphicsContext& c) {
        const double w = 375, h = 375;
        for (int band = 0; band < 25; ++band)
            c.fillRect({0, h * 0.4 + band * h * 0.024, w, h * 0.024 + 0.5}, kAccent.withAlpha(0.0016 * band));
        wave(c, w, h, h * 0.66, 14, 0.0, kAccent.withAlpha(0.06));
        wave(c, w, h, h * 0.74, 12, 2.1, kAccent.withAlpha(0.08));
        wave(c, w, h, h * 0.84, 10, 4.2, kAccent.withAlpha(0.10));
    });

    // The plain login screen: white row icons of 22 points on its dark blue.
    glyph("ic_用户名", 22, kWhite, user);
    glyph("ic_密码", 22, kWhite, lock);
    glyph("ic_login_phone", 22, kWhite, phone);
    glyph("ic_login_number", 22, kWhite, codeBubble);
    // Its title image (the skin's default "logInTitle"): the logo with a light rim.
    ok &= drawing::writePng(folder, "loginTitle", {64, 64}, [](GraphicsContext& c) {
        c.fillRoundedRect({0, 0, 64, 64}, 14, kWhite.withAlpha(0.9));
        c.fillRoundedRect({3, 3, 58, 58}, 12, kAccent);
        const double cell = 14, gap = 5, x0 = (64 - 2 * cell - gap) / 2;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                const ui::Rect r{x0 + col * (cell + gap), x0 + row * (cell + gap), cell, cell};
                if (row == 0 && col == 1)
                    c.fillEllipse(r, kWhite);
                else
                    c.fillRoundedRect(r, 3.5, kWhite);
            }
    });

    // The security certification window, one picture per state, 155 points.
    const double side = 155;
    const Color before = Color::rgb(252, 139, 121), running = kAccent, success = Color::rgb(112, 201, 163),
                failed = Color::rgb(94, 111, 184);
    ok &= drawing::writePng(folder, "icon_Securitybefore", {side, side}, [&](GraphicsContext& c) {
        certificate(c, side, before, [](GraphicsContext& g, double s) {  // a key hole: not certified yet
            g.fillEllipse({s * 0.44, s * 0.38, s * 0.12, s * 0.12}, kWhite);
            g.fillRoundedRect({s * 0.475, s * 0.46, s * 0.05, s * 0.14}, s * 0.02, kWhite);
        });
    });
    ok &= drawing::writePng(folder, "icon_Securitycertification", {side, side}, [&](GraphicsContext& c) {
        certificate(c, side, running, [](GraphicsContext& g, double s) {  // three dots: under way
            for (int i = 0; i < 3; ++i) g.fillEllipse({s * (0.38 + 0.09 * i), s * 0.44, s * 0.06, s * 0.06}, kWhite);
        });
    });
    ok &= drawing::writePng(folder, "icon_Securitysuccess", {side, side}, [&](GraphicsContext& c) {
        certificate(c, side, success, [](GraphicsContext& g, double s) {  // a tick
            BezierPath tick;
            tick.moveTo({s * 0.4, s * 0.47});
            tick.lineTo({s * 0.48, s * 0.55});
            tick.lineTo({s * 0.61, s * 0.4});
            tick.lineWidth = s * 0.04;
            g.strokePath(tick, kWhite);
        });
    });
    ok &= drawing::writePng(folder, "icon_Certificatefail", {side, side}, [&](GraphicsContext& c) {
        certificate(c, side, failed, [](GraphicsContext& g, double s) {  // a cross
            strokeLine(g, {s * 0.43, s * 0.4}, {s * 0.57, s * 0.54}, s * 0.04, kWhite);
            strokeLine(g, {s * 0.57, s * 0.4}, {s * 0.43, s * 0.54}, s * 0.04, kWhite);
        });
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) { return drawing::runTool(argc, argv, drawAll); }
