// The language screen: the tick of the choice in force, picks that move it
// and switch the save button, and what a save does: later texts, the
// notification, the display name in the framework, and half a second later
// the message, the flags and the way back to the first screen of the screen
// set below (else the root); and the bars of the screens left on the stack,
// which speak the new language.

#include <gtest/gtest.h>

#include "controllers/base/QZScreenSetRoot.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "controllers/setting/settingMainVC/QZLanguageSave.h"
#include "controllers/setting/settingMainVC/QZSetLanguageSwitchViewController.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressOverlay.h"
#include "tests/settings/SettingsFixture.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/skin/QZHandleSkinTool.h"

namespace {

using namespace settingstest;
using Screen = QZSetLanguageSwitchViewController;

// Each test opens a new language screen pushed through the fixture's push by its registered class
// name. It is kept in screen_ for the helpers below.
class LanguageScreenTest : public SettingsTest {
protected:
    std::shared_ptr<Screen> open() {
        screen_ = push<Screen>("QZSetLanguageSwitchViewController");
        return screen_;
    }
    // Returns null when the row has no cell or its cell is not a QZAppLockCell, since
    // dynamic_pointer_cast yields null on a mismatch.
    std::shared_ptr<QZAppLockCell> cell(long row) {
        return std::dynamic_pointer_cast<QZAppLockCell>(
            screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
    // Rows among the screen's four whose check image view holds an image. An empty result means
    // nothing is ticked.
    std::vector<long> ticked() {
        std::vector<long> rows;
        for (long r = 0; r < 4; ++r)
            if (auto c = cell(r); c && c->checkImgView()->image()) rows.push_back(r);
        return rows;
    }
    void pick(long row) {
        // Selects the row as a user tap would, then settles so that any work the pick queued has
        // run before the checks.
        screen_->tableView()->userSelectRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        test::uitest::settle();
    }
    bool saveEnabled() { return screen_->saveButton()->isEnabled(); }
    // The title colour for the normal state is optional. Tests compare it to the skin colour at
    // alpha 0.5 when save is off and 1.0 when it is on.
    std::optional<ui::Color> saveColour() { return screen_->saveButton()->titleColor(ui::ControlStateNormal); }
    void save() {
        // An ASSERT inside this void helper returns only from save(), not from the test, so the
        // caller goes on to its next checks.
        ASSERT_TRUE(test::uitest::tap(screen_->saveButton()));
        test::uitest::settle();
    }

    std::shared_ptr<Screen> screen_;
};

TEST_F(LanguageScreenTest, NothingStoredTicksAutomaticAndPicksSwitchTheSaveButton) {
    open();
    ASSERT_EQ(screen_->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(cell(0)->titleLabel()->text(), QZLocalizedString("QZSetLanguageSwitchViewController_auto"));
    EXPECT_EQ(cell(1)->titleLabel()->text(), "简体中文");
    EXPECT_EQ(cell(2)->titleLabel()->text(), "繁體中文");
    EXPECT_EQ(cell(3)->titleLabel()->text(), "English");
    EXPECT_EQ(screen_->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).size.height, 50);
    EXPECT_EQ(ticked(), std::vector<long>{0});
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(saveColour(), qzcolor::skinColor("navBarLeftButtonColor", 0.5));

    // Picking the row already in force changes nothing: save stays off.
    pick(0);  // the row in force: nothing
    EXPECT_FALSE(saveEnabled());
    auto first = cell(2);
    pick(2);
    EXPECT_EQ(ticked(), std::vector<long>{2});
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(saveColour(), qzcolor::skinColor("navBarLeftButtonColor", 1.0));
    // The same cell object is returned after the pick, so the tick moves without the rows being
    // rebuilt.
    EXPECT_EQ(cell(2), first) << "the rows are not rebuilt";
    pick(0);
    EXPECT_EQ(ticked(), std::vector<long>{0});
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(saveColour(), qzcolor::skinColor("navBarLeftButtonColor", 0.5));
    // The tapped row does not stay selected.
    EXPECT_FALSE(screen_->tableView()->indexPathForSelectedRow());
}

TEST_F(LanguageScreenTest, SavingEnglishSwitchesTextsTellsTheFrameworkAndReturnsToTheRoot) {
    // Stored values map to rows: "1" ticks row 1 here, "3" is English, and "0" is the automatic
    // row.
    store().setUserLanguageSwitch(std::string("1"));
    auto skin = countNotifications("skin_write_finish");
    open();
    EXPECT_EQ(ticked(), std::vector<long>{1});
    pick(3);
    save();
    // At once: stored, later texts English, the notification, the framework's name.
    EXPECT_EQ(store().userLanguageSwitch(), "3");
    EXPECT_EQ(store().userLanguageResource(), "en");
    // Texts fetched after the save come in English at once, before the delayed step.
    EXPECT_EQ(QZLocalizedString("QZSetLanguageSwitchViewController_auto"), "Automatic");
    EXPECT_EQ(*skin, 1);
    EXPECT_NE(managerAppNameXml().find("<string>Lumenhall EN</string>"), std::string::npos) << managerAppNameXml();
    EXPECT_TRUE(test::uitest::findById("languageSavingOverlay"));
    // The change flag is still false and the screen is still on top until the delayed step runs.
    EXPECT_FALSE(store().isChangeLanguage());
    EXPECT_EQ(navigation_->topViewController(), screen_);

    // 499 ms is just short of the 500 ms delay; the final 1 ms triggers it.
    advance(std::chrono::milliseconds(499));
    EXPECT_EQ(navigation_->topViewController(), screen_);
    advance(std::chrono::milliseconds(1));
    test::uitest::settle();
    EXPECT_FALSE(test::uitest::findById("languageSavingOverlay"));
    EXPECT_TRUE(test::uitest::findByText("Language changed"));
    EXPECT_TRUE(store().isChangeLanguage());
    EXPECT_TRUE(store().isSetLanguageSwitch());
    EXPECT_EQ(navigation_->topViewController(), root_);
    // The delayed step does not post the notification a second time.
    EXPECT_EQ(*skin, 1);
}

// With "de-DE" first, the result is "en" even though "zh-Hans" follows it; "zh-Hant-TW" gives
// "zh-Hant"; "zh-Hans-CN" gives "zh-Hans". Each case pushes a new screen, and the 500 ms wait
// returns to the root before the next case.
TEST_F(LanguageScreenTest, TheAutomaticRowFollowsThePreferredLanguageAndEndsWithTheFlagSet) {
    const struct {
        std::vector<std::string> preferred;
        const char* resource;
        const char* name;
    } cases[] = {
        {{"de-DE", "zh-Hans"}, "en", "Lumenhall EN"},
        {{"zh-Hant-TW"}, "zh-Hant", "Lumenhall 繁"},
        {{"zh-Hans-CN"}, "zh-Hans", "Lumenhall 简"},
    };
    for (const auto& c : cases) {
        foundation::locale::setPreferredLanguages(c.preferred);
        store().setUserLanguageSwitch(std::string("3"));
        store().setIsSetLanguageSwitch(true);
        open();
        pick(0);
        save();
        EXPECT_EQ(store().userLanguageSwitch(), "0");
        EXPECT_EQ(store().userLanguageResource(), c.resource);
        // The flag is false straight after the save and true again after the delayed step.
        EXPECT_FALSE(store().isSetLanguageSwitch()) << "cleared at the moment of saving";
        EXPECT_NE(managerAppNameXml().find(c.name), std::string::npos) << managerAppNameXml();
        advance(std::chrono::milliseconds(500));
        EXPECT_TRUE(store().isSetLanguageSwitch()) << "set again when the screen returns";
    }
}

TEST_F(LanguageScreenTest, TwoSavesWithinHalfASecondPopOnce) {
    open();
    pick(1);
    save();
    // The first save's block falls due at 500 ms and the second's at 800 ms; the second save comes
    // at 300.
    advance(std::chrono::milliseconds(300));
    save();
    advance(std::chrono::milliseconds(200));
    EXPECT_EQ(navigation_->topViewController(), root_);
    // A screen pushed on the root after the first return stays when the second block runs.
    auto next = std::make_shared<ui::ViewController>();
    navigation_->pushViewController(next, false);
    // At 800 ms the second block runs but does not pop the screen pushed after the first return.
    advance(std::chrono::milliseconds(300));
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), next);
    EXPECT_EQ(store().userLanguageSwitch(), "1");
}

TEST_F(LanguageScreenTest, BackWithinHalfASecondKeepsTheChoice) {
    open();
    pick(2);
    save();
    // The screen is popped and released before its delay ends. The block still runs: the chosen
    // resource is kept and the change flag is set.
    navigation_->popViewControllerAnimated(false);
    screen_.reset();
    advance(std::chrono::milliseconds(500));
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), root_);
    EXPECT_EQ(store().userLanguageResource(), "zh-Hant");
    EXPECT_TRUE(store().isChangeLanguage());
}

