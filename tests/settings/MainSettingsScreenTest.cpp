// Both settings lists (the live one and the alternative one, which differs in
// what its own test covers): the security rows by the device's biometric state and
// the stored flag, the switch's outcomes (and the lock-down after five
// failures while turning it off), the lock-time text and its hand-over, the
// details read from the store (bad values included), the redraw after a
// gesture change, the rows that open other screens, and the update-reminder
// chooser.

#include <gtest/gtest.h>

#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "controllers/setting/settingMainVC/QZMainSettingsViewController.h"
#include "controllers/setting/settingMainVC/QZMainSettingsVeyViewController.h"
#include "controllers/setting/settingMainVC/QZUpdateIntervalViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Device.h"
#include "platform/system/MachineIdentifier.h"
#include "shell/QZPlaceholderScreens.h"
#include "utility/passwordPermission/QZPasswordPermission.h"
#include "utility/uuid/QZGlobalValue.h"
#include "tests/gesture/GestureFixture.h"
#include "veskit/QZAppUtil.h"
#include "view/QZSettingTableViewCell.h"

namespace {

using namespace gesturetest;
namespace la = sys::laerror;
using State = sys::BiometryState;

// Fixture parameterised by a class name, so each TEST_P runs once per list; the screen is always
// created by that name through the class registry.
class MainSettingsScreenTest : public GestureTest, public testing::WithParamInterface<const char*> {
protected:
    // The biometric state set here is the default that every case starts from; tests that need
    // another state set it themselves before opening.
    void SetUp() override {
        GestureTest::SetUp();
        shell::registerPlaceholderScreens();
        device().setBiometryState(State::Available);
        // The alternative list shows the password row only when it may be changed.
        QZPasswordPermission::sharedInstance().setPermissionType(QZPasswordPermission::kMayNotChange);
    }
    // Only the exact name "QZMainSettingsVeyViewController" counts as the alternative list; any
    // other parameter is treated as the live one.
    bool alternative() const { return std::string(GetParam()) == "QZMainSettingsVeyViewController"; }
    // The alternative list's icons carry a "208" suffix, so "ic_fingerprint" is expected there as
    // "ic_fingerprint208" and unchanged in the live list.
    std::string icon(const std::string& name) const { return name + (alternative() ? "208" : ""); }
    sys::LocalAuthentication& device() { return sys::LocalAuthentication::shared(); }

    // Each call builds a new screen and replaces screen_ and window_, so looping tests see the
    // store as it is at that moment; showInNavigation fills nav_.
    std::shared_ptr<QZSettingsListViewController> open() {
        screen_ = std::dynamic_pointer_cast<QZSettingsListViewController>(ui::ClassRegistry::shared().create(GetParam()));
        EXPECT_TRUE(screen_);
        window_ = test::uitest::showInNavigation(screen_, nav_);
        return screen_;
    }
    std::shared_ptr<ui::TableView> table() { return screen_->tableViewSetting(); }
    // The shown row cell with the accessibility id, or nothing.
    std::shared_ptr<QZSettingTableViewCell> row(const std::string& id) {
        // Only visible cells are searched, so a row that is scrolled out of view reads as absent.
        for (const auto& cell : table()->visibleCells())
            if (cell->accessibilityIdentifier() == id) return std::dynamic_pointer_cast<QZSettingTableViewCell>(cell);
        return nullptr;
    }
    // A missing row yields a text that names its id instead of a null dereference, so a failed
    // EXPECT_EQ shows which row was absent.
    std::string detail(const std::string& id) {
        auto cell = row(id);
        return cell ? cell->detailLabel()->text() : "<no row " + id + ">";
    }
    // The switch is the biometric row's accessory view; this gives nullptr when the row is missing
    // or its accessory is not a ui::Switch.
    std::shared_ptr<ui::Switch> biometricSwitch() {
        auto cell = row("touchIDRow");
        return cell ? std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView()) : nullptr;
    }
    // The ASSERTs here return from this helper only, not from the calling test; the advance
    // afterwards lets the push finish so topViewController is the new screen.
    void select(const std::string& id) {
        auto cell = row(id);
        ASSERT_TRUE(cell) << id;
        auto path = table()->indexPathForCell(*cell);
        ASSERT_TRUE(path) << id;
        table()->userSelectRowAtIndexPath(*path);
        test::uitest::advance(1);  // the push
    }

