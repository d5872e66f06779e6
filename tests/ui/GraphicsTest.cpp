// Pictures: images drawn with the graphics context, PNG data, and view trees
// written as PNG files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiTestHelpers.h"

namespace {

// A PNG file read back as pixels.
struct Picture {
    // Empty when readPng fails. width(), height(), at() and inkIn() dereference it unchecked, so
    // ok() must be tested first.
    std::optional<ui::Bitmap> bitmap;
    explicit Picture(const std::filesystem::path& path) : bitmap(ui::readPng(path)) {}
    bool ok() const { return bitmap.has_value(); }
    int width() const { return bitmap->width; }
    int height() const { return bitmap->height; }
    std::uint32_t at(int x, int y) const { return bitmap->at(x, y); }
    int inkIn(int x0, int y0, int x1, int y1, std::uint32_t background) const {
        return bitmap->countDifferent(x0, y0, x1, y1, background);
    }
};

// ASSERT_TRUE inside a void helper returns only from this helper. On failure the calling test goes
// on and fails later on the missing or short file.
void writeData(const std::filesystem::path& path, const foundation::Data& data) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

// The screen is 200 x 120. A red rounded box, a mixed-script label and a hidden green view are
// placed so that each has its own area to check.
TEST(Graphics, ScreenPictureShowsTheLabelWhereItIs) {
    test::TempDir dir;
    auto screen = std::make_shared<ui::View>(ui::Rect{0, 0, 200, 120});
    screen->setBackgroundColor(ui::Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 70, 180, 40});
    label->setText("Hello 你好");
    label->setFont(ui::Font::systemFont(20));
    label->setTextColor(ui::Color::black());
    screen->addSubview(label);
    auto box = std::make_shared<ui::View>(ui::Rect{10, 10, 60, 40});
    box->setBackgroundColor(ui::Color::red());
    box->layer()->setCornerRadius(10);
    box->layer()->setBorderWidth(2);
    box->layer()->setBorderColor(ui::Color::blue());
    screen->addSubview(box);
    auto hidden = std::make_shared<ui::View>(ui::Rect{120, 10, 60, 40});
    hidden->setBackgroundColor(ui::Color::green());
    hidden->setHidden(true);
    screen->addSubview(hidden);

    auto path = dir.path() / "screen.png";
    ASSERT_TRUE(ui::renderToPng(*screen, path));
    Picture picture(path);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.width(), 200);
    EXPECT_EQ(picture.height(), 120);
    // Pixels are compared as packed 32-bit values with alpha in the top byte, as the red
    // 0xFFFF0000 and blue 0xFF0000FF expectations show. Opaque white is all ones.
    const std::uint32_t white = 0xFFFFFFFF;
    EXPECT_GT(picture.inkIn(10, 70, 190, 110, white), 50);   // the label's text
    // This area, x 100 to 200 and y 10 to 60, covers the hidden view (120 to 180) but not the box,
    // which ends at x 70, or the label, which starts at y 70.
    EXPECT_EQ(picture.inkIn(100, 10, 200, 60, white), 0);    // nothing where only the hidden view is
    // (40, 30) lies well inside the box, which spans 10 to 70 by 10 to 50. (40, 10) lies on its
    // top edge inside the 2-pixel border. (10, 10) is the exact corner, which the radius of 10
    // removes.
    EXPECT_EQ(picture.at(40, 30), 0xFFFF0000u);              // the box's fill
    EXPECT_EQ(picture.at(40, 10), 0xFF0000FFu);              // its border
    EXPECT_EQ(picture.at(10, 10), white);                    // its rounded corner is cut away

    auto big = dir.path() / "screen@2x.png";
    // Scale 2 doubles the pixel size: 200 x 120 becomes 400 x 240.
    ASSERT_TRUE(ui::renderToPng(*screen, big, 2));
    Picture twice(big);
    EXPECT_EQ(twice.width(), 400);
    EXPECT_EQ(twice.height(), 240);
}

