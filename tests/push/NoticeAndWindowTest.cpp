// Local notices and their opening, the framework delegate's VPN prompt and
// validity callback, and the security-certification window's states.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/QZAppStatus.h"
#include "AppDelegate+Notification.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/handleAPNSPush/QZHandleAPNSPush.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/securityCertificate/QZSecurityCertificateWindow.h"
#include "utility/veskithandle/QZVeskitHandle.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;
using State = QZSecurityCertificateWindow::State;

// Every test in this file gets a fresh key window with a root view controller, so that alerts have
// a controller to present on. Each post of "push_to_main_vc" adds one to toMain_.
class ScreenFixture : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        window_ = std::make_shared<ui::Window>();
        window_->setRootViewController(std::make_shared<ui::ViewController>());
        window_->makeKeyAndVisible();
        observer_ = std::make_shared<int>(0);
        // The lambda captures this, so the counter it bumps belongs to the current fixture.
        // observer_ is the token the centre registers this block under.
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer_, "push_to_main_vc", [this](const foundation::Notification&) { ++toMain_; });
    }
    void TearDown() override {
        // The window is released before the base tear-down runs, so nothing is still presented on
        // it while shared state is reset.
        window_.reset();
        LumenhallTest::TearDown();
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }
    // Yields null when nothing is presented, and also when the presented controller is not an
    // alert, because of the dynamic cast.
    std::shared_ptr<ui::AlertController> presentedAlert() {
        return std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    }
    // Moves time on by 10 ms, which is enough for work queued by a tap or a post to run before the
    // next expectation.
    void settle() { advance(std::chrono::milliseconds(10)); }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<int> observer_;
    int toMain_ = 0;
};

// ---- notices

class NoticeTest : public ScreenFixture {
protected:
    // Notices are registered once per test, and the test only goes on after the platform reports
    // remote registration. requestTheChangeOfApp is set to a no-op so that push handling has a
    // callable service without side effects.
    void SetUp() override {
        ScreenFixture::SetUp();
        notices_ = AppDelegateNotification::shared();
        notices_->registerNotification();
        // An ASSERT failing in SetUp skips the test body, so no case ever runs unregistered.
        ASSERT_TRUE(runUntil([] { return sys::RemoteNotifications::shared().isRegisteredForRemoteNotifications(); }));
        QZHandleAPNSPush::sharedInstance()->services().requestTheChangeOfApp = [] {};
    }
    std::shared_ptr<AppDelegateNotification> notices_;
};

// Each token byte becomes two lower-case hex digits: 0xAB gives "ab", 0x01 gives "01" and 0xFF
// gives "ff", so the stored token is "ab01ff". The test waits with runUntil because the token
// reaches the delegate later, not inside registerForRemoteNotifications.
TEST_F(NoticeTest, RegistrationStoresTheTokenAsLowerCaseHex) {
    sys::RemoteNotifications::shared().setDeviceToken({0xAB, 0x01, 0xFF});
    sys::RemoteNotifications::shared().registerForRemoteNotifications();
    ASSERT_TRUE(runUntil([&] { return store().pushToken() == "ab01ff"; }));
    EXPECT_EQ(sys::UserNotificationCenter::current().authorizationStatus(), sys::AuthorizationStatus::Authorized);
}

