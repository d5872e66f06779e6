// The root screen switch: the first screen by application status, and the
// notifications that switch it.
#include <gtest/gtest.h>

#include "ShellProgramSupport.h"
#include "ViewController.h"
#include "common/QZAppStatus.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/UiTestHelpers.h"

namespace {

using shelltest::shownScreen;

// A stored status that names no screen (left by an older build or a damaged file).
constexpr std::int32_t kStatusOfNoScreen = 7;

// Fixture for the root screen switch. Each test registers the top screens, builds screens through
// load(), and at the end must see background work finish before the base teardown runs.
class RootScreenTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        shelltest::registerTopScreens();
    }
    void TearDown() override {
        // Fails the test if waiting for queued background work reports false; this check runs
        // before the base teardown.
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        LumenhallTest::TearDown();
    }
    // Loads a fresh root screen (the first-screen rule runs).
    void load() {
        // The home controller is attached before the root is shown, so the screen the rule picks
        // lands in home_, which shownScreen reads.
        home_ = std::make_shared<QZHomeControlleriPhone>();
        root_ = std::make_shared<ViewController>();
        root_->setHomeController(home_);
        window_ = test::uitest::showInWindow(root_);
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // Held by the fixture so the screens and the window outlive load() and stay in place for the
    // notifications posted later.
    std::shared_ptr<QZHomeControlleriPhone> home_;
    std::shared_ptr<ViewController> root_;
    std::shared_ptr<ui::Window> window_;
};

// One row of the first-screen table: arrange prepares the store before load(), then the status,
// the screen class name and the unlock mark are what the rule must leave behind.
struct FirstScreenCase {
    const char* name;
    void (*arrange)(QZLocalPersistenceUtil&);
    QZAppStatus status;
    const char* screen;
    QZUnlockMark unlockMark;
};

// Timing rows: a gesture lock with 600 seconds away is due, and a Touch ID lock with 301 seconds
// away is due. A gesture lock set at first sign-in with 300 seconds away is not due and goes home.
const FirstScreenCase kFirstScreenCases[] = {
    {"FirstInstallation", [](QZLocalPersistenceUtil&) {}, QZAppStatus::Consent, "QZAuthorizationViewController",
     QZUnlockMark::SetFirstPattern},
    {"ConsentPendingAfterSignIn",
     [](QZLocalPersistenceUtil&) {
         shelltest::signIn();
         QZAppStatusStore::set(QZAppStatus::Consent);
     },
     QZAppStatus::Consent, "QZAuthorizationViewController", QZUnlockMark::SetFirstPattern},
    {"SignedOutAfterASession", [](QZLocalPersistenceUtil&) { QZAppStatusStore::set(QZAppStatus::Home); },
     QZAppStatus::Login, "QZLoginViewController2010", QZUnlockMark::SetFirstPattern},
    {"GestureLockDue",
     [](QZLocalPersistenceUtil& s) {
         shelltest::signIn();
         s.setGestureLockOpen(true);
         shelltest::leftSecondsAgo(600);
     },
     QZAppStatus::GestureUnlock, "QZGraphUnlockViewController", QZUnlockMark::Unlock},
    {"TouchIdLockDue",
     [](QZLocalPersistenceUtil& s) {
         shelltest::signIn();
         s.setIsSetFingerVerification(true);
         shelltest::leftSecondsAgo(301);
     },
     QZAppStatus::GestureUnlock, "QZGraphUnlockViewController", QZUnlockMark::Unlock},
    {"LockNotDueSetAtFirstSignIn",
     [](QZLocalPersistenceUtil& s) {
         shelltest::signIn();
         s.setGestureLockOpen(true);
         s.setIsSetTouchIDAndGestureInFirstLogin(true);
         shelltest::leftSecondsAgo(300);
     },
     QZAppStatus::Home, "QZHomeViewController", QZUnlockMark::SetFirstPattern},
    {"LockNotDueOtherwise",
     [](QZLocalPersistenceUtil& s) {
         shelltest::signIn();
         s.setGestureLockOpen(true);
         shelltest::leftSecondsAgo(10);
         // The stored VerifyToTurnOff mark comes back as SetFirstPattern after load(), so the rule
         // rewrites the mark.
         s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::VerifyToTurnOff));
     },
     QZAppStatus::GestureUnlock, "QZGraphUnlockViewController", QZUnlockMark::SetFirstPattern},
    {"NoLockGestureSetLater",
     [](QZLocalPersistenceUtil& s) {
         shelltest::signIn();
         s.setIsTemporaryNotSetClicked(true);
     },
     QZAppStatus::Home, "QZHomeViewController", QZUnlockMark::SetFirstPattern},
    {"NoLockPasswordChangeDue",
     [](QZLocalPersistenceUtil& s) {
         shelltest::signIn();
         s.setIsNeedModifyPwd(true);
     },
     QZAppStatus::Home, "QZHomeViewController", QZUnlockMark::SetFirstPattern},
    {"NoLockAtAll",
     [](QZLocalPersistenceUtil& s) {
         shelltest::signIn();
         // A stored SetPattern mark with no other flags still leads to gesture unlock.
         s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::SetPattern));
     },
     QZAppStatus::GestureUnlock, "QZGraphUnlockViewController", QZUnlockMark::SetFirstPattern},
};