TEST_F(LanguageScreenTest, UnusableStoredChoicesTickNothingOrAutomatic) {
    const struct {
        const char* stored;
        std::vector<long> ticked;
    } cases[] = {{"7", {}}, {"x", {0}}, {"", {0}}, {"-1", {}}};
    for (const auto& c : cases) {
        store().setUserLanguageSwitch(std::string(c.stored));
        open();
        EXPECT_EQ(ticked(), c.ticked) << c.stored;
        EXPECT_FALSE(saveEnabled()) << c.stored;
        pick(3);
        EXPECT_EQ(ticked(), std::vector<long>{3}) << c.stored;
        EXPECT_TRUE(saveEnabled()) << c.stored;
    }
}

// The first screen of a screen set, as the login and home screens are.
class SetRoot : public ui::ViewController, public QZScreenSetRoot {};

// The stack is cut back to the nearest screen-set root below the language screen, searched from
// the top. If there is none, it is cut to index 0. For example, roots at 0 and 2 land on 2,
// leaving 3 screens.
TEST_F(LanguageScreenTest, SavingReturnsToTheFirstScreenOfTheScreenSetBelow) {
    const struct {
        std::vector<bool> setRoots;  // the stack below the language screen, root first
        std::size_t landing;
    } cases[] = {
        {{false, false}, 0},               // none: the navigation's root
        {{true, false}, 0},                // the root itself
        {{false, true, false}, 1},         // the alternative home pushed over the live one
        {{true, false, true, false}, 2},   // the nearest of two
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<ui::ViewController>> stack;
        for (bool setRoot : c.setRoots)
            stack.push_back(setRoot ? std::make_shared<SetRoot>() : std::make_shared<ui::ViewController>());
        // Each case builds a new navigation and window, replacing the fixture's ones.
        navigation_ = std::make_shared<ui::NavigationController>(stack.front());
        window_ = test::uitest::showInWindow(navigation_);
        for (std::size_t i = 1; i < stack.size(); ++i) navigation_->pushViewController(stack[i], false);
        screen_ = std::dynamic_pointer_cast<Screen>(
            ui::ClassRegistry::shared().create("QZSetLanguageSwitchViewController"));
        ASSERT_TRUE(screen_);
        navigation_->pushViewController(screen_, false);
        test::uitest::settle();
        // Picks a row other than the stored choice so that save is on. The choice stored by one
        // case then changes the pick of the next.
        pick(qzlanguage::storedChoice() == 1 ? 3 : 1);
        save();
        advance(std::chrono::milliseconds(500));
        test::uitest::settle();
        EXPECT_EQ(navigation_->topViewController().get(), stack[c.landing].get()) << "stack of " << stack.size();
        EXPECT_EQ(navigation_->viewControllers().size(), c.landing + 1);
    }
}