    // A pattern set and every lock flag on, Touch ID on in the store and in the framework.
    void withPatternAndFlags() {
        auto& s = store();
        s.setGesturePassword(pattern({1, 2, 3, 6, 9}));
        op().setSandBoxGestureLockWith(pattern({1, 2, 3, 6, 9}));
        // The wait must come before the passcode check, or the background write may not have
        // landed yet.
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        // Asserting the passcode exists here is what makes its later emptiness meaningful in the
        // lock-down test.
        ASSERT_TRUE(veskit::QZAppUtil::appLockPasscode());
        s.setGestureLockOpen(true);
        s.setIsSetFingerVerification(true);
        s.setIsTemporaryNotSetClicked(true);
        s.setIsSetTouchIDInFirstLogin(true);
        s.setIsSetTouchIDAndGestureInFirstLogin(true);
        ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(true));
    }

    // Typed as the common base, so both list classes fit in the same member.
    std::shared_ptr<QZSettingsListViewController> screen_;
    std::shared_ptr<ui::NavigationController> nav_;
};

// The rows column is for the live list; the alternative has one row fewer because it has no
// reminder row (Available: 4 live, 3 alternative). NotAvailable drops the biometric row and keeps
// the stored flag, while NotEnrolled and PasscodeNotSet keep the row, show text without a switch
// and clear the flag.
TEST_P(MainSettingsScreenTest, SecurityRowsFollowTheBiometricStateAndTheStoredFlag) {
    const struct {
        State state;
        bool stored;
        long rows;
        const char* detail;  // of the biometric row; nullptr: no row
        bool switchShown, switchOn, storedAfter;
    } cases[] = {
        {State::Available, false, 4, "", true, false, false},
        {State::Available, true, 4, "", true, true, true},
        {State::NotAvailable, true, 3, nullptr, false, false, true},
        {State::NotEnrolled, true, 4, "No fingerprint enrolled", false, false, false},
        {State::NotEnrolled, false, 4, "No fingerprint enrolled", false, false, false},
        {State::PasscodeNotSet, true, 4, "No fingerprint enrolled", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " stored " << c.stored);
        device().setBiometryState(c.state);
        store().setIsSetFingerVerification(c.stored);
        // The framework flag is set to match the store so that any difference after opening comes
        // from the screen.
        ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(c.stored));
        open();
        // ASSERT rather than EXPECT, so the row checks that follow do not run against a different
        // layout.
        ASSERT_EQ(table()->numberOfRowsInSection(1), c.rows - (alternative() ? 1 : 0)) << "no reminder row there";
        EXPECT_TRUE(row("gestureLockRow") && row("appLockTimeRow"));
        EXPECT_EQ(row("updateRemindRow") != nullptr, !alternative());
        EXPECT_EQ(row("touchIDRow") != nullptr, c.detail != nullptr);
        if (c.detail) {
            EXPECT_EQ(detail("touchIDRow"), c.detail);
            EXPECT_EQ(biometricSwitch() != nullptr, c.switchShown);
            if (c.switchShown) {
                EXPECT_EQ(biometricSwitch()->isOn(), c.switchOn);
            }
            EXPECT_EQ(row("touchIDRow")->accessoryType(), 0u);
        }
        // Both the store and the framework are checked, because opening the screen alone may clear
        // the flag (the NotEnrolled rows expect false even when stored was true).
        EXPECT_EQ(store().isSetFingerVerification(), c.storedAfter);
        EXPECT_EQ(veskit::QZAppUtil::touchIDEnable(), c.storedAfter);
    }
}

// A height of 896 gives the face wording and icon, 736 the fingerprint ones; the screen size set
// here carries over to later opens.
TEST_P(MainSettingsScreenTest, ATallScreenNamesFaceID) {
    const struct {
        ui::Size size;
        const char* icon;
        const char* title;
    } cases[] = {{{414, 896}, "ic_faceidkey", "Face ID unlock"}, {{414, 736}, "ic_fingerprint", "Touch ID unlock"}};
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.size);
        open();
        auto cell = row("touchIDRow");
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->titleLabel()->text(), c.title);
        ASSERT_TRUE(cell->image());
        EXPECT_EQ(cell->image()->name(), icon(c.icon));
    }
}

