// The alternative language screen: row heights from the screen, rows rebuilt
// on every pick, the grey save button, and its own texts localised again
// before the notification goes out; the saving itself is the language
// screen's (LanguageScreenTest).

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/settings/SettingsFixture.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "veycontrollers/setting/QZSetLanguageSwitchVeyViewController.h"

namespace {

using namespace settingstest;
using Screen = QZSetLanguageSwitchVeyViewController;

class LanguageVeyScreenTest : public SettingsTest {
protected:
    // Restores the 375 × 667 size of the shared main screen, which the row-height test changes, so
    // later tests start from it.
    void TearDown() override {
        ui::Screen::main().setSize({375, 667});
        SettingsTest::TearDown();
    }
    std::shared_ptr<Screen> open() {
        screen_ = push<Screen>("QZSetLanguageSwitchVeyViewController");
        return screen_;
    }
    std::shared_ptr<ui::TableViewCell> cell(long row) {
        return screen_->tableViewSetLanguage()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    }
    // Looks up each row's tick by the id "checkImgView" and counts a row as ticked when that view
    // holds an image.
    std::vector<long> ticked() {
        std::vector<long> rows;
        for (long r = 0; r < 4; ++r) {
            auto tick = test::uitest::findById(cell(r), "checkImgView");
            if (tick && std::static_pointer_cast<ui::ImageView>(tick)->image()) rows.push_back(r);
        }
        return rows;
    }
    void pick(long row) {
        screen_->tableViewSetLanguage()->userSelectRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        test::uitest::settle();
    }

    std::shared_ptr<Screen> screen_;
};

TEST_F(LanguageVeyScreenTest, RowsFollowTheScreenHeightWithALeastOf44) {
    const struct {
        ui::Size screen;
    } cases[] = {{{375, 667}}, {{320, 568}}, {{1024, 1366}}};
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.screen);
        open();
        const double viewHeight = screen_->view()->bounds().size.height;
        // For a view 667 high, 88/1334 × 667 is exactly 44. For 568 it is about 37.5, so the floor
        // of 44 applies. For 1366 it is about 90.1.
        const double expected = std::max(44.0, 88.0 / 1334.0 * viewHeight);
        const double h = screen_->tableViewSetLanguage()->rectForRowAtIndexPath(ui::IndexPath::forRow(2, 0)).size.height;
        EXPECT_DOUBLE_EQ(h, expected) << c.screen.height;
        if (c.screen.height <= 667) {
            EXPECT_EQ(h, 44) << c.screen.height;
        }
        EXPECT_EQ(screen_->tableViewSetLanguage()->frame(), (ui::Rect{0, 0, c.screen.width, c.screen.height}));
        // The tick sits h/2 square, 20 from the right; the lines run from 15, the last one full width.
        auto tick = test::uitest::findById(cell(0), "checkImgView");
        ASSERT_TRUE(tick);
        // For h = 44 on a 375-wide screen the tick is {333, 11, 22, 22}; h/4 centres it
        // vertically.
        EXPECT_EQ(tick->frame(), (ui::Rect{c.screen.width - 20 - h / 2, h / 4, h / 2, h / 2}));
        for (long r = 0; r < 4; ++r) {
            auto line = test::uitest::findById(cell(r), "line");
            ASSERT_TRUE(line);
            // Each line is 1 high on the row's bottom edge. Rows 0–2 start at x 15, and the last
            // row's line spans the full width.
            EXPECT_EQ(line->frame(), r == 3 ? (ui::Rect{0, h - 1, c.screen.width, 1})
                                            : (ui::Rect{15, h - 1, c.screen.width - 15, 1}))
                << r;
        }
    }
}

