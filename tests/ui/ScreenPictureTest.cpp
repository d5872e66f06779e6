// The picture of the whole screen: what the toolkit's views draw, the status
// bar and an alert on top, Chinese text as glyphs, outlines for what cannot be
// drawn, and the clear answers for pictures that cannot be made.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <fstream>

#include "platform/foundation/Files.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

class TwoRows : public ui::TableViewDataSource {
public:
    long numberOfRowsInSection(ui::TableView&, long) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel()->setText(ip.row == 0 ? "First row" : "第二行");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

class ScreenPicture : public test::LumenhallTest {
protected:
    // The screen as a bitmap at scale 2 (a 375 x 667 phone: 750 x 1334 pixels).
    ui::Bitmap picture() {
        test::uitest::settle();
        std::string why;
        auto png = ui::renderScreenPngData(2, why);
        EXPECT_EQ(why, "");
        auto bitmap = ui::decodePng(png);
        EXPECT_TRUE(bitmap);
        return bitmap.value_or(ui::Bitmap{});
    }
    // Ink (pixels other than `background`) inside a rectangle given in points.
    static int inkIn(const ui::Bitmap& b, ui::Rect r, std::uint32_t background = kWhite) {
        return b.countDifferent(int(r.minX() * 2), int(r.minY() * 2), int(r.maxX() * 2), int(r.maxY() * 2), background);
    }
    // The pixels of a rectangle given in points, row by row.
    static std::vector<std::uint32_t> pixelsIn(const ui::Bitmap& b, ui::Rect r) {
        std::vector<std::uint32_t> out;
        for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
            for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) out.push_back(b.at(x, y));
        return out;
    }

    std::shared_ptr<ui::ViewController> screen_ = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TwoRows> rows_ = std::make_shared<TwoRows>();
};

TEST_F(ScreenPicture, SmallScreenDrawsItsViewsTheStatusBarAndTheAlertOnTop) {
    auto window = window_ = test::uitest::showInWindow(screen_);
    auto root = screen_->view();
    root->setBackgroundColor(ui::Color::white());

    auto label = std::make_shared<ui::Label>(ui::Rect{20, 40, 200, 30});
    label->setText("用户名 Account");
    root->addSubview(label);
    auto empty = std::make_shared<ui::Label>(ui::Rect{240, 40, 100, 30});
    root->addSubview(empty);

    auto button = std::make_shared<ui::Button>(ui::Rect{20, 90, 160, 44});
    button->setTitle("Login", ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::withColor(ui::Color::fromHex(0x018DEE)), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::withColor(ui::Color::fromHex(0x0060A0)), ui::ControlStateHighlighted);
    root->addSubview(button);
    auto disabled = std::make_shared<ui::Button>(ui::Rect{200, 90, 160, 44});
    disabled->setTitle("Login", ui::ControlStateNormal);
    disabled->setBackgroundImage(ui::Image::withColor(ui::Color::fromHex(0x018DEE)), ui::ControlStateNormal);
    disabled->setEnabled(false);
    root->addSubview(disabled);

    // The secure field shows as many dots as the plain field that shows dots.
    auto secure = std::make_shared<ui::TextField>(ui::Rect{20, 150, 160, 30});
    secure->setSecureTextEntry(true);
    secure->setText("s3cret");
    root->addSubview(secure);
    auto dots = std::make_shared<ui::TextField>(ui::Rect{200, 150, 160, 30});
    dots->setText("\u2022\u2022\u2022\u2022\u2022\u2022");
    root->addSubview(dots);

    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 200, 375, 88});
    table->setDataSource(rows_);
    root->addSubview(table);

    auto shot = picture();
    ASSERT_EQ(shot.width, 750);
    ASSERT_EQ(shot.height, 1334);
    EXPECT_GT(inkIn(shot, {0, 0, 375, 20}), 50);                 // the status bar's time and signs
    EXPECT_GT(inkIn(shot, {20, 40, 200, 30}), 200);              // the label's text
    EXPECT_EQ(inkIn(shot, {240, 40, 100, 30}), 0);               // an empty label: nothing
    EXPECT_EQ(shot.at(2 * 22, 2 * 92), 0xFF018DEEu);             // the button's fill
    EXPECT_GT(inkIn(shot, {20, 90, 160, 44}, 0xFF018DEE), 100);  // its title
    EXPECT_NE(shot.at(2 * 202, 2 * 92), 0xFF018DEEu);            // the disabled one fades
    EXPECT_GT(inkIn(shot, {20, 150, 160, 30}), 50);
    EXPECT_EQ(pixelsIn(shot, {20, 150, 160, 30}), pixelsIn(shot, {200, 150, 160, 30}));
    // Two rows with their text, a separator under the first from its inset on, a chevron.
    EXPECT_GT(inkIn(shot, {15, 200, 185, 44}), 100);
    EXPECT_GT(inkIn(shot, {15, 244, 185, 44}), 100);
    EXPECT_EQ(shot.at(2 * 100, 2 * 244 - 1), 0xFFC8C7CCu);
    EXPECT_EQ(shot.at(2 * 5, 2 * 244 - 1), kWhite);
    EXPECT_GT(inkIn(shot, {340, 210, 20, 24}), 10);
    EXPECT_EQ(inkIn(shot, {0, 300, 375, 367}), 0);

    // Highlighted, the button shows its highlighted background.
    button->setHighlighted(true);
    EXPECT_EQ(picture().at(2 * 22, 2 * 92), 0xFF0060A0u);
    button->setHighlighted(false);

    // An alert on top: its white box in the middle, the screen dimmed around it.
    auto alert = std::make_shared<ui::AlertView>("提示", "The password is wrong", std::weak_ptr<ui::AlertViewDelegate>{},
                                                 "OK");
    alert->show();
    auto withAlert = picture();
    auto box = alert->subviews().at(0)->frame();
    EXPECT_EQ(withAlert.at(int(box.minX() * 2) + 4, int(box.midY() * 2)), kWhite);
    EXPECT_GT(inkIn(withAlert, box), 200);
    EXPECT_EQ(withAlert.at(2 * 100, 2 * 400), 0xFF999999u);  // white under 40 % black
    EXPECT_EQ(withAlert.at(2 * 22, 2 * 92), 0xFF01558Fu);    // the button's fill, dimmed
}