// before is the flag when the switch is tapped, and after is the end state. Only a successful
// answer changes it: turning on with success gives true, turning off with success gives false.
// Every failure, fallback or lockout leaves the flag as it was before.
TEST_P(MainSettingsScreenTest, TheSwitchStoresWhatThePromptAnswers) {
    const struct {
        const char* name;
        bool before;
        sys::EvaluationAnswer answer;
        bool after;  // stored, in the framework and shown
    } cases[] = {
        {"on, success", false, sys::EvaluationAnswer::succeeded(), true},
        {"on, failure", false, sys::EvaluationAnswer::failed(la::AuthenticationFailed), false},
        {"on, fallback", false, sys::EvaluationAnswer::failed(la::UserFallback), false},
        {"off, success", true, sys::EvaluationAnswer::succeeded(), false},
        {"off, failure", true, sys::EvaluationAnswer::failed(la::UserCancel), true},
        {"off, fallback", true, sys::EvaluationAnswer::failed(la::UserFallback), true},
        {"on, lockout", false, sys::EvaluationAnswer::failed(la::BiometryLockout), false},
    };
    // A single counter covers all seven cases; none of them may trigger a lock-down.
    auto invalid = count("tokenInvalid");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device().setBiometryState(State::Available);
        store().setIsSetFingerVerification(c.before);
        ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(c.before));
        open();
        auto sw = biometricSwitch();
        ASSERT_TRUE(sw);
        ASSERT_TRUE(test::uitest::tap(sw));
        EXPECT_FALSE(sw->isUserInteractionEnabled());  // no touches while the prompt runs
        // The answer goes to the evaluation that the tap started; the background wait and the
        // settle let the result reach the switch and the store.
        ASSERT_TRUE(device().answerPending(c.answer));
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        test::uitest::settle();
        EXPECT_TRUE(sw->isUserInteractionEnabled());
        EXPECT_EQ(sw->isOn(), c.after);
        EXPECT_EQ(store().isSetFingerVerification(), c.after);
        // The framework flag is checked only in cases that expect a change.
        if (c.before != c.after) {
            EXPECT_EQ(veskit::QZAppUtil::touchIDEnable(), c.after);
        }
        // Lets 1.5 s of UI time pass before the next case opens a new screen.
        test::uitest::advance(1.5);
    }
    EXPECT_EQ(*invalid, 0);
}

// A phone with a sensor whose biometrics cannot be evaluated now (locked
// out), the switch turned off: the check fails, the switch comes back on and
// the flag stays, in the store and in the framework.
TEST_P(MainSettingsScreenTest, TurningOffWhileLockedOutKeepsTheFlag) {
    // The machine identifier is changed for this test only and restored at its end.
    const auto savedMachine = sys::machineIdentifier();
    sys::setMachineIdentifier("iPhone9,1");  // a phone with a fingerprint sensor
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    auto invalid = count("tokenInvalid");
    device().setBiometryState(State::LockedOut);
    store().setIsSetFingerVerification(true);
    ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(true));
    open();
    auto sw = biometricSwitch();
    ASSERT_TRUE(sw);
    ASSERT_TRUE(test::uitest::tap(sw));
    // The tap may fail at once, without a prompt, when biometrics are locked out, so an answer is
    // given only if an evaluation is actually pending.
    if (device().pendingEvaluation()) {
        ASSERT_TRUE(device().answerPending(sys::EvaluationAnswer::failed(la::BiometryLockout)));
    }
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_TRUE(sw->isUserInteractionEnabled());
    EXPECT_TRUE(sw->isOn());
    EXPECT_TRUE(store().isSetFingerVerification());
    EXPECT_TRUE(veskit::QZAppUtil::touchIDEnable());
    EXPECT_EQ(*invalid, 0) << "no lock-down: the flag was never turned off";
    sys::setMachineIdentifier(savedMachine);
}

// Unlike the previous test, biometrics are Available here, so the prompt runs and the lockout
// arrives as its answer. This is expected to fire tokenInvalid once and clear every lock flag, the
// client password, the framework flag and the stored passcode.
TEST_P(MainSettingsScreenTest, FiveFailuresWhileTurningOffEndTheLockFeatures) {
    withPatternAndFlags();
    open();
    // The counter is taken after opening, so only the tap's effect is counted.
    auto invalid = count("tokenInvalid");
    auto sw = biometricSwitch();
    ASSERT_TRUE(sw);
    ASSERT_TRUE(test::uitest::tap(sw));
    ASSERT_TRUE(device().answerPending(sys::EvaluationAnswer::failed(la::BiometryLockout)));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_EQ(*invalid, 1);
    auto& s = store();
    EXPECT_FALSE(s.gestureLockOpen());
    EXPECT_FALSE(s.isSetFingerVerification());
    EXPECT_FALSE(s.isTemporaryNotSetClicked());
    EXPECT_FALSE(s.isSetTouchIDInFirstLogin());
    EXPECT_FALSE(s.isSetTouchIDAndGestureInFirstLogin());
    EXPECT_FALSE(s.clientPassword());
    EXPECT_FALSE(veskit::QZAppUtil::touchIDEnable());
    // The passcode is cleared in the background, so it is waited for again; value_or("") treats
    // absent and empty alike.
    EXPECT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(veskit::QZAppUtil::appLockPasscode().value_or(""), "");
}