// Only the update notice sets homeTurnToCenter, whatever the screen. Only on the Home screen is
// push_to_main_vc posted as well. Any other identifier does neither.
TEST_F(NoticeTest, OpenedNoticeTurnsToTheAppCenterOnlyOnTheMainScreen) {
    const struct {
        QZAppStatus status;
        std::string identifier;
        bool flag;
        int toMain;
    } cases[] = {
        {QZAppStatus::Home, "RYNUpdateNotification", true, 1},
        {QZAppStatus::Login, "RYNUpdateNotification", true, 0},
        {QZAppStatus::Home, "OtherNotice", false, 0},
    };
    for (const auto& c : cases) {
        // The counter and the database flag live in shared objects, so both are reset per case;
        // otherwise an earlier case's result would leak into the next one.
        toMain_ = 0;
        QZDatabaseOperation::sharedInstance().setHomeTurnToCenter(false);
        QZAppStatusStore::set(c.status);
        sys::NotificationRequest request;
        request.identifier = c.identifier;
        request.content.body = "body";
        sys::UserNotificationCenter::current().addNotificationRequest(request);
        // openNotification fails when no request with that identifier was added, so the add must
        // come first.
        ASSERT_TRUE(sys::UserNotificationCenter::current().openNotification(c.identifier)) << c.identifier;
        // The predicate is never true, so this only runs queued work for 50 ms, and its result is
        // ignored.
        runUntil([] { return false; }, std::chrono::milliseconds(50));
        // Tracing the table: Home with the update notice gives flag true and toMain 1; Login with
        // the same notice gives flag true but toMain 0; Home with OtherNotice gives false and 0.
        EXPECT_EQ(QZDatabaseOperation::sharedInstance().homeTurnToCenter(), c.flag) << c.status << c.identifier;
        EXPECT_EQ(toMain_, c.toMain) << c.status << c.identifier;
    }
}

// The posted notice always uses the fixed identifier "RYNUpdateNotification", the localized remind
// title and the default sound. The body is the caller's text unchanged.
TEST_F(NoticeTest, PostedNoticeCarriesTheRemindTitleAndTheBody) {
    notices_->addLocalNotificationMessage("two apps published");
    ASSERT_TRUE(runUntil([] { return !sys::UserNotificationCenter::current().deliveredNotifications().empty(); }));
    const auto delivered = sys::UserNotificationCenter::current().deliveredNotifications().front();
    EXPECT_EQ(delivered.request.identifier, "RYNUpdateNotification");
    EXPECT_EQ(delivered.request.content.title, QZLocalizedString("AppDelegateNotification_remind_newApp"));
    EXPECT_EQ(delivered.request.content.body, "two apps published");
    EXPECT_TRUE(delivered.request.content.defaultSound);
}

TEST_F(NoticeTest, NoticeInFrontIsShownAsAnAlertOnly) {
    // The value starts at 99, which is no option value, so a completion that is never called fails
    // the comparison.
    unsigned shown = 99;
    notices_->willPresentNotification(sys::Notification{}, [&](unsigned options) { shown = options; });
    EXPECT_EQ(shown, static_cast<unsigned>(sys::NotificationOptionAlert));
}

// Setting the system version to 9.3 selects the legacy local-notification path. There an empty
// message is replaced by the remind text, and the default sound name is used. The real version is
// put back at the end.
TEST_F(NoticeTest, LegacyNoticeWithoutBodyShowsTheRemindText) {
    const std::string version = ui::Device::current().systemVersion();
    ui::Device::current().setSystemVersion("9.3");
    notices_->addLocalNotificationMessage("");
    auto presented = sys::RemoteNotifications::shared().presentedLocalNotifications();
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].alertBody, QZLocalizedString("AppDelegateNotification_remind_newApp"));
    EXPECT_EQ(presented[0].soundName, sys::kLocalNotificationDefaultSoundName);
    ui::Device::current().setSystemVersion(version);
}

// With the app active on Home, the legacy notice asks first: an alert shows the body and offers
// two actions, and nothing moves until the second action is tapped. In the background it goes to
// the centre at once, with no alert.
TEST_F(NoticeTest, LegacyNoticeInFrontAsksAndOutsideTurnsToTheCenter) {
    QZAppStatusStore::set(QZAppStatus::Home);
    ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
    sys::LocalNotification notice;
    notice.alertBody = "new apps";
    notices_->didReceiveLocalNotification(notice);
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "new apps");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(toMain_, 0);
    // The second action is the one that turns to the centre. The one-second advance lets the work
    // queued by the tap finish.
    alert->tapAction(alert->actions()[1]);
    advance(std::chrono::seconds(1));
    EXPECT_TRUE(QZDatabaseOperation::sharedInstance().homeTurnToCenter());
    EXPECT_EQ(toMain_, 1);

    // The flag is cleared so that the background half proves it sets the flag itself, rather than
    // inheriting it from the alert path.
    QZDatabaseOperation::sharedInstance().setHomeTurnToCenter(false);
    ui::Application::shared().setApplicationState(ui::ApplicationState::Background);
    notices_->didReceiveLocalNotification(notice);
    EXPECT_TRUE(QZDatabaseOperation::sharedInstance().homeTurnToCenter());
    EXPECT_EQ(toMain_, 2);
}

