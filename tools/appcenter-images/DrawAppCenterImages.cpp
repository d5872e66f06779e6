// Draws the app center's bundle images (the eight tab images, the update
// tip's and the off-shelf notice's icons, the empty-list and the no-network
// pictures, and the older detail screens' fold arrows, header arrow and
// delete icon) as "@2x" PNG files into the folder given as the argument:
//   lumenhall-draw-appcenter-images lumenhall/resources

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

const ui::Color kBlue = ui::Color::rgb(77, 123, 254);
const ui::Color kGrey = ui::Color::rgb(150, 150, 150);
const ui::Color kPale = ui::Color::rgb(214, 220, 228);

// A house: roof and walls with a door.
void house(ui::GraphicsContext& c, const ui::Color& color, bool filled) {
    const auto outline = drawing::polyline({{3, 12}, {13, 3}, {23, 12}, {20.5, 12}, {20.5, 23}, {5.5, 23}, {5.5, 12}}, 2, true);
    if (filled) c.fillPath(outline, color);
    else c.strokePath(outline, color);
    c.fillRect({11, 16, 4, 7}, filled ? ui::Color::white() : color);
}

// A person: head and shoulders.
void person(ui::GraphicsContext& c, const ui::Color& color, bool filled) {
    if (filled) {
        c.fillEllipse({8, 2, 10, 10}, color);
    } else {
        ui::BezierPath head = ui::BezierPath::ovalInRect({8.5, 2.5, 9, 9});
        head.lineWidth = 2;
        c.strokePath(head, color);
    }
    ui::BezierPath body;
    body.moveTo({3, 24});
    body.quadCurveTo({13, 13.5}, {3, 13.5});
    body.quadCurveTo({23, 24}, {23, 13.5});
    body.close();
    body.lineWidth = 2;
    if (filled) c.fillPath(body, color);
    else c.strokePath(body, color);
}

// An arrow pointing up inside a circle.
void update(ui::GraphicsContext& c, const ui::Color& color, bool filled) {
    ui::BezierPath ring = ui::BezierPath::ovalInRect({2, 2, 22, 22});
    ring.lineWidth = 2;
    if (filled) c.fillPath(ring, color);
    else c.strokePath(ring, color);
    const auto mark = filled ? ui::Color::white() : color;
    c.strokePath(drawing::polyline({{13, 19}, {13, 8}}, 2), mark);
    c.strokePath(drawing::polyline({{8.5, 12.5}, {13, 8}, {17.5, 12.5}}, 2), mark);
}

// A box with an arrow leaving it downwards: taken off the shelf.
void pullOff(ui::GraphicsContext& c, const ui::Color& color, bool filled) {
    const auto box = drawing::polyline({{3, 5}, {23, 5}, {23, 15}, {3, 15}}, 2, true);
    if (filled) c.fillPath(box, color);
    else c.strokePath(box, color);
    const auto mark = filled ? ui::Color::white() : color;
    c.strokePath(drawing::polyline({{13, 8}, {13, 23}}, 2), filled ? color : mark);
    c.strokePath(drawing::polyline({{8.5, 18.5}, {13, 23}, {17.5, 18.5}}, 2), color);
    if (filled) c.strokePath(drawing::polyline({{13, 8}, {13, 14}}, 2), mark);
}

// A rounded board of list lines, shared by the two pictures of empty pages.
void board(ui::GraphicsContext& c) {
    c.fillRoundedRect({40, 20, 120, 130}, 10, kPale);
    for (int i = 0; i < 3; ++i) {
        const double y = 45 + i * 32;
        c.fillRoundedRect({56, y, 18, 18}, 4, ui::Color::white());
        c.fillRoundedRect({82, y + 3, 62, 5}, 2.5, ui::Color::white());
        c.fillRoundedRect({82, y + 11, 40, 4}, 2, ui::Color::white());
    }
}

