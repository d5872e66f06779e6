// The alternative gesture settings screen, its switch row, and the password
// check before a new pattern.

#include <gtest/gtest.h>

#include "common/QZAppStatus.h"
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/gesture/GestureFixture.h"
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyView.h"
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyViewController.h"
#include "veycontrollers/setting/Controller/gestureCode/QZSetGestureCodeVeyViewController.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGraphUnlockVeyViewController.h"

namespace {

using namespace gesturetest;

// Fixture for the alternative settings, password-check and pattern screens. It keeps the
// navigation controller and the settings screen so the helpers can find the switch, the pushed
// pattern screen and any presented alert.
class AltGestureSettingsTest : public GestureTest {
protected:
    // Creates the screen by its registered name and shows it as the root of a new navigation
    // controller. Settling and laying out give its views frames before the test taps or draws.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& name) {
        auto screen = std::dynamic_pointer_cast<Screen>(ui::ClassRegistry::shared().create(name));
        EXPECT_TRUE(screen) << name;
        nav_ = std::make_shared<ui::NavigationController>(screen);
        window_ = test::uitest::showInWindow(nav_);
        test::uitest::settle();
        window_->layoutIfNeeded();
        return screen;
    }
    // Keeps the screen in settings_, which lockSwitch and the tests read later.
    std::shared_ptr<QZGestureCodeVeyViewController> openSettings() {
        settings_ = open<QZGestureCodeVeyViewController>("QZGestureCodeVeyViewController");
        return settings_;
    }
    // Reads the switch from row 0's cell. It is null when that cell is not on screen or has not
    // yet built its row view.
    std::shared_ptr<ui::Switch> lockSwitch() {
        auto cell = std::dynamic_pointer_cast<QZGestureCodeVeyTableViewCell>(
            settings_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        return cell && cell->gesView() ? cell->gesView()->switchBtn() : nullptr;
    }
    // Null when the top screen is not the alternative pattern screen.
    std::shared_ptr<QZGraphUnlockVeyViewController> gestureScreenOnTop() {
        return std::dynamic_pointer_cast<QZGraphUnlockVeyViewController>(nav_->topViewController());
    }
    std::shared_ptr<ui::AlertController> alertOver(const std::shared_ptr<ui::ViewController>& screen) {
        return std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    }
    // Checks that the action at the given index exists and taps it, then lets half a second pass
    // so the alert's handling finishes.
    void answer(const std::shared_ptr<ui::ViewController>& screen, std::size_t action) {
        auto shown = alertOver(screen);
        ASSERT_TRUE(shown);
        ASSERT_GT(shown->actions().size(), action);
        shown->tapAction(shown->actions()[action]);
        test::uitest::advance(0.5);
    }

    // Replaced by every call to open.
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<QZGestureCodeVeyViewController> settings_;
};

// A freshly created cell has no row view and nothing in its content view. The row view is built
// only by cellConfig.
TEST_F(AltGestureSettingsTest, SwitchRowIsMadeOnceAndPlacedByFramesOnEveryDraw) {
    auto cell = QZGestureCodeVeyTableViewCell::create("identifier");
    EXPECT_EQ(cell->reuseIdentifier(), "identifier");
    EXPECT_FALSE(cell->gesView());
    EXPECT_TRUE(cell->contentView()->subviews().empty());
    EXPECT_FALSE(cell->topLine()->superview());  // a plain cell: no divider lines

    cell->setFrame({0, 0, 375, 44});
    cell->cellConfig({0, 0, 375, 44});
    auto row = std::dynamic_pointer_cast<QZGestureCodeVeyView>(cell->gesView());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->superview(), cell->contentView());
    EXPECT_EQ(row->backgroundColor(), ui::Color::white());
    cell->layoutIfNeeded();
    EXPECT_EQ(row->labelGes()->superview(), row);
    EXPECT_EQ(row->switchBtn()->superview(), row);
    // For a 44-point row the label sits at x 15 and is 190 wide. It starts 0.15 of the height down
    // (6.6) and is 0.85 of the height tall (37.4).
    EXPECT_EQ(row->labelGes()->frame(), (ui::Rect{15, 44 * 0.15, 190, 44 * 0.85}));
    // A switch keeps its own size; only its origin follows the row.
    EXPECT_EQ(row->switchBtn()->frame().origin, (ui::Point{320, 44 * 0.15}));
    EXPECT_TRUE(row->switchBtn()->isUserInteractionEnabled());

    // A second configuration keeps the row view and draws it again for its new size.
    row->setFrame({0, 0, 414, 60});
    cell->cellConfig({0, 0, 414, 60});
    // A second cellConfig reuses the same row view and adds nothing more to the content view.
    EXPECT_EQ(cell->gesView(), row);
    EXPECT_EQ(cell->contentView()->subviews().size(), 1u);
    cell->layoutIfNeeded();
    // At both widths the switch sits 55 points in from the right edge: 375 − 55 = 320 and 414 − 55
    // = 359. Its y is 0.15 × 60 = 9.
    EXPECT_EQ(row->switchBtn()->frame().origin, (ui::Point{359, 9}));
    EXPECT_EQ(row->labelGes()->frame(), (ui::Rect{15, 9, 190, 51}));
    // Redrawing adds no views, so the row still holds only the label and the switch.
    EXPECT_EQ(row->subviews().size(), 2u);
}