TEST_F(LanguageVeyScreenTest, EveryPickRebuildsTheRowsAndSwitchesTheSaveButton) {
    store().setUserLanguageSwitch(std::string("2"));
    open();
    EXPECT_EQ(test::uitest::textOf(*test::uitest::findByText(cell(0), "跟随系统")), "跟随系统");
    EXPECT_EQ(ticked(), std::vector<long>{2});
    EXPECT_FALSE(screen_->saveButton()->isEnabled());
    // Choice "2" ticks row 2. Save starts off, and its title is plain grey rather than a skin
    // colour.
    EXPECT_EQ(screen_->saveButton()->titleColor(ui::ControlStateNormal), ui::Color::gray());

    pick(2);  // the pick in force: rebuilt, the button as it was
    // Even picking the row in force rebuilds it, and the row holds three subviews afterwards.
    EXPECT_EQ(cell(2)->contentView()->subviews().size(), 3u);
    EXPECT_FALSE(screen_->saveButton()->isEnabled());
    pick(0);
    EXPECT_EQ(ticked(), std::vector<long>{0});
    EXPECT_TRUE(screen_->saveButton()->isEnabled());
    EXPECT_EQ(screen_->saveButton()->titleColor(ui::ControlStateNormal), qzcolor::skinColor("navBarLeftButtonColor"));
    // Picking row 0 again keeps save on, so the button follows whether the pick differs from the
    // stored choice, not from the last pick.
    pick(0);
    EXPECT_TRUE(screen_->saveButton()->isEnabled());
    // Every row still has exactly three subviews after several rebuilds; without emptying, each
    // pick would add more.
    for (long r = 0; r < 4; ++r) EXPECT_EQ(cell(r)->contentView()->subviews().size(), 3u) << "a reused row is emptied first";
    pick(2);
    EXPECT_EQ(ticked(), std::vector<long>{2});
    EXPECT_FALSE(screen_->saveButton()->isEnabled());
    EXPECT_EQ(screen_->saveButton()->titleColor(ui::ControlStateNormal), ui::Color::gray());
}

TEST_F(LanguageVeyScreenTest, ItsOwnTextsAreLocalisedBeforeTheNotification) {
    store().setUserLanguageSwitch(std::string("1"));
    open();
    const std::string chineseTitle = screen_->title();
    std::vector<std::string> seen;
    auto owner = std::make_shared<int>(0);
    // The observer holds only a weak pointer, so it does not keep the screen alive and reports
    // "gone" if the screen has been released.
    std::weak_ptr<Screen> weak = screen_;
    foundation::NotificationCenter::defaultCenter().addObserver(owner, "skin_write_finish",
                                                                [&seen, weak](const foundation::Notification&) {
                                                                    auto s = weak.lock();
                                                                    seen.push_back(s ? s->title() : "gone");
                                                                    seen.push_back(s ? s->saveButton()->title(ui::ControlStateNormal).value_or("") : "");
                                                                });
    pick(3);
    screen_->finishSettingLanguage();
    // Nothing is seen straight after the call: the notification is posted from the main queue and
    // arrives at settle().
    EXPECT_TRUE(seen.empty()) << "posted from the main queue, after the action";
    // The resource and the display name are written at once, before the notification.
    EXPECT_EQ(store().userLanguageResource(), "en");
    EXPECT_NE(managerAppNameXml().find("Lumenhall EN"), std::string::npos);
    test::uitest::settle();
    ASSERT_EQ(seen.size(), 2u);
    // By the time the notification arrives, the title and the save button already read in English.
    EXPECT_EQ(seen[0], "Language");
    EXPECT_EQ(seen[1], "Save");
    EXPECT_NE(chineseTitle, "Language");
    EXPECT_EQ(screen_->saveButton()->title(ui::ControlStateHighlighted), "Save");
    // The row titles are not localised again.
    EXPECT_EQ(test::uitest::textOf(*test::uitest::findByText(cell(0), "跟随系统")), "跟随系统") << "row titles stay";
    advance(std::chrono::milliseconds(500));
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), root_);
    EXPECT_TRUE(store().isSetLanguageSwitch());
    EXPECT_TRUE(store().isChangeLanguage());
}

TEST_F(LanguageVeyScreenTest, ShowsTheNavigationBarEachTimeItAppears) {
    open();
    // The bar is hidden before another screen is pushed; popping back makes the screen appear
    // again, and it shows the bar.
    navigation_->setNavigationBarHidden(true, false);
    auto next = std::make_shared<ui::ViewController>();
    navigation_->pushViewController(next, false);
    test::uitest::settle();
    navigation_->popViewControllerAnimated(false);
    test::uitest::settle();
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
}

}  // namespace