// A remote payload first reaches the notice check, and then the handler stores its seqNo as the
// push sequence number.
TEST_F(NoticeTest, RemotePushPassesThroughTheNoticeCheckThenTheHandler) {
    store().setClientUserId("u1");
    std::vector<std::string> order;
    // The check turns the payload's description into a local notice, so a delivered notice with
    // that body proves the check saw the whole payload.
    notices_->setNoticeCheck([&](const Value& payload) {
        order.push_back("check");
        notices_->addLocalNotificationMessage(payload["aps"]["alert"]["msg"]["des"].stringValue());
    });
    auto payload = Value::fromJson(R"({"aps":{"alert":{"seqNo":"1","msg":{"code":"41","des":"a new app"}}}})");
    ASSERT_TRUE(payload);
    sys::RemoteNotifications::shared().deliverRemoteNotification(*payload);
    // seqNo "1" arriving in the store shows that the handler ran after the check.
    ASSERT_TRUE(runUntil([&] { return store().pushSequenceNo() == "1"; }));
    EXPECT_EQ(order, std::vector<std::string>{"check"});
    ASSERT_TRUE(runUntil([] { return !sys::UserNotificationCenter::current().deliveredNotifications().empty(); }));
    EXPECT_EQ(sys::UserNotificationCenter::current().deliveredNotifications().front().request.content.body, "a new app");

    // A payload the handler cannot read still passes the check, and nothing breaks.
    sys::RemoteNotifications::shared().deliverRemoteNotification(Value("not a dictionary"));
    // The check is called a second time for the plain-string payload. The sequence number stays
    // "1" because the handler reads nothing from a non-dictionary.
    ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(store().pushSequenceNo(), "1");
}

// ---- the certification window

class CertificateWindowTest : public ScreenFixture {
protected:
    // The services record every refresh request and every bundle id opened. The store holds a
    // signed-in user with the overtime flag set, so a successful certification can be seen
    // clearing it.
    void SetUp() override {
        ScreenFixture::SetUp();
        win_ = QZSecurityCertificateWindow::sharedInstance();
        win_->services().requestTheChangeOfApp = [this] { ++refreshes_; };
        win_->services().openTheAppWithBundleId = [this](const std::string& id) { opened_.push_back(id); };
        store().setLoginCompanyCode("acme");
        store().setClientUserId("u1");
        store().setClientPassword("pw");
        QZAppStatusStore::set(QZAppStatus::Home);
        store().setIsOverTime(true);
    }
    // The button acts on touch-down. settle() then lets the queued state change run.
    void tapButton() {
        win_->SCBtn()->sendActionsForControlEvents(ui::ControlEventTouchDown);
        settle();
    }
    // Posts the answer the window listens for while it is in progress. settle() gives the observer
    // time to run.
    void finish(Value object) {
        foundation::NotificationCenter::defaultCenter().post("updatePolicyCompleted", std::move(object));
        settle();
    }
    // A missing title becomes the empty string, so the comparison still works.
    std::string buttonTitle() const { return win_->SCBtn()->title(ui::ControlStateNormal).value_or(""); }

    std::shared_ptr<QZSecurityCertificateWindow> win_;
    int refreshes_ = 0;
    std::vector<std::string> opened_;
};