class FirstScreenTest : public RootScreenTest, public ::testing::WithParamInterface<FirstScreenCase> {};

TEST_P(FirstScreenTest, FollowsTheStoredState) {
    // arrange must run before load(), because load() is where the rule reads the store.
    const auto& c = GetParam();
    c.arrange(store());
    load();
    EXPECT_EQ(QZAppStatusStore::current(), c.status);
    EXPECT_EQ(shownScreen(*home_), c.screen);
    EXPECT_EQ(store().unlockMarkStatus(), storedUnlockMark(c.unlockMark));
    // The lock-view flag must match the status in both directions: true only for GestureUnlock.
    EXPECT_EQ(store().isInGestureLockView(), c.status == QZAppStatus::GestureUnlock);
}

// Each case's name becomes the test name, so names in the table must stay distinct identifiers.
INSTANTIATE_TEST_SUITE_P(Table, FirstScreenTest, ::testing::ValuesIn(kFirstScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootScreenTest, NotificationsSwitchTheScreenWithoutTheStatus) {
    shelltest::signIn();
    store().setIsTemporaryNotSetClicked(true);
    load();
    ASSERT_EQ(shownScreen(*home_), "QZHomeViewController");
    // Kept to prove that the later switch back builds a new home screen instead of reusing this
    // one.
    auto firstHome = home_->homeViewController();

    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post("openGestureLockOverTime");
    EXPECT_EQ(shownScreen(*home_), "QZGraphUnlockViewController");
    EXPECT_TRUE(store().isInGestureLockView());
    EXPECT_EQ(home_->viewController()->childViewControllers().size(), 1u);  // the main screen left

    center.post("push_to_main_vc");
    EXPECT_EQ(shownScreen(*home_), "QZHomeViewController");
    EXPECT_FALSE(store().isInGestureLockView());
    EXPECT_NE(home_->homeViewController(), firstHome);  // a fresh instance
    EXPECT_EQ(home_->gesUnlockVC(), nullptr);

    // Each logout-type notification is posted from the main screen, so every name must switch to
    // login on its own rather than find login already shown.
    for (const char* name : {"logOut", "ReLoginFailed", "tokenInvalid", "notigicationPushToLogin"}) {
        center.post("push_to_main_vc");
        center.post(name);
        EXPECT_EQ(shownScreen(*home_), "QZLoginViewController2010") << name;
    }
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);  // none of them stored a status
    // Exactly one top-level screen in the container.
    EXPECT_EQ(home_->viewController()->childViewControllers().size(), 1u);

    // With the set-later flag cleared and nothing else changed, the rerun picks gesture unlock,
    // which shows the reload reads the store afresh.
    store().setIsTemporaryNotSetClicked(false);
    center.post("RELOAD_THE_VIEW_OF_VIEWCONTROLLER");  // the rule runs again
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::GestureUnlock);
    EXPECT_EQ(shownScreen(*home_), "QZGraphUnlockViewController");
}

TEST_F(RootScreenTest, LoginScreenReceivesTheRootAsDelegate) {
    QZAppStatusStore::set(QZAppStatus::Login);
    store().setIsReadTheProtocol(true);
    load();
    ASSERT_EQ(shownScreen(*home_), "QZLoginViewController2010");
    // The delegate comes back as a std::any holding a shared_ptr to ui::Object; any_cast throws if
    // it holds another type.
    auto delegate = ui::ClassRegistry::shared().valueForKey(*home_->loginViewController(), "delegate");
    auto object = std::any_cast<std::shared_ptr<ui::Object>>(delegate);
    EXPECT_EQ(object.get(), static_cast<ui::Object*>(root_.get()));
    // The delegate answers as the root screen: it switches to the main screen.
    dynamic_cast<QZLoginDelegate&>(*object).pushToMainViewController();
    EXPECT_EQ(shownScreen(*home_), "QZHomeViewController");
}

TEST_F(RootScreenTest, UnknownStatusShowsNothing) {
    shelltest::signIn();
    // Signed in with no lock flags, the first load shows the gesture unlock screen.
    load();
    QZAppStatusStore::set(appStatusFromStored(kStatusOfNoScreen));
    root_->loadViewController();
    EXPECT_EQ(shownScreen(*home_), "QZGraphUnlockViewController");  // untouched by an unknown status
    // Emptying the container first lets the second load prove that an unknown status adds no
    // screen at all.
    home_->clearAllViewController();
    root_->loadViewController();
    EXPECT_EQ(shownScreen(*home_), "");
    EXPECT_TRUE(home_->viewController()->childViewControllers().empty());
    EXPECT_EQ(appStatusName(QZAppStatusStore::current()), "unknown");  // what the console calls it
}

}  // namespace
