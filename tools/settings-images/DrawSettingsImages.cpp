// Draws the settings screens' bundle images (the application icon of the
// about page and the chosen-wallpaper mark) as "@2x" PNG files into the
// folder given as the argument:
//   lumenhall-draw-settings-images lumenhall/resources

#include <cstdio>
#include <filesystem>

#include "../DrawingCommon.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"

int main(int argc, char** argv) {
    const auto argument = drawing::folderArgument(argc, argv);
    if (!argument) return 2;
    const std::filesystem::path& folder = *argument;
    bool ok = true;

    // The application icon: a blue tile with a white hall of three arches.
    ok &= drawing::writePng(folder, "AppIcon60x60", {60, 60}, [](ui::GraphicsContext& c) {
        const ui::Color blue = ui::Color::rgb(1, 141, 238);
        c.fillRoundedRect({0, 0, 60, 60}, 12, blue);
        c.fillRect({12, 44, 36, 4}, ui::Color::white());
        c.fillRect({14, 20, 32, 4}, ui::Color::white());
        ui::BezierPath roof;
        roof.moveTo({10, 20});
        roof.lineTo({30, 9});
        roof.lineTo({50, 20});
        roof.close();
        c.fillPath(roof, ui::Color::white());
        for (double x : {16.0, 27.0, 38.0}) {
            c.fillRect({x, 26, 6, 18}, ui::Color::white());
            c.fillEllipse({x, 23, 6, 6}, ui::Color::white());
        }
    });

    // The chosen-wallpaper mark: a blue disc with a white tick and a white rim.
    ok &= drawing::writePng(folder, "ic_float", {24, 24}, [](ui::GraphicsContext& c) {
        c.fillEllipse({1, 1, 22, 22}, ui::Color::white());
        c.fillEllipse({2.5, 2.5, 19, 19}, ui::Color::rgb(1, 141, 238));
        ui::BezierPath tick;
        tick.moveTo({7, 12.5});
        tick.lineTo({10.5, 16});
        tick.lineTo({17, 8.5});
        tick.lineWidth = 2.2;
        c.strokePath(tick, ui::Color::white());
    });

    return ok ? 0 : 1;
}