// The full success path: Ready, then the first tap makes InProgress with a single refresh, then
// "YES" gives Succeeded with tag 1, then the second tap opens the app, clears overtime and hides
// the window.
TEST_F(CertificateWindowTest, SucceedsAndReopensTheApplication) {
    win_->show();
    win_->setAppBundleId("com.b");
    EXPECT_TRUE(win_->isKeyWindow());
    EXPECT_EQ(win_->state(), State::Ready);
    EXPECT_EQ(buttonTitle(), QZLocalizedString("QZSecurityCertificateWindow_begin_certificate"));

    tapButton();
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(win_->state(), State::InProgress);
    EXPECT_FALSE(win_->SCBtn()->isEnabled());
    EXPECT_EQ(buttonTitle(), QZLocalizedString("QZSecurityCertificateWindow_is_in_certificate"));

    finish(Value::Dictionary{{"updateStatus", "YES"}});
    EXPECT_EQ(win_->state(), State::Succeeded);
    // Tag 1 marks success, and it is what makes the next tap open the app instead of asking for
    // another refresh.
    EXPECT_EQ(win_->SCBtn()->tag(), 1);
    EXPECT_TRUE(win_->SCBtn()->isEnabled());
    // The window stops observing once it has its answer, so a later post cannot change the state.
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount("updatePolicyCompleted"), 0u);

    tapButton();
    EXPECT_EQ(opened_, std::vector<std::string>{"com.b"});
    EXPECT_FALSE(store().isOverTime());
    EXPECT_TRUE(win_->isHidden());
    // The count stays 1: the tap in the Succeeded state opens the app and does not refresh.
    EXPECT_EQ(refreshes_, 1);
}

// Only the string "YES" under updateStatus succeeds. "NO", a missing key, a plain string and the
// boolean true all fail, and a failure sets tag 0 and the retry title.
TEST_F(CertificateWindowTest, AnythingButYesFailsAndRetryStartsAgain) {
    const Value answers[] = {Value::Dictionary{{"updateStatus", "NO"}}, Value::Dictionary{}, Value("YES"),
                             Value::Dictionary{{"updateStatus", true}}};
    win_->show();
    int expected = 0;
    for (const auto& answer : answers) {
        tapButton();
        // Every retry tap asks for a new refresh, so the count climbs 1, 2, 3, 4 across the four
        // answers.
        EXPECT_EQ(refreshes_, ++expected);
        finish(answer);
        EXPECT_EQ(win_->state(), State::Failed) << foundation::describe(answer);
        EXPECT_EQ(win_->SCBtn()->tag(), 0);
        EXPECT_EQ(buttonTitle(), QZLocalizedString("QZSecurityCertificateWindow_retry"));
    }
    // Calling show() again returns a failed window to Ready.
    win_->show();
    EXPECT_EQ(win_->state(), State::Ready);
}

// The time-out is exact. One second before kCertificationTimeout the state is still InProgress; at
// kCertificationTimeout it becomes Failed, and the observer is removed so a late "YES" changes
// nothing.
TEST_F(CertificateWindowTest, FallsBackToFailedWhenNoAnswerComes) {
    win_->show();
    tapButton();
    advance(QZSecurityCertificateWindow::kCertificationTimeout - std::chrono::seconds(1));
    EXPECT_EQ(win_->state(), State::InProgress);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(win_->state(), State::Failed);
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount("updatePolicyCompleted"), 0u);
    finish(Value::Dictionary{{"updateStatus", "YES"}});  // too late: ignored
    EXPECT_EQ(win_->state(), State::Failed);

    // An answer in time disarms the time-out.
    tapButton();
    finish(Value::Dictionary{{"updateStatus", "YES"}});
    // After an answer in time, a whole time-out period passes without touching the Succeeded
    // state.
    advance(QZSecurityCertificateWindow::kCertificationTimeout);
    EXPECT_EQ(win_->state(), State::Succeeded);
}

// Here the refresh service posts "NO" synchronously, before the tap's handler marks the window
// busy. The answer must win: the state ends Failed and the button stays enabled.
TEST_F(CertificateWindowTest, AnAnswerBeforeTheBusyStateIsNotOverwritten) {
    win_->services().requestTheChangeOfApp = [] {
        foundation::NotificationCenter::defaultCenter().post("updatePolicyCompleted",
                                                             Value::Dictionary{{"updateStatus", "NO"}});
    };
    win_->show();
    tapButton();
    EXPECT_EQ(win_->state(), State::Failed);
    EXPECT_TRUE(win_->SCBtn()->isEnabled());
}