TEST(Graphics, ImagesFromDrawingBytesFilesAndColours) {
    test::TempDir dir;
    // The image is 20 x 10 points at scale 2, with a red square on the left half and a blue
    // ellipse on the right half.
    auto drawn = ui::drawImage({20, 10}, 2, [](ui::GraphicsContext& c) {
        c.fillRect({0, 0, 10, 10}, ui::Color::red());
        c.fillEllipse({10, 0, 10, 10}, ui::Color::blue());
    });
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->size(), (ui::Size{20, 10}));
    EXPECT_EQ(drawn->scale(), 2);

    // The bytes round-trip through a file and draw in an image view.
    auto file = dir.path() / "drawn.png";
    writeData(file, ui::pngData(*drawn));
    auto read = ui::Image::fromFile(file);
    ASSERT_TRUE(read);
    // The file carries no @2x suffix, so the 40 x 20 pixels are read back as 40 x 20 points.
    EXPECT_EQ(read->size(), (ui::Size{40, 20}));
    auto imageView = std::make_shared<ui::ImageView>(read);
    imageView->setFrame({0, 0, 40, 20});
    auto out = dir.path() / "view.png";
    ASSERT_TRUE(ui::renderToPng(*imageView, out));
    Picture picture(out);
    // In pixels the red square spans 0 to 20 and the ellipse spans 20 to 40. (30, 10) is the
    // ellipse's centre, and (21, 1) is a corner of its bounding box outside the curve.
    EXPECT_EQ(picture.at(5, 5), 0xFFFF0000u);
    EXPECT_EQ(picture.at(30, 10), 0xFF0000FFu);
    EXPECT_EQ(picture.at(21, 1), 0u);  // outside the ellipse: clear

    // The expected 0xFF018DEE shows that fromHex gives an opaque colour that is stored unchanged.
    auto solid = ui::Image::withColor(ui::Color::fromHex(0x018DEE), {3, 2});
    auto solidFile = dir.path() / "solid.png";
    writeData(solidFile, ui::pngData(*solid));
    Picture solidPicture(solidFile);
    EXPECT_EQ(solidPicture.width(), 3);
    EXPECT_EQ(solidPicture.at(2, 1), 0xFF018DEEu);

    // JPEG: smaller at lower quality, read back and drawn with about the same colours.
    auto photo = ui::drawImage({96, 96}, 1, [](ui::GraphicsContext& c) {
        c.fillRect({0, 0, 96, 96}, ui::Color::fromHex(0x3366CC));
        c.fillRect({32, 32, 32, 32}, ui::Color::fromHex(0xFFCC00));
    });
    auto jpeg = ui::jpegData(*photo, 0.5);
    ASSERT_GT(jpeg.size(), 100u);
    // A JPEG stream begins with the start-of-image marker FF D8.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_LT(ui::jpegData(*photo, 0.1).size(), ui::jpegData(*photo, 1).size());
    // decodePng is given JPEG bytes here and must still decode them.
    auto decoded = ui::decodePng(jpeg);
    ASSERT_TRUE(decoded);
    // Compares only the blue, green and red bytes, allowing 12 per channel for JPEG loss. Alpha is
    // ignored.
    auto near = [](std::uint32_t p, std::uint32_t q) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 12) return false;
        return true;
    };
    EXPECT_TRUE(near(decoded->at(2, 2), 0x3366CC));
    // (44, 44) lies inside the yellow square, which spans 32 to 64.
    EXPECT_TRUE(near(decoded->at(44, 44), 0xFFCC00)) << std::hex << decoded->at(44, 44);
    auto fromJpeg = ui::Image::fromData(jpeg);
    ASSERT_TRUE(fromJpeg);
    auto view = std::make_shared<ui::ImageView>(fromJpeg);
    view->setFrame({0, 0, 96, 96});
    auto drawnJpeg = ui::decodePng(ui::renderToPngData(*view));
    EXPECT_TRUE(near(drawnJpeg->at(44, 44), 0xFFCC00));
    // Encoding an empty image yields no bytes, for JPEG as for PNG.
    EXPECT_TRUE(ui::jpegData(ui::Image(), 0.5).empty());

    EXPECT_FALSE(ui::Image::fromData(foundation::Data{1, 2, 3}));
    EXPECT_TRUE(ui::pngData(ui::Image()).empty());
}

// Each file holds the same 6 x 6 pixels, so an image's point size shows which variant was read: 6
// divided by the file's scale.
TEST(Graphics, NamedImagesTakeTheFirstScaleVariantInTheFolder) {
    test::TempDir dir;
    auto png = ui::pngData(*ui::drawImage({6, 6}, 1, [](ui::GraphicsContext& c) {
        c.fillRect({0, 0, 6, 6}, ui::Color::red());
    }));
    for (const char* file : {"icon@3x.png", "icon.png", "both@2x.png", "both@3x.png", "plain.png", "photo@2x.jpg"})
        writeData(dir.path() / file, png);  // PNG bytes under a .jpg name read all the same

    const struct {
        const char* name;
        double scale;  // 0: none
    } cases[] = {
        {"icon", 3}, {"both", 2}, {"plain", 1}, {"plain.png", 1}, {"photo.jpg", 2},
        {"missing", 0}, {"", 0}, {"../icon", 0}, {"sub/icon", 0},
    };
    for (const auto& c : cases) {
        auto image = ui::Image::named(c.name, dir.path());
        if (c.scale == 0) {
            EXPECT_EQ(image, nullptr) << c.name;
            continue;
        }
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        // For example, icon@3x gives 2 x 2, both@2x gives 3 x 3 and plain.png gives 6 x 6.
        EXPECT_EQ(image->size(), (ui::Size{6 / c.scale, 6 / c.scale})) << c.name;
        // name() returns the name as it was asked for, such as "plain.png" or "icon", not the file
        // that was found.
        EXPECT_EQ(image->name(), c.name);
    }
}

