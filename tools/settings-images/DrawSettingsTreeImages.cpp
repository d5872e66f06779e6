// Draws the images that the settings tree ("QZSettingMain.plist") names as
// "@2x" PNG files into the folder given as the argument: the header's avatar
// background, the row icons (a white glyph on a rounded tile of its own
// colour, 24 points square) and the rows' arrow. The language and about rows
// use the settings list's own icons.
//   lumenhall-draw-settings-tree-images lumenhall/resources

#include <cmath>
#include <filesystem>
#include <string>

#include "../DrawingCommon.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"

namespace {

using drawing::strokeLine;
using drawing::strokePolyline;
using ui::BezierPath;
using ui::Color;
using ui::GraphicsContext;

constexpr double kSide = 24;
const Color kGlyph = Color::white();

// A shield with a tick.
void shield(GraphicsContext& c, double s, const Color& color) {
    BezierPath body;
    body.moveTo({s / 2, s * 0.06});
    body.lineTo({s * 0.86, s * 0.2});
    body.curveTo({s / 2, s * 0.96}, {s * 0.86, s * 0.62}, {s * 0.62, s * 0.86});
    body.curveTo({s * 0.14, s * 0.2}, {s * 0.38, s * 0.86}, {s * 0.14, s * 0.62});
    body.close();
    body.lineWidth = s * 0.08;
    c.strokePath(body, color);
    strokePolyline(c, {{s * 0.33, s * 0.5}, {s * 0.46, s * 0.63}, {s * 0.68, s * 0.38}}, s * 0.08, color);
}

// An arrow down into a tray.
void download(GraphicsContext& c, double s, const Color& color) {
    const double line = s * 0.08;
    strokeLine(c, {s / 2, s * 0.1}, {s / 2, s * 0.62}, line, color);
    strokePolyline(c, {{s * 0.3, s * 0.42}, {s / 2, s * 0.62}, {s * 0.7, s * 0.42}}, line, color);
    strokePolyline(c, {{s * 0.14, s * 0.64}, {s * 0.14, s * 0.86}, {s * 0.86, s * 0.86}, {s * 0.86, s * 0.64}}, line, color);
}

// A headset: the band over the head and two ear pads.
void headset(GraphicsContext& c, double s, const Color& color) {
    auto band = BezierPath::arc({s / 2, s * 0.52}, s * 0.34, M_PI, 2 * M_PI, true);
    band.lineWidth = s * 0.08;
    c.strokePath(band, color);
    c.fillRoundedRect({s * 0.1, s * 0.5, s * 0.18, s * 0.32}, s * 0.06, color);
    c.fillRoundedRect({s * 0.72, s * 0.5, s * 0.18, s * 0.32}, s * 0.06, color);
}

// Draws every picture of this tool into `folder`; false when one failed.
bool drawAll(const std::filesystem::path& folder) {
    bool ok = true;
    auto icon = [&](const std::string& name, const Color& tile, void (*draw)(GraphicsContext&, double, const Color&)) {
        ok &= drawing::writePng(folder, name, {kSide, kSide}, [&](GraphicsContext& c) {
            c.fillRoundedRect({0, 0, kSide, kSide}, 5, tile);
            const double inset = 4, inner = kSide - 2 * inset;
            auto glyph =
                ui::drawImage({inner, inner}, drawing::kScale, [&](GraphicsContext& g) { draw(g, inner, kGlyph); });
            if (glyph) c.drawImage(*glyph, {inset, inset, inner, inner});
        });
    };
    icon("set_account", Color::rgb(52, 199, 89), shield);
    icon("set_download", Color::rgb(255, 159, 10), download);
    icon("set_support", Color::rgb(48, 176, 199), headset);

    // The avatar behind the user's initial: light from the top left into the list's blue.
    ok &= drawing::writePng(folder, "set_head", {60, 60}, [](GraphicsContext& c) {
        const int bands = 30;
        for (int i = 0; i < bands; ++i) {
            const double t = static_cast<double>(i) / (bands - 1);
            const Color band{(120 + (16 - 120) * t) / 255, (190 + (141 - 190) * t) / 255, (255 + (233 - 255) * t) / 255, 1};
            c.fillRect({0, 60.0 * i / bands, 60, 60.0 / bands + 1}, band);
        }
    });
    // The rows' arrow, 8 x 13.
    ok &= drawing::writePng(folder, "set_arrow", {8, 13}, [](GraphicsContext& c) {
        strokePolyline(c, {{1.5, 1.5}, {6.5, 6.5}, {1.5, 11.5}}, 1.5, Color::rgb(199, 199, 204));
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) { return drawing::runTool(argc, argv, drawAll); }