// With no stored password, the tap hides the window and the test window becomes key again. The
// certification still starts, with one refresh and the InProgress state.
TEST_F(CertificateWindowTest, SignedOutTapHidesTheWindowButStillStarts) {
    store().setClientPassword(std::nullopt);
    win_->show();
    tapButton();
    EXPECT_TRUE(win_->isHidden());
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(win_->state(), State::InProgress);
    EXPECT_TRUE(window_->isKeyWindow());
}

TEST_F(CertificateWindowTest, ButtonFrameScalesWithTheScreen) {
    // The shared window is made with the main screen's bounds when first asked for.
    foundation::SharedInstances::resetAll();
    const auto size = ui::Screen::main().bounds().size;
    ui::Screen::main().setSize(ui::Size{320, 568});
    auto small = QZSecurityCertificateWindow::sharedInstance();
    ui::Screen::main().setSize(size);
    const auto frame = small->SCBtn()->frame();
    EXPECT_NEAR(frame.origin.x, 13.65, 0.01);
    EXPECT_NEAR(frame.origin.y, 415.57, 0.01);
    EXPECT_NEAR(frame.size.width, 294.4, 0.01);
    EXPECT_NEAR(frame.size.height, 37.47, 0.01);
    // The picture's height scales with screen width over 375: 154.5 × 320 / 375 ≈ 131.84.
    EXPECT_NEAR(small->imageViewPic()->frame().size.height, 154.5 * 320 / 375, 0.01);
}

// ---- the framework delegate

class VeskitHandleTest : public ScreenFixture {
protected:
    // An app group is set for the sandbox SDK. setVPNAccount records each account and reports
    // success, and openTheAppWithBundleId records each bundle id.
    void SetUp() override {
        ScreenFixture::SetUp();
        veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.tavrix.pushtest");
        handle_ = QZVeskitHandle::shareInstance();
        handle_->services().setVPNAccount = [this](const Value& account) {
            accounts_.push_back(account);
            return true;
        };
        handle_->services().openTheAppWithBundleId = [this](const std::string& id) { opened_.push_back(id); };
    }
    // at() throws when the alert has fewer text fields than asked for.
    std::shared_ptr<ui::TextField> field(std::size_t i) { return presentedAlert()->textFields().at(i); }
    // The first action is the confirm button.
    bool confirmEnabled() { return presentedAlert()->actions().front()->isEnabled(); }
    void setVpnURL(const std::string& url) {
        EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value(url), "vpnURL"));
    }
    // Taps confirm and then advances one second, so the work queued by the tap has finished before
    // the checks.
    void confirm() {
        auto alert = presentedAlert();
        alert->tapAction(alert->actions().front());
        advance(std::chrono::seconds(1));
    }

    std::shared_ptr<QZVeskitHandle> handle_;
    std::vector<Value> accounts_;
    std::vector<std::string> opened_;
};

// Only edits to the password field are observed. Confirm is enabled when, at such an edit, both
// fields hold text. Typing into the account field, or clearing it, never changes the state.
TEST_F(VeskitHandleTest, ConfirmIsEnabledOnlyByPasswordChangesWhileBothHoldText) {
    handle_->sandoboxRequestVPNAccountInfo();
    ASSERT_TRUE(presentedAlert());
    EXPECT_EQ(presentedAlert()->alertTitle(), "VPN");
    EXPECT_FALSE(confirmEnabled());
    EXPECT_TRUE(field(1)->isSecureTextEntry());

    ASSERT_TRUE(test::uitest::type(field(1), "pw"));   // password first: account still empty
    EXPECT_FALSE(confirmEnabled());
    ASSERT_TRUE(test::uitest::type(field(0), "vpn-user"));  // account changes are not observed
    EXPECT_FALSE(confirmEnabled());
    ASSERT_TRUE(test::uitest::type(field(1), "2"));
    EXPECT_TRUE(confirmEnabled());
    field(0)->setText("");
    // setText alone sends no change; typing an empty string sends a change for the account field,
    // which is not observed, so confirm stays enabled.
    ASSERT_TRUE(test::uitest::type(field(0), ""));
    EXPECT_TRUE(confirmEnabled());  // clearing the account alone leaves it enabled
}