// After a change of language the screens below on the stack show their titles
// in the new language when they come back, and a screen pushed over one of them
// shows its back item in the new language too.
TEST_F(LanguageScreenTest, ScreensOnTheStackAndTheirBackItemsFollowAChangeOfLanguage) {
    // English is stored before the screens are made, so their bars start in English.
    store().setUserLanguageSwitch(std::string("3"));
    auto gesture = push<ui::ViewController>("QZGestureCodeViewController");
    auto lockTime = std::dynamic_pointer_cast<ui::ViewController>(
        ui::ClassRegistry::shared().create("QZAppLockViewController"));
    ASSERT_TRUE(gesture && lockTime);
    navigation_->pushViewController(lockTime, false);
    test::uitest::settle();
    auto bar = navigation_->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), "App lock time");
    EXPECT_EQ(bar->backButton()->currentTitle(), "Back");

    // Stores the choice directly, without a save, so only the screens' reaction to the stored
    // value is tested.
    store().setUserLanguageSwitch(std::string("1"));  // what a save stores
    navigation_->popViewControllerAnimated(false);
    test::uitest::settle();
    // The screen below takes its title in the language of choice 1 when it comes back.
    EXPECT_EQ(gesture->title(), "手势密码");
    EXPECT_EQ(bar->titleLabel()->text(), "手势密码");
    auto about = std::dynamic_pointer_cast<ui::ViewController>(
        ui::ClassRegistry::shared().create("QZAboutViewController"));
    ASSERT_TRUE(about);
    navigation_->pushViewController(about, false);
    test::uitest::settle();
    EXPECT_EQ(bar->titleLabel()->text(), "关于我们");
    // The back item belongs to the screen made before the change, yet it shows the new language.
    EXPECT_EQ(bar->backButton()->currentTitle(), "返回") << "the back item made before the change";
    navigation_->pushViewController(lockTime, false);
    test::uitest::settle();
    // The same lock-time screen object, made while English was stored, shows its title in the new
    // language when pushed again, so titles are not fixed when a screen is made.
    EXPECT_EQ(bar->titleLabel()->text(), "应用锁定时间") << "a screen made before the change, shown again";
}

}  // namespace