// A valid row index takes precedence over stored seconds: "2" gives 5 minutes and hands on
// "300.000000". Without a row, the seconds are used, so "90" reads as 1 minute; with neither, 5
// minutes. An invalid row such as "7" falls back to seconds 600, which gives 10 minutes. Where
// handedOn is empty, the stored seconds must stay as they were.
TEST_P(MainSettingsScreenTest, LockTimeTextAndHandOver) {
    const struct {
        std::optional<std::string> row, seconds;
        const char* text;
        std::optional<std::string> handedOn;  // seconds stored after didChangeAppLockTime
    } cases[] = {
        {"2", std::nullopt, "No activity for 5 minutes", "300.000000"},
        {"0", std::nullopt, "No activity for 1 minute", "60.000000"},
        {"5", std::nullopt, "No activity for 30 minutes", "1800.000000"},
        {std::nullopt, "300.000000", "No activity for 5 minutes", std::nullopt},
        {std::nullopt, "90", "No activity for 1 minute", std::nullopt},
        {std::nullopt, std::nullopt, "No activity for 5 minutes", std::nullopt},
        // Bad stored values count as not stored.
        {"7", "600.000000", "No activity for 10 minutes", std::nullopt},
        {"-1", std::nullopt, "No activity for 5 minutes", std::nullopt},
        {"abc", "abc", "No activity for 5 minutes", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store().setAppLockTime(c.row);
        store().setRynAndSandBoxAppLockTime(c.seconds);
        open();
        EXPECT_EQ(detail("appLockTimeRow"), c.text);
        // The text from lockTimeFormSetting must equal the row's detail text.
        EXPECT_EQ(screen_->lockTimeFormSetting(), c.text);
        // The argument is 0 in every case, yet the stored seconds follow the stored row; for row
        // "2" that is "300.000000", not the one-minute value.
        screen_->didChangeAppLockTime(0);
        EXPECT_EQ(store().rynAndSandBoxAppLockTime(), c.handedOn ? c.handedOn : c.seconds);
    }
}

// Index 0, 1 and 2 of the reminder read as day, week and never. Language "2" also switches the
// reminder list into that language, hence the third entry in Chinese. Out-of-range or unparsable
// values (7, -1, "9", "abc") read as the first entry.
TEST_P(MainSettingsScreenTest, DetailsReadTheStoreAndBadIndexesReadAsTheFirst) {
    const struct {
        std::optional<std::int64_t> remind;
        std::optional<std::string> language;
        const char* remindText;
        const char* languageText;
    } cases[] = {
        {std::nullopt, std::nullopt, "Every day", "Automatic"},
        {1, "3", "Every week", "English"},
        {2, "2", "從不", "繁體中文"},  // the list in the language chosen
        {7, "9", "Every day", "Automatic"},
        {-1, "abc", "Every day", "Automatic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remindText);
        store().setUpdateRemindIndex(c.remind);
        store().setUserLanguageSwitch(c.language);
        open();
        // The alternative list has no reminder row, so only the language is checked there.
        if (!alternative()) {
            EXPECT_EQ(detail("updateRemindRow"), c.remindText);
        }
        EXPECT_EQ(detail("languageRow"), c.languageText);
    }
    // These checks use the screen from the last loop case; the version suffix differs between the
    // two lists.
    EXPECT_EQ(detail("wallpaperRow"), "Night sky") << "no wallpaper chosen yet: the first choice";
    EXPECT_EQ(row("versionRow")->titleLabel()->text(),
              "Current version V" + QZGlobalValue::appVersion() + (alternative() ? "_vrn2.2" : "_vrn2.3.2"));
    EXPECT_EQ(row("logOutRow")->titleLabel()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_FALSE(row("logOutRow")->image());
}

// The first viewWillAppear, with the flag unchanged, must not reload the table; only after the
// gesture flag flips does loadCount rise and the detail read "Off".
TEST_P(MainSettingsScreenTest, SectionOneIsRedrawnOnlyAfterAGestureChange) {
    store().setGestureLockOpen(true);
    open();
    EXPECT_EQ(detail("gestureLockRow"), "On");
    const auto loads = table()->loadCount();
    screen_->viewWillAppear(false);
    test::uitest::settle();
    EXPECT_EQ(table()->loadCount(), loads);
    store().setGestureLockOpen(false);
    screen_->viewWillAppear(false);
    test::uitest::settle();
    EXPECT_GT(table()->loadCount(), loads);
    EXPECT_EQ(detail("gestureLockRow"), "Off");
}

// With delegate true, the pushed screen's "delegate" must be the list itself. A null screen means
// selecting the row leaves the list on top.
TEST_P(MainSettingsScreenTest, RowsOpenTheirScreensByName) {
    const struct {
        const char* row;
        const char* screen;  // nullptr: nothing opens (no such screen yet)
        bool delegate;
    } cases[] = {
        {"gestureLockRow", "QZGestureCodeViewController", false},
        {"appLockTimeRow", "QZAppLockViewController", true},
        {"updateRemindRow", "QZUpdateIntervalViewController", true},
        {"languageRow", "QZSetLanguageSwitchViewController", false},
        {"aboutRow", "QZAboutViewController", false},
        {"qrCodeRow", "QZShareQrCodeViewController", false},
        {"versionRow", nullptr, false},
    };
    auto& registry = ui::ClassRegistry::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Rows whose target class is not registered are skipped rather than failed.
        if (c.screen && !registry.hasClass(c.screen)) continue;  // built elsewhere: not here yet
        if (alternative() && std::string(c.row) == "updateRemindRow") continue;
        open();
        select(c.row);
        auto top = nav_->topViewController();
        if (!c.screen) {
            EXPECT_EQ(top, screen_);
            continue;
        }
        EXPECT_TRUE(registry.isKindOf(*top, c.screen));
        if (c.delegate) {
            // valueForKey yields a std::any; any_cast throws if it does not hold a
            // std::shared_ptr<ui::Object>, which fails the test.
            auto given = std::any_cast<std::shared_ptr<ui::Object>>(registry.valueForKey(*top, "delegate"));
            EXPECT_EQ(given, std::static_pointer_cast<ui::Object>(screen_));
        }
    }
}

TEST_P(MainSettingsScreenTest, TheChooserTicksStoresAndTells) {
    if (alternative()) GTEST_SKIP() << "the alternative list has no update reminder";
    open();
    select("updateRemindRow");
    auto chooser = std::dynamic_pointer_cast<QZUpdateIntervalViewController>(nav_->topViewController());
    ASSERT_TRUE(chooser);
    // A row counts as ticked when its check image view has an image; a row without a cell counts
    // as not ticked.
    auto tick = [&](long r) {
        auto cell = std::dynamic_pointer_cast<QZAppLockCell>(chooser->tableView()->cellForRowAtIndexPath({0, r}));
        return cell && cell->checkImgView()->image() != nullptr;
    };
    // At this point row 0 is ticked and the other two are not.
    EXPECT_EQ(chooser->datas(), (std::vector<std::string>{"Every day", "Every week", "Never"}));
    EXPECT_TRUE(tick(0));
    EXPECT_FALSE(tick(1) || tick(2));

    // The ticked row again: stored again, and the delegate is told.
    struct Recorder : ui::Object, QZUpdateIntervalViewControllerDelegate {
        int told = 0;
        void updateIntervalVcDidChangeUpdateRemind(QZUpdateIntervalViewController&) override { ++told; }
    };
    auto recorder = std::make_shared<Recorder>();
    chooser->setDelegate(recorder);
    // Choosing the already ticked row still writes index 0 and calls the delegate exactly once.
    chooser->tableView()->userSelectRowAtIndexPath({0, 0});
    test::uitest::settle();
    EXPECT_EQ(store().updateRemindIndex(), std::optional<std::int64_t>(0));
    EXPECT_EQ(recorder->told, 1);
    EXPECT_TRUE(tick(0));

    // Handing the delegate back to the list is what lets it show "Never" after the pop.
    chooser->setDelegate(std::dynamic_pointer_cast<QZMainSettingsViewController>(screen_));
    chooser->tableView()->userSelectRowAtIndexPath({0, 2});
    test::uitest::settle();
    EXPECT_EQ(store().updateRemindIndex(), std::optional<std::int64_t>(2));
    EXPECT_TRUE(tick(2));
    EXPECT_FALSE(tick(0));
    // Choosing a row does not close the chooser, so the test pops it explicitly.
    EXPECT_EQ(nav_->topViewController(), chooser);  // the chooser stays
    nav_->popViewControllerAnimated(false);
    test::uitest::settle();
    EXPECT_EQ(detail("updateRemindRow"), "Never");
}

// Each TEST_P runs twice, once with each class name below.
INSTANTIATE_TEST_SUITE_P(BothLists, MainSettingsScreenTest,
                         testing::Values("QZMainSettingsViewController", "QZMainSettingsVeyViewController"));

}  // namespace