// Confirm stores the account exactly as typed, spaces included, under two keys only. The bundleId
// query value is reopened when present and not empty. "vpnURL" is removed, and the text-change
// observers are gone afterwards.
TEST_F(VeskitHandleTest, ConfirmStoresTheAccountReopensTheCallerAndForgetsTheURL) {
    const struct {
        std::string url;
        std::vector<std::string> opened;
    } cases[] = {
        {"tavrixportal://x?vpnoption=1&bundleId=com.a&other=2", {"com.a"}},
        {"tavrixportal://x?vpnoption=1&bundleId=", {}},
        {"tavrixportal://x", {}},
    };
    for (const auto& c : cases) {
        opened_.clear();
        accounts_.clear();
        setVpnURL(c.url);
        handle_->showInputView();
        ASSERT_TRUE(test::uitest::type(field(0), " user "));
        ASSERT_TRUE(test::uitest::type(field(1), "secret"));
        ASSERT_TRUE(confirmEnabled());
        confirm();
        ASSERT_EQ(accounts_.size(), 1u) << c.url;
        EXPECT_EQ(accounts_[0][veskit::qzKeyVPNAccount], Value(" user "));
        EXPECT_EQ(accounts_[0][veskit::qzKeyVPNPasscode], Value("secret"));
        EXPECT_EQ(accounts_[0].count(), 2u);
        EXPECT_EQ(opened_, c.opened) << c.url;
        EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().objectForKey("vpnURL").isNothing());
        EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(ui::TextField::TextDidChangeNotification),
                  0u);
    }
}

// The window appears 500 ms after the validity callback, not before. It carries the bundle id from
// "__qzKeyAppBundleIdentifier" and starts in Ready.
TEST_F(VeskitHandleTest, ValidityCallbackShowsTheWindowHalfASecondLater) {
    auto win = QZSecurityCertificateWindow::sharedInstance();
    handle_->sandboxAppBeyondValidTime(Value::Dictionary{{"__qzKeyAppBundleIdentifier", "com.b"}});
    advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(win->isHidden());
    advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(win->isHidden());
    EXPECT_EQ(win->appBundleId(), "com.b");
    EXPECT_EQ(win->state(), State::Ready);
}

// handleSource routes a URL with vpnoption=1 to the VPN prompt, and one with appvalidtime=1 to the
// validity callback, which shows the window after 500 ms.
TEST_F(VeskitHandleTest, RegisteredWithTheFrameworkForItsCallbacks) {
    veskit::QZSandboxSDK::handleSource(std::string("com.b"), "tavrixportal://x?vpnoption=1");
    ASSERT_TRUE(presentedAlert());
    EXPECT_FALSE(confirmEnabled());

    auto win = QZSecurityCertificateWindow::sharedInstance();
    veskit::QZSandboxSDK::handleSource(std::string("com.b"), "tavrixportal://x?appvalidtime=1");
    advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(win->isHidden());
    EXPECT_EQ(win->appBundleId(), "com.b");
}

// A refused launch and an error only log, and presenting nothing proves that. sandboxReloadPolicy
// answers with an empty string.
TEST_F(VeskitHandleTest, RefusedLaunchOnlyLogs) {
    handle_->sandboxAppDisabledLaunch(Value::Dictionary{{"__qzKeyAppBundleIdentifier", "com.c"}}, 2);
    handle_->sandboxError(Value("x"));
    EXPECT_EQ(handle_->sandboxReloadPolicy("{}"), "");
    EXPECT_FALSE(window_->rootViewController()->presentedViewController());
}

}  // namespace