// Draws every picture of this tool into `folder`; false when one failed.
bool drawAll(const std::filesystem::path& folder) {
    bool ok = true;
    const ui::Size tab{26, 26};

    ok &= drawing::writePng(folder, "homeActive", tab, [](ui::GraphicsContext& c) { house(c, kBlue, true); });
    ok &= drawing::writePng(folder, "homeUnselected", tab, [](ui::GraphicsContext& c) { house(c, kGrey, false); });
    ok &= drawing::writePng(folder, "myitemActive", tab, [](ui::GraphicsContext& c) { person(c, kBlue, true); });
    ok &= drawing::writePng(folder, "myitemUnselected", tab, [](ui::GraphicsContext& c) { person(c, kGrey, false); });
    ok &= drawing::writePng(folder, "updateActive", tab, [](ui::GraphicsContext& c) { update(c, kBlue, true); });
    ok &= drawing::writePng(folder, "updateUnselected", tab, [](ui::GraphicsContext& c) { update(c, kGrey, false); });
    ok &= drawing::writePng(folder, "pulloffActive", tab, [](ui::GraphicsContext& c) { pullOff(c, kBlue, true); });
    ok &= drawing::writePng(folder, "pulloffUnselected", tab, [](ui::GraphicsContext& c) { pullOff(c, kGrey, false); });

    // The off-shelf notice: a grey disc with a box and an arrow leaving it.
    ok &= drawing::writePng(folder, "list_offshelve", {32, 32}, [](ui::GraphicsContext& c) {
        c.fillEllipse({1, 1, 30, 30}, ui::Color::rgb(142, 142, 147));
        c.strokePath(drawing::polyline({{9, 9}, {23, 9}, {23, 16}, {9, 16}}, 2, true), ui::Color::white());
        c.strokePath(drawing::polyline({{16, 12}, {16, 25}}, 2), ui::Color::white());
        c.strokePath(drawing::polyline({{12, 21}, {16, 25}, {20, 21}}, 2), ui::Color::white());
    });

    // The update tip: an orange disc with an arrow up.
    ok &= drawing::writePng(folder, "ic_listupdate", {32, 32}, [](ui::GraphicsContext& c) {
        c.fillEllipse({1, 1, 30, 30}, ui::Color::rgb(255, 149, 0));
        c.strokePath(drawing::polyline({{16, 24}, {16, 9}}, 2.5), ui::Color::white());
        c.strokePath(drawing::polyline({{10, 15}, {16, 9}, {22, 15}}, 2.5), ui::Color::white());
    });

    // The empty list: a board of empty lines.
    ok &= drawing::writePng(folder, "空白页_06", {200, 175}, [](ui::GraphicsContext& c) { board(c); });
    // No connection: the board with a broken link over its corner.
    ok &= drawing::writePng(folder, "连接失败_06", {200, 175}, [](ui::GraphicsContext& c) {
        board(c);
        c.fillEllipse({118, 98, 56, 56}, ui::Color::white());
        c.fillEllipse({122, 102, 48, 48}, ui::Color::rgb(242, 105, 115));
        c.strokePath(drawing::polyline({{136, 116}, {156, 136}}, 4), ui::Color::white());
        c.strokePath(drawing::polyline({{156, 116}, {136, 136}}, 4), ui::Color::white());
    });

    // The fold arrows of the older detail's texts and notices: a grey chevron down or up.
    const ui::Color fold = ui::Color::rgb(170, 170, 170);
    ok &= drawing::writePng(folder, "arrow_down", {14, 10}, [&](ui::GraphicsContext& c) {
        c.strokePath(drawing::polyline({{2, 3}, {7, 7.5}, {12, 3}}, 1.6), fold);
    });
    ok &= drawing::writePng(folder, "arrow_up", {14, 10}, [&](ui::GraphicsContext& c) {
        c.strokePath(drawing::polyline({{2, 7}, {7, 2.5}, {12, 7}}, 1.6), fold);
    });
    // The oldest detail's header arrow: a small filled triangle pointing up, turned when the bar folds out.
    ok &= drawing::writePng(folder, "up", {9, 6.5}, [](ui::GraphicsContext& c) {
        ui::BezierPath triangle;
        triangle.moveTo({0.5, 6});
        triangle.lineTo({4.5, 0.5});
        triangle.lineTo({8.5, 6});
        triangle.close();
        c.fillPath(triangle, kGrey);
    });
    // The delete icon of the oldest detail's operation bar: a red bin.
    ok &= drawing::writePng(folder, "卸载", {16, 16}, [](ui::GraphicsContext& c) {
        const ui::Color red = ui::Color::rgb(244, 51, 60);
        c.fillRoundedRect({2, 3, 12, 1.6}, 0.8, red);
        c.fillRoundedRect({6, 1, 4, 2.5}, 1, red);
        c.strokePath(drawing::polyline({{3.5, 5.5}, {4.5, 15}, {11.5, 15}, {12.5, 5.5}}, 1.4), red);
        c.strokePath(drawing::polyline({{6.5, 7.5}, {6.7, 12.5}}, 1.2), red);
        c.strokePath(drawing::polyline({{9.5, 7.5}, {9.3, 12.5}}, 1.2), red);
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) { return drawing::runTool(argc, argv, drawAll); }