// The count of characters Pango found no glyph for, in the font the toolkit asks for.
int unknownGlyphs(const std::string& text, const ui::Font& font) {
    auto* map = pango_cairo_font_map_get_default();
    auto* context = pango_font_map_create_context(map);
    auto* layout = pango_layout_new(context);
    auto* desc = pango_font_description_from_string(ui::pangoFontDescription(font).c_str());
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    const int unknown = pango_layout_get_unknown_glyphs_count(layout);
    pango_font_description_free(desc);
    g_object_unref(layout);
    g_object_unref(context);
    return unknown;
}

TEST_F(ScreenPicture, ChineseTextsRenderAsGlyphsNotBoxes) {
    // A character no installed font has is counted: the check can fail.
    EXPECT_GT(unknownGlyphs("\U0010FFFD", ui::Font::systemFont(17)), 0);
    for (const auto& font : {ui::Font::systemFont(17), ui::Font::boldSystemFont(15),
                             ui::Font::named("PingFangSC-Regular", 14), ui::Font::named("Helvetica", 16)})
        for (const char* text : {"登录", "用户名", "密码", "忘记密码？", "請輸入企業號", "隐私政策与用户协议"})
            EXPECT_EQ(unknownGlyphs(text, font), 0) << text << " in " << font.description();

    // Drawn, the label's box holds ink.
    window_ = test::uitest::showInWindow(screen_);
    screen_->view()->setBackgroundColor(ui::Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 100, 300, 40});
    label->setText("隐私政策与用户协议");
    label->setFont(ui::Font::named("PingFangSC-Regular", 20));
    screen_->view()->addSubview(label);
    EXPECT_GT(inkIn(picture(), label->frame()), 400);
}