// Each pass sets the lock flag before opening a new settings screen, since the row count is read
// from that flag.
TEST_F(AltGestureSettingsTest, OneRowWhileTheLockIsOffTwoWhileItIsOn) {
    for (bool on : {false, true}) {
        store().setGestureLockOpen(on);
        auto screen = openSettings();
        auto table = screen->tableView();
        EXPECT_EQ(screen->title(), "Gesture lock");
        // The table starts 10 points down and does not scroll.
        EXPECT_EQ(table->frame(), (ui::Rect{0, 10, 375, 667}));
        EXPECT_FALSE(table->isScrollEnabled());
        EXPECT_FALSE(nav_->isNavigationBarHidden());
        // With the lock off only the switch row is shown; with it on, the reset row is added.
        ASSERT_EQ(table->numberOfRowsInSection(0), on ? 2 : 1);
        EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).size.height, 44);
        EXPECT_EQ(screen->cellHeight(), 44);
        auto first = std::dynamic_pointer_cast<QZGestureCodeVeyTableViewCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->reuseIdentifier(), "identifier");
        EXPECT_EQ(first->gesView()->labelGes()->text(), "Gesture unlock");
        EXPECT_EQ(lockSwitch()->isOn(), on);
        // The switch row's separator is inset 15, while the reset row's is not inset at all.
        EXPECT_EQ(first->separatorInset().left, 15);
        if (on) {
            // The reset row is a plain cell with its own reuse identifier and a disclosure arrow.
            auto reset = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
            ASSERT_TRUE(reset);
            EXPECT_EQ(reset->reuseIdentifier(), "identifierCell");
            EXPECT_EQ(reset->textLabel()->text(), "Reset gesture password");
            EXPECT_EQ(reset->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
            EXPECT_EQ(reset->separatorInset().left, 0);
        }
    }
    // Selecting the switch row does nothing.
    settings_->tableView()->userSelectRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    test::uitest::settle();
    EXPECT_EQ(nav_->topViewController(), settings_);
}