// A named image is read once for each version of its file: the same image
// object again, until the file is replaced (an avatar or a skin written anew)
// or rewritten in place.
TEST(Graphics, NamedImagesAreReadAgainOnlyWhenTheirFileChanged) {
    test::TempDir dir;
    auto square = [](double side) {
        return ui::pngData(*ui::drawImage({side, side}, 1, [side](ui::GraphicsContext& c) {
            c.fillRect({0, 0, side, side}, ui::Color::red());
        }));
    };
    const auto file = dir.path() / "avatar@2x.png";
    // 6 pixels at @2x give a first image of 3 x 3 points.
    writeData(file, square(6));
    auto first = ui::Image::named("avatar", dir.path());
    ASSERT_TRUE(first);
    // The same object comes back, not an equal copy.
    EXPECT_EQ(ui::Image::named("avatar", dir.path()), first) << "read once";
    auto byFileName = ui::Image::named("avatar.png", dir.path());
    ASSERT_TRUE(byFileName);
    EXPECT_EQ(byFileName->name(), "avatar.png") << "each name keeps its own";

    const auto eight = square(8);
    // An atomic write puts a new file in place of the old one. 8 pixels at @2x read as 4 x 4.
    ASSERT_TRUE(foundation::files::writeFileAtomic(file, std::string(eight.begin(), eight.end())));
    auto replaced = ui::Image::named("avatar", dir.path());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size(), (ui::Size{4, 4}));
    EXPECT_EQ(first->size(), (ui::Size{3, 3})) << "an image handed out stays as it was";

    // Rewriting the same file in place must also be noticed. 10 pixels read as 5 x 5.
    writeData(file, square(10));  // the same file, rewritten in place
    EXPECT_EQ(ui::Image::named("avatar", dir.path())->size(), (ui::Size{5, 5}));
    std::filesystem::remove(file);
    // Once the file is gone, no cached image is returned.
    EXPECT_EQ(ui::Image::named("avatar", dir.path()), nullptr);
}

// A view that draws itself through the current context.
class Disc : public ui::View {
public:
    using ui::View::View;
    void draw(const ui::Rect& rect) override {
        // Draws only while a context is current, as during renderToPng.
        if (auto* c = ui::currentGraphicsContext()) c->fillEllipse(rect, ui::Color::green());
    }
};

TEST(Graphics, ViewsDrawThroughTheCurrentContext) {
    test::TempDir dir;
    auto disc = std::make_shared<Disc>(ui::Rect{0, 0, 30, 30});
    // No context is current before or after rendering, so renderToPng makes one current only while
    // it draws.
    EXPECT_EQ(ui::currentGraphicsContext(), nullptr);
    auto path = dir.path() / "disc.png";
    ASSERT_TRUE(ui::renderToPng(*disc, path));
    EXPECT_EQ(ui::currentGraphicsContext(), nullptr);
    Picture picture(path);
    // The centre lies inside the green disc. (1, 1) lies outside the circle and stays fully clear.
    EXPECT_EQ(picture.at(15, 15), 0xFF00FF00u);
    EXPECT_EQ(picture.at(1, 1), 0u);
}

}  // namespace

namespace {

class KeyWindowPicture : public test::LumenhallTest {};

TEST_F(KeyWindowPicture, WritesTheKeyWindowAtItsSize) {
    auto path = root() / "window.png";
    // Fails before any window has been made key.
    EXPECT_FALSE(ui::writeKeyWindowPicture(path));  // no key window yet
    auto screen = std::make_shared<ui::ViewController>();
    auto window = test::uitest::showInWindow(screen);
    screen->view()->setBackgroundColor(ui::Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 300, 200, 40});
    label->setText("Lumenhall");
    screen->view()->addSubview(label);
    ASSERT_TRUE(ui::writeKeyWindowPicture(path));
    auto picture = ui::readPng(path);
    ASSERT_TRUE(picture);
    // The picture is one pixel per point of the window's bounds.
    EXPECT_EQ(picture->width, int(window->bounds().width()));
    EXPECT_EQ(picture->height, int(window->bounds().height()));
    // The label's area shows ink. An equal white band higher up, with no subview in it, shows
    // none.
    EXPECT_GT(picture->countDifferent(20, 300, 220, 340, 0xFFFFFFFF), 30);
    EXPECT_EQ(picture->countDifferent(20, 100, 220, 140, 0xFFFFFFFF), 0);
}

}  // namespace
