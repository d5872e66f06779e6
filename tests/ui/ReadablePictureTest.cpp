// What the screen's picture shows must be readable as on a phone: clear text
// draws nothing, bar buttons take the bar's tint, the status bar's text stands
// out from the bar under it, and a view that fades out stays in sight until
// the fade is over. Measured on the picture: ink in a rectangle, colours found.

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace uit = test::uitest;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

int channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }
int luma(std::uint32_t pixel) {
    return (299 * channel(pixel, 16) + 587 * channel(pixel, 8) + 114 * channel(pixel, 0)) / 1000;
}
bool near(std::uint32_t pixel, const ui::Color& colour, int tolerance = 24) {
    const auto want = colour.rgba32() >> 8;  // 0xRRGGBB
    for (int shift : {16, 8, 0})
        if (std::abs(channel(pixel, shift) - int((want >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

class ReadablePicture : public test::LumenhallTest {
protected:
    // The screen at scale 2.
    ui::Bitmap picture() {
        uit::settle();
        std::string why;
        auto bitmap = ui::decodePng(ui::renderScreenPngData(2, why));
        EXPECT_EQ(why, "");
        return bitmap.value_or(ui::Bitmap{});
    }
    // Pixels of the rectangle (in points) for which `test` holds.
    template <class Test>
    static int count(const ui::Bitmap& b, ui::Rect r, Test test) {
        int n = 0;
        for (int y = std::max(0, int(r.minY() * 2)); y < std::min(b.height, int(r.maxY() * 2)); ++y)
            for (int x = std::max(0, int(r.minX() * 2)); x < std::min(b.width, int(r.maxX() * 2)); ++x)
                n += test(b.at(x, y)) ? 1 : 0;
        return n;
    }
    static int inkIn(const ui::Bitmap& b, ui::Rect r, std::uint32_t background = kWhite) {
        return count(b, r, [background](std::uint32_t p) { return p != background; });
    }
    // Where a view is on the screen.
    static ui::Rect onScreen(const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); }

    // A white screen in a key window.
    std::shared_ptr<ui::ViewController> whiteScreen() {
        auto screen = std::make_shared<ui::ViewController>();
        window_ = uit::showInWindow(screen);
        screen->view()->setBackgroundColor(ui::Color::white());
        return screen;
    }
    // A navigation stack of two screens (so the bar has its back button) with a titled right item.
    std::shared_ptr<ui::NavigationController> stack() {
        auto first = std::make_shared<ui::ViewController>();
        first->navigationItem()->setTitle("List");
        auto navigation = std::make_shared<ui::NavigationController>(first);
        window_ = uit::showInWindow(navigation);
        auto second = std::make_shared<ui::ViewController>();
        second->navigationItem()->setTitle("Detail");
        second->navigationItem()->setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>("Delete", ui::BarButtonItemStyle::Plain, nullptr));
        navigation->pushViewController(second, false);
        uit::settle();
        second->view()->setBackgroundColor(ui::Color::white());
        return navigation;
    }

    std::shared_ptr<ui::Window> window_;
};

TEST_F(ReadablePicture, ClearTextDrawsNoPixel) {
    auto root = whiteScreen()->view();
    // A hidden input over code boxes: clear text, as given by its colour or by its attributes.
    auto input = std::make_shared<ui::TextView>(ui::Rect{20, 60, 300, 50});
    input->setBackgroundColor(ui::Color::clear());
    input->setTextColor(ui::Color::clear());
    input->setText("123456");
    root->addSubview(input);
    ui::TextAttributes clear;
    clear.font = ui::Font::systemFont(20);
    clear.foregroundColor = ui::Color::clear();
    auto attributedInput = std::make_shared<ui::TextView>(ui::Rect{20, 130, 300, 50});
    attributedInput->setBackgroundColor(ui::Color::clear());
    attributedInput->setAttributedText(ui::AttributedString("654321", clear));
    root->addSubview(attributedInput);
    // White text on a clear background attribute shows nothing on white either.
    ui::TextAttributes whiteOnClear;
    whiteOnClear.foregroundColor = ui::Color::white();
    whiteOnClear.backgroundColor = ui::Color::clear();
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 200, 300, 40});
    label->setAttributedText(ui::AttributedString("Clear", whiteOnClear));
    root->addSubview(label);
    // The same text in black draws: the measure can fail.
    auto shown = std::make_shared<ui::TextView>(ui::Rect{20, 260, 300, 50});
    shown->setTextColor(ui::Color::black());
    shown->setText("123456");
    root->addSubview(shown);

    auto shot = picture();
    EXPECT_EQ(inkIn(shot, input->frame()), 0);
    EXPECT_EQ(inkIn(shot, attributedInput->frame()), 0);
    EXPECT_EQ(inkIn(shot, label->frame()), 0);
    EXPECT_GT(inkIn(shot, shown->frame()), 100);
}

TEST_F(ReadablePicture, BarButtonsDrawInTheBarsTint) {
    const auto blueBar = ui::Color::fromHex(0x4EA1FF);
    const auto own = ui::Color::fromHex(0xF4333C);
    const struct {
        const char* name;
        bool appearance;                 // the tint comes from the appearance (before the bar is made), else
                                         // from the bar itself (after its buttons are made)
        std::optional<ui::Color> tint;   // none: the platform's default
        std::optional<ui::Color> itemTint;
    } cases[] = {
        {"bar tint", false, ui::Color::white(), std::nullopt},
        {"appearance tint", true, ui::Color::white(), std::nullopt},
        {"item's own tint", false, ui::Color::white(), own},
        {"platform default", false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.appearance) {
            ui::NavigationBar::Appearance look;
            look.tintColor = c.tint;
            ui::NavigationBar::setAppearance(look);
        }
        auto navigation = stack();
        auto bar = navigation->navigationBar();
        bar->setBarTintColor(blueBar);
        if (!c.appearance) bar->setTintColor(c.tint);
        if (c.itemTint) {
            navigation->topViewController()->navigationItem()->rightBarButtonItem()->setTintColor(c.itemTint);
            navigation->topViewController()->navigationItem()->setTitle("Detail page");  // the bar builds its buttons again
        }
        auto back = bar->backButton();
        auto item = uit::findByText(bar, "Delete");
        ASSERT_NE(back, nullptr);
        ASSERT_NE(item, nullptr);

        auto shot = picture();
        const auto backColour = c.tint.value_or(ui::Color::systemBlue());
        const auto itemColour = c.itemTint.value_or(backColour);
        const auto backTitle = onScreen(*back->titleLabel());
        const auto itemTitle = onScreen(*item);
        EXPECT_GT(count(shot, backTitle, [&](std::uint32_t p) { return near(p, backColour, 8); }), 20);
        EXPECT_GT(count(shot, itemTitle, [&](std::uint32_t p) { return near(p, itemColour, 8); }), 20);
        if (c.tint) {
            EXPECT_EQ(count(shot, backTitle, [](std::uint32_t p) { return near(p, ui::Color::systemBlue(), 8); }), 0);
            EXPECT_EQ(count(shot, itemTitle, [](std::uint32_t p) { return near(p, ui::Color::systemBlue(), 8); }), 0);
        }
        window_->setHidden(true);
        ui::NavigationBar::setAppearance({});
    }
}

TEST_F(ReadablePicture, StatusBarTextStandsOutFromWhatLiesUnderIt) {
    const auto nearWhite = ui::Color::rgb(253, 253, 253);
    const auto blue = ui::Color::fromHex(0x4EA1FF);
    const auto grey = ui::Color::white(0.5);
    const struct {
        const char* name;
        std::optional<ui::Color> barTint;  // none: the platform's light bar
        bool barHidden;
        ui::Color screen;                  // the screen's background, under the strip without a bar
        bool wallpaper;                    // a picture covers the screen
        ui::StatusBarStyle application;
        bool darkText;
    } cases[] = {
        {"near-white bar", nearWhite, false, grey, false, ui::StatusBarStyle::LightContent, true},
        {"platform's bar", std::nullopt, false, grey, false, ui::StatusBarStyle::LightContent, true},
        {"blue bar", blue, false, grey, false, ui::StatusBarStyle::LightContent, false},
        {"blue bar, dark application style", blue, false, grey, false, ui::StatusBarStyle::Default, false},
        {"no bar, white screen", blue, true, ui::Color::white(), false, ui::StatusBarStyle::LightContent, true},
        {"no bar, dark screen", blue, true, ui::Color::white(0.1), false, ui::StatusBarStyle::Default, false},
        {"wallpaper: the application's light style", blue, true, ui::Color::white(), true,
         ui::StatusBarStyle::LightContent, false},
        {"wallpaper: the application's default style", blue, true, ui::Color::white(), true,
         ui::StatusBarStyle::Default, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::shared().setStatusBarStyle(c.application);
        auto navigation = stack();
        navigation->navigationBar()->setBarTintColor(c.barTint);
        navigation->setNavigationBarHidden(c.barHidden, false);
        auto screen = navigation->topViewController()->view();
        screen->setBackgroundColor(c.screen);
        if (c.wallpaper) {
            // A grey picture, so neither ink is its colour.
            auto picture = std::make_shared<ui::ImageView>(ui::Image::withColor(grey, {375, 667}));
            picture->setFrame(window_->bounds());
            screen->addSubview(picture);
        }
        uit::settle();
        EXPECT_EQ(ui::Application::shared().shownStatusBarStyle(),
                  c.darkText ? ui::StatusBarStyle::Default : ui::StatusBarStyle::LightContent);

        // The time in the middle: black or white strokes over a bar, screen or picture of neither colour.
        if (c.screen == grey || c.wallpaper) {
            auto shot = picture();
            const ui::Rect clock{150, 0, 75, 20};
            const int dark = count(shot, clock, [](std::uint32_t p) { return luma(p) < 60; });
            const int white = count(shot, clock, [](std::uint32_t p) { return p == kWhite; });
            EXPECT_GT(c.darkText ? dark : white, 30);
            EXPECT_EQ(c.darkText ? white : dark, 0);
        }
        window_->setHidden(true);
    }
}

TEST_F(ReadablePicture, AFadingViewStaysInSightUntilItsFadeEnds) {
    auto root = whiteScreen()->view();
    auto box = std::make_shared<ui::View>(ui::Rect{100, 200, 100, 60});
    box->setBackgroundColor(ui::Color::black());
    root->addSubview(box);
    const auto middle = [&](const ui::Bitmap& shot) { return shot.at(2 * 150, 2 * 230); };

    // Fading out over 0.3 s: shown as it was until the fade is over, then at its last alpha.
    ui::View::animate(0.3, [&] { box->setAlpha(0.02); });
    EXPECT_EQ(box->alpha(), 0.02);
    EXPECT_EQ(middle(picture()), 0xFF000000u);
    uit::advance(0.2);
    EXPECT_EQ(middle(picture()), 0xFF000000u);
    uit::advance(0.2);
    EXPECT_GT(luma(middle(picture())), 240);

    // Fading in: shown at once.
    box->setAlpha(0);
    EXPECT_EQ(middle(picture()), kWhite);
    ui::View::animate(0.3, [&] { box->setAlpha(1); });
    EXPECT_EQ(middle(picture()), 0xFF000000u);

    // Set outside an animation, or without animations, the alpha shows as it is.
    ui::View::animate(0.3, [&] { box->setAlpha(0); });
    box->setAlpha(0.5);
    EXPECT_NEAR(luma(middle(picture())), 128, 2);
    ui::View::performWithoutAnimation([&] { box->setAlpha(0); });
    EXPECT_EQ(middle(picture()), kWhite);
}

}  // namespace