// Turning the switch on pushes the pattern screen. The mark is 8 when a pattern is stored, to
// check it, and 4 when none is, to set one.
TEST_F(AltGestureSettingsTest, SwitchingOnChecksAStoredPatternOrSetsOneAtOnce) {
    const struct {
        bool stored;
        std::int64_t mark;
    } cases[] = {{true, 8}, {false, 4}};
    for (const auto& c : cases) {
        // The pattern and the lock flag are reset before each case because the settings screen
        // reads them when it opens.
        store().setGesturePassword(c.stored ? std::optional<Array>(pattern({1, 2, 3, 6})) : std::nullopt);
        store().setGestureLockOpen(false);
        openSettings();
        ASSERT_TRUE(test::uitest::tap(lockSwitch()));
        test::uitest::settle();
        EXPECT_EQ(store().unlockMarkStatus(), c.mark);
        ASSERT_TRUE(gestureScreenOnTop()) << c.mark;
        EXPECT_FALSE(store().gestureLockOpen());  // written only once the pattern is done
    }
    // Set twice: the lock is on and the list is back with both rows.
    auto gc = gestureScreenOnTop()->gc();
    window_->layoutIfNeeded();
    drawDots(*gc, {1, 2, 3, 6});
    // One second between the first drawing and the confirming one lets the first drawing's timed
    // work finish.
    test::uitest::advance(1.0);
    drawDots(*gc, {1, 2, 3, 6});
    test::uitest::settle();
    // Finishing returns to the settings screen, which now reads the lock as on and shows both
    // rows.
    EXPECT_EQ(nav_->topViewController(), settings_);
    EXPECT_TRUE(store().gestureLockOpen());
    EXPECT_EQ(settings_->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(lockSwitch()->isOn());
}

TEST_F(AltGestureSettingsTest, SwitchingOffAsksCancelKeepsTheLockConfirmChecksThePattern) {
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    store().setGestureLockOpen(true);
    store().setUnlockMarkStatus(1);
    openSettings();
    ASSERT_TRUE(test::uitest::tap(lockSwitch()));
    test::uitest::settle();
    auto alert = alertOver(settings_);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Turn off the gesture lock?");
    // Action 0 cancels, so the lock, the switch and the top screen stay as they were.
    answer(settings_, 0);
    EXPECT_TRUE(store().gestureLockOpen());
    EXPECT_TRUE(lockSwitch()->isOn());
    EXPECT_EQ(nav_->topViewController(), settings_);

    ASSERT_TRUE(test::uitest::tap(lockSwitch()));
    test::uitest::settle();
    ASSERT_TRUE(alertOver(settings_));
    // The confirming action carries a title text colour set on it.
    EXPECT_TRUE(alertOver(settings_)->actions()[1]->associatedValue("titleTextColor"));
    answer(settings_, 1);
    test::uitest::settle();
    // Confirming pushes the pattern screen at mark 7 and keeps the earlier mark 1 as the last
    // status.
    EXPECT_EQ(store().unlockMarkStatus(), 7);
    EXPECT_EQ(store().lastTimeUnlockStatus(), 1);
    ASSERT_TRUE(gestureScreenOnTop());
    window_->layoutIfNeeded();
    // Drawing the stored pattern turns the lock off and returns to a one-row list.
    drawDots(*gestureScreenOnTop()->gc(), {1, 2, 3, 6});
    test::uitest::advance(1.0);
    EXPECT_EQ(nav_->topViewController(), settings_);
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_EQ(settings_->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(AltGestureSettingsTest, TheResetRowChecksTheOldPatternFirst) {
    store().setGesturePassword(pattern({1, 2, 3, 6}));
    store().setGestureLockOpen(true);
    // The status starts at Home, so its change to GestureUnlock shows that selecting the reset row
    // set it.
    QZAppStatusStore::set(QZAppStatus::Home);
    openSettings();
    settings_->tableView()->userSelectRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    test::uitest::settle();
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::GestureUnlock);
    // Mark 2 is the step that checks the old pattern.
    EXPECT_EQ(store().unlockMarkStatus(), 2);
    ASSERT_TRUE(gestureScreenOnTop());
    // The pushed screen loaded as step 2: no title, the return and forget buttons.
    auto gc = gestureScreenOnTop()->gc();
    EXPECT_TRUE(gc->titleLoginLabel()->isHidden());
    EXPECT_FALSE(gc->returnBtn()->isHidden());
    EXPECT_FALSE(gc->forgetPasswordBtn()->isHidden());
}

TEST_F(AltGestureSettingsTest, ThePasswordCheckLeadsToSettingAPatternOnlyOnAnExactMatch) {
    store().setUnlockMarkStatus(1);
    auto screen = open<QZSetGestureCodeVeyViewController>("QZSetGestureCodeVeyViewController");
    auto form = std::dynamic_pointer_cast<QZSetGestureCodeVeyView>(screen->gesCodeView());
    ASSERT_TRUE(form);
    EXPECT_EQ(screen->title(), "Verify login password");
    // Each entry empties the field before typing, because a wrong entry leaves its text in the
    // field, as checked below.
    auto enter = [&](const std::string& text) {
        form->textFieldPassword()->setText("");
        ASSERT_TRUE(test::uitest::type(form->textFieldPassword(), text));
        ASSERT_TRUE(test::uitest::tap(form->btnNext()));
        test::uitest::settle();
    };
    // A trailing space and a capital letter both fail, so only an exact match passes.
    for (const std::string wrong : {"secret ", "Secret"}) {
        enter(wrong);
        auto alert = alertOver(screen);
        ASSERT_TRUE(alert) << wrong;
        EXPECT_EQ(alert->alertTitle(), "Wrong password");
        ASSERT_EQ(alert->actions().size(), 1u);
        answer(screen, 0);
        EXPECT_EQ(nav_->topViewController(), screen);
        EXPECT_EQ(form->textFieldPassword()->text(), wrong);  // kept
    }
    // The exact password pushes the pattern screen at mark 4 for a new pattern, with the earlier
    // mark 1 kept as the last status.
    enter("secret");
    ASSERT_TRUE(gestureScreenOnTop());
    EXPECT_EQ(store().unlockMarkStatus(), 4);
    EXPECT_EQ(store().lastTimeUnlockStatus(), 1);
    EXPECT_EQ(gestureScreenOnTop()->gc()->titleLoginLabel()->text(), "Set gesture password");
    // Its return button goes back here with the earlier step.
    window_->layoutIfNeeded();
    // The return button restores the earlier mark 1 and goes back to the check.
    ASSERT_TRUE(test::uitest::tap(gestureScreenOnTop()->gc()->returnBtn()));
    test::uitest::settle();
    EXPECT_EQ(nav_->topViewController(), screen);
    EXPECT_EQ(store().unlockMarkStatus(), 1);

    // Five wrong entries in a row end the session.
    auto toLogin = count("notigicationPushToLogin");
    for (int i = 0; i < 5; ++i) {
        enter("nope");
        // An entry may end the session without an alert, so only an alert that is actually shown
        // is answered.
        if (alertOver(screen)) answer(screen, 0);
    }
    // Five wrong entries send one sign-in request and clear the stored client password.
    EXPECT_EQ(*toLogin, 1);
    EXPECT_FALSE(store().clientPassword());
}

}  // namespace