TEST_F(ScreenPicture, WhatCannotBeDrawnIsOutlinedWithItsClassName) {
    window_ = test::uitest::showInWindow(screen_);
    auto root = screen_->view();
    root->setBackgroundColor(ui::Color::white());
    // A web view that loaded nothing shows nothing either.
    auto web = std::make_shared<ui::WebView>(ui::Rect{20, 40, 300, 100});
    root->addSubview(web);
    // A PNG header that promises a picture, and no picture after it.
    auto broken = ui::Image::fromData(hostile::pngHeader(4, 4));
    ASSERT_TRUE(broken);
    auto image = std::make_shared<ui::ImageView>(broken);
    image->setFrame({20, 160, 300, 100});
    root->addSubview(image);
    auto plain = std::make_shared<ui::View>(ui::Rect{20, 280, 300, 100});
    root->addSubview(plain);

    auto shot = picture();
    const auto f = image->frame();
    EXPECT_NE(shot.at(int(f.minX() * 2) + 1, int(f.midY() * 2)), kWhite);  // the outline
    EXPECT_GT(inkIn(shot, {f.minX() + 4, f.minY() + 3, 76, 13}, shot.at(int(f.midX() * 2) + 40, int(f.minY() * 2) + 12)),
              30);  // the name in its corner
    for (const auto& empty : {std::static_pointer_cast<ui::View>(web), plain})
        EXPECT_EQ(inkIn(shot, empty->frame()), 0) << empty->className();  // nothing to show: empty
}

// A view that strokes the lines of a pattern through the current context.
class PatternLines : public ui::View {
public:
    using ui::View::View;
    void draw(const ui::Rect&) override {
        ui::BezierPath path;
        path.lineWidth = 8;
        path.moveTo({20, 20});
        path.lineTo({180, 20});
        path.lineTo({180, 80});
        if (auto* c = ui::currentGraphicsContext()) c->strokePath(path, ui::Color::fromHex(0x33CC66));
    }
};

TEST_F(ScreenPicture, PathsAreStrokedAndShapeLayersDrawn) {
    window_ = test::uitest::showInWindow(screen_);
    auto root = screen_->view();
    root->setBackgroundColor(ui::Color::white());
    auto lines = std::make_shared<PatternLines>(ui::Rect{0, 100, 200, 100});
    root->addSubview(lines);
    auto ring = std::make_shared<ui::ShapeLayer>();
    ring->setFrame({0, 0, 60, 60});
    ring->setPath(ui::BezierPath::ovalInRect({5, 5, 50, 50}));
    ring->setFillColor(std::nullopt);
    ring->setStrokeColor(ui::Color::red());
    ring->setLineWidth(4);
    auto holder = std::make_shared<ui::View>(ui::Rect{250, 100, 60, 60});
    holder->layer()->addSublayer(ring);
    root->addSubview(holder);

    auto shot = picture();
    EXPECT_EQ(shot.at(2 * 100, 2 * 120), 0xFF33CC66u);  // along the first line
    EXPECT_EQ(shot.at(2 * 180, 2 * 150), 0xFF33CC66u);  // along the second
    EXPECT_EQ(shot.at(2 * 100, 2 * 150), kWhite);       // off the lines
    EXPECT_EQ(shot.at(2 * 255, 2 * 130), 0xFFFF0000u);  // the ring's left edge
    EXPECT_EQ(shot.at(2 * 280, 2 * 130), kWhite);       // its unfilled middle
}

TEST_F(ScreenPicture, PicturesThatCannotBeMadeSayWhy) {
    std::string why;
    EXPECT_TRUE(ui::renderScreenPngData(2, why).empty());
    EXPECT_EQ(why, "there is no key window");

    window_ = test::uitest::showInWindow(screen_);
    const auto file = root() / "file";
    std::ofstream(file) << "not a folder";
    const struct {
        std::filesystem::path path;
        ui::Size screen;
        std::string says;
    } cases[] = {
        {root() / "missing" / "a.png", {375, 667}, "the folder " + (root() / "missing").string() + " does not exist"},
        {file / "a.png", {375, 667}, file.string() + " is not a folder"},
        {root(), {375, 667}, root().string() + " is a folder, not a file"},
        {root() / "wide.png", {0, 667}, "the screen has no size (0 x 667)"},
        {root() / "huge.png", {375, 1e9}, "the screen is too large for a picture (375 x 1000000000)"},
    };
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.screen);
        EXPECT_EQ(ui::writeScreenPicture(c.path, 2), c.says) << c.path;
        EXPECT_FALSE(foundation::files::exists(c.path) && !foundation::files::isDirectory(c.path)) << c.path;
    }
    ui::Screen::main().setSize({375, 667});
    const auto good = root() / "screen.png";
    EXPECT_EQ(ui::writeScreenPicture(good, 2), "");
    auto read = ui::readPng(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 750);
}

}  // namespace
