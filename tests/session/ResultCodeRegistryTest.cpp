// The registry of session-ending result codes and its handler, reached
// through real requests to the loopback server.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "view/hud/ProgressOverlay+QZ.h"
#include "tests/session/SessionFixture.h"
#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/ErrorHandler/QZErrorInvalidTokenHandler.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/logOut/QZLogout.h"

namespace {

using requests_test::json;
using requests_test::Recorder;
using session_test::kToken;

// Reply path for the request named "AppCenterAppList"; `send` scripts this path with the wanted
// reply just before starting that request.
constexpr const char* kListPath = "/tavrix/ryn/app/rest/list";
// Path of the report sent after an erase. Tests compare its request count before and after a reply
// to tell whether an erase reported back, and read that request's "connectToken" header.
constexpr const char* kReportPath = "/tavrix/ryn/device/rest/appDeviceCallBack";

// Adds to the session fixture the routed reply handling, a helper that sends one request with a
// chosen reply, and a lookup of the alert presented over the root screen.
class ResultCodeRegistryTest : public session_test::SessionFixture {
protected:
    // Runs the fixture's setup first and then installs the reply router, so every request sent
    // afterwards has its reply checked against the registry. The erase report path is answered
    // with code 10, which the status table below shows reaching the success callback with nothing
    // taken.
    void SetUp() override {
        SessionFixture::SetUp();
        QZErrorHandler::installReplyRouter();
        server_->on("POST", kReportPath, json(R"({"code":10})"));
    }

    // Sends one request whose reply is `reply` and runs the main loop until
    // the delegate heard from it or the registry took it.
    std::shared_ptr<Recorder> send(const std::string& reply) {
        server_->on("POST", kListPath, json(reply));
        auto request = QZRequest::requestWithName("AppCenterAppList");
        EXPECT_TRUE(request);
        auto recorder = std::make_shared<Recorder>();
        request->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
        // Counted before the request starts so the wait below can tell a new policy notice from
        // earlier ones. A taken reply calls neither delegate callback, so this notice is its only
        // sign; code 30 later ends with `calls()` at 0.
        const int taken = postedCount("updatePolicyCompleted");
        request->start();
        // Stops on either a delegate callback (success or failure) or a fresh
        // "updatePolicyCompleted" post (taken), which covers all three outcomes.
        EXPECT_TRUE(runUntil([&] { return recorder->calls() > 0 || postedCount("updatePolicyCompleted") > taken; }));
        // Runs main-loop work queued by the handler, such as alerts or notices, before the caller
        // checks anything.
        dispatch::mainloop::drain();
        return recorder;
    }

    // Null when nothing is presented or when the presented controller is not an AlertController,
    // because the dynamic cast fails.
    std::shared_ptr<ui::AlertController> presentedAlert() const {
        return std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    }
};

// What a reply's code does in each application status.
TEST_F(ResultCodeRegistryTest, CodesByApplicationStatus) {
    // Taken means neither delegate callback runs; instead one "updatePolicyCompleted" is posted
    // with updateStatus "NO".
    enum class Outcome { Success, Failure, Taken };
    enum class Shown { None, AlertView, AlertController };
    const struct {
        int code;
        Outcome signedIn;  // status 4 and 11; status 1 always reaches the success callback
        bool endsSession;  // status 1 and the password cleared
        Shown shown;
    } cases[] = {
        {10, Outcome::Success, false, Shown::None},     {31, Outcome::Success, false, Shown::None},
        {36, Outcome::Success, false, Shown::None},     {20, Outcome::Taken, true, Shown::AlertView},
        {30, Outcome::Taken, true, Shown::AlertView},   {33, Outcome::Taken, true, Shown::AlertView},
        {40, Outcome::Taken, true, Shown::AlertView},   {41, Outcome::Taken, true, Shown::AlertView},
        {32, Outcome::Taken, true, Shown::AlertController}, {35, Outcome::Taken, true, Shown::AlertController},
        {90, Outcome::Taken, true, Shown::AlertController}, {34, Outcome::Taken, false, Shown::AlertController},
        // Registered codes without an action end their request through the failure callback.
        {21, Outcome::Failure, false, Shown::None},     {29, Outcome::Failure, false, Shown::None},
        {50, Outcome::Failure, false, Shown::None},     {71, Outcome::Failure, false, Shown::None},
        {214, Outcome::Failure, false, Shown::None},    {3012, Outcome::Failure, false, Shown::None},
    };
    // Each code is tried in three statuses; in Login every code must reach the success callback.
    for (QZAppStatus status : {QZAppStatus::Login, QZAppStatus::Home, QZAppStatus::GestureUnlock}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "status " << status << ", code " << c.code);
            // Signing in again before each case restores the status, token and password that the
            // previous case may have ended.
            signIn(status);
            const int policyPosts = postedCount("updatePolicyCompleted");
            auto recorder = send("{\"code\":" + std::to_string(c.code) + "}");
            // Example: code 20 in Home gives Taken, while code 20 in Login gives Success; only the
            // signed-in statuses use the table's column.
            const Outcome expected = status == QZAppStatus::Login ? Outcome::Success : c.signedIn;
            EXPECT_EQ(recorder->finished, expected == Outcome::Success ? 1 : 0);
            EXPECT_EQ(recorder->failed, expected == Outcome::Failure ? 1 : 0);
            if (expected == Outcome::Failure) {
                ASSERT_TRUE(recorder->error);
                EXPECT_EQ(recorder->error->code(), c.code);
            }
            const bool taken = expected != Outcome::Success;
            // A case is taken exactly when one new policy notice appears; success cases must post
            // none.
            EXPECT_EQ(postedCount("updatePolicyCompleted") - policyPosts, taken ? 1 : 0);
            if (taken) {
                // Reads the last recorded notification of any observed name, so this holds only if
                // nothing else was posted after the policy notice.
                EXPECT_EQ(posted_.back().object["updateStatus"].stringValue(), "NO");
            }
            // A session ends only for taken cases marked so. Code 34 is taken and shows an
            // AlertController, yet it keeps the status and the password.
            const bool ended = taken && c.endsSession;
            EXPECT_EQ(QZAppStatusStore::current(), ended ? QZAppStatus::Login : status);
            // The password survives exactly when the session did not end.
            EXPECT_EQ(store().clientPassword().has_value(), !ended);
            // Exactly one AlertView for codes marked AlertView, and none otherwise.
            EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), taken && c.shown == Shown::AlertView ? 1u : 0u);
            auto alert = presentedAlert();
            EXPECT_EQ(alert != nullptr, taken && c.shown == Shown::AlertController);
            // Takes the alerts down unanswered before the next case, so no alert button action
            // runs.
            clearAlerts();
        }
    }
    // Because no alert was ever answered, none of these three notices may have been posted across
    // all the cases.
    EXPECT_EQ(postedCount("tokenInvalid") + postedCount("notigicationPushToLogin") + postedCount("logOut"), 0);
}

// Code 30 removes both kinds of busy overlay, shows an AlertView with tag 1001, an empty title and
// "(30)" in its message, and ends the session only when button 0 is clicked.
TEST_F(ResultCodeRegistryTest, ReloginAlertOkEndsTheSession) {
    signIn();
    // Busy boxes on the window and on its screen go away.
    auto busy = qzoverlay::showHUDText("loading", false);
    auto onScreen = std::make_shared<ui::ProgressOverlay>();
    window_->rootViewController()->view()->addSubview(onScreen);
    onScreen->show(false);
    auto recorder = send(R"({"code":30})");
    // Lets a second of test time pass before the overlays' removal is checked.
    advance(std::chrono::seconds(1));
    EXPECT_FALSE(busy->superview());
    EXPECT_FALSE(onScreen->superview());
    // Code 30 is taken, so the delegate hears nothing.
    EXPECT_EQ(recorder->calls(), 0);
    auto alerts = ui::AlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->tag(), 1001);
    EXPECT_EQ(alerts[0]->title(), "");
    EXPECT_NE(alerts[0]->message().find("(30)"), std::string::npos) << alerts[0]->message();
    EXPECT_EQ(postedCount("tokenInvalid"), 0);
    alerts[0]->clickButtonAtIndex(0);
    // "tokenInvalid" appears only after the click; afterwards the token is empty while the
    // last-login user name and id remain, and so does the client user id.
    EXPECT_EQ(postedCount("tokenInvalid"), 1);
    EXPECT_TRUE(store().sessionToken().empty());
    EXPECT_EQ(store().userNameLogInLastTime(), std::optional<std::string>("alice"));
    EXPECT_EQ(store().userIdLogInLastTime(), std::optional<std::string>("u7"));
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("u7")) << "the user id stays";
}

// `remembers` tells whether a last-login user name is written again after the reply. `keepsStatus`
// marks code 34, which stays in Home while the others move to Login.
TEST_F(ResultCodeRegistryTest, ForbiddenAndLockedAlertsLeadToLogin) {
    const struct {
        int code;
        bool remembers;
        bool keepsStatus;
    } cases[] = {{32, true, false}, {34, false, true}, {35, true, false}, {90, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        signIn();
        // Cleared first so that any name seen afterwards must have been written by the handler.
        store().setUserNameLogInLastTime(std::nullopt);
        send("{\"code\":" + std::to_string(c.code) + "}");
        auto alert = presentedAlert();
        ASSERT_TRUE(alert);
        EXPECT_FALSE(alert->alertTitle());
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        EXPECT_NE(alert->message().value_or("").find("(" + std::to_string(c.code) + ")"), std::string::npos);
#pragma GCC diagnostic pop
        // Each of these alerts offers a single Cancel action.
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
        EXPECT_EQ(store().userNameLogInLastTime().has_value(), c.remembers);
        EXPECT_EQ(QZAppStatusStore::current(), c.keepsStatus ? QZAppStatus::Home : QZAppStatus::Login);
        const int before = postedCount("notigicationPushToLogin");
        // Tapping Cancel leads to exactly one "notigicationPushToLogin", which may come up to a
        // second of test time plus two seconds of waiting later.
        alert->tapAction(alert->actions()[0]);
        advance(std::chrono::seconds(1));
        runUntil([&] { return postedCount("notigicationPushToLogin") > before; }, std::chrono::seconds(2));
        EXPECT_EQ(postedCount("notigicationPushToLogin"), before + 1);
    }
}

// Code 32 closes an AlertView left open at once, but its own alert appears only after a full
// second.
TEST_F(ResultCodeRegistryTest, OpenPromptIsClosedAndTheAlertWaitsASecond) {
    signIn();
    auto prompt = ui::AlertController::create(std::nullopt, std::string("prompt"), ui::AlertControllerStyle::Alert);
    window_->rootViewController()->presentViewController(prompt, false);
    auto oldView = std::make_shared<ui::AlertView>("", "old", std::weak_ptr<ui::AlertViewDelegate>(), "OK");
    oldView->show();
    // Both the prompt and the old view are stored on the shared QZDatabaseOperation before the
    // reply arrives; the test then expects the view hidden and the prompt replaced.
    QZDatabaseOperation::sharedInstance().setAlertController(prompt);
    QZDatabaseOperation::sharedInstance().setAlertView(oldView);

    send(R"({"code":32})");
    EXPECT_FALSE(oldView->isVisible());
    // After 900 ms neither the prompt nor a new alert is presented; once the remaining 100 ms pass
    // and the loop drains, the "(32)" alert is there.
    advance(std::chrono::milliseconds(900));
    EXPECT_NE(presentedAlert(), prompt);
    EXPECT_FALSE(presentedAlert()) << "not before a second has passed";
    advance(std::chrono::milliseconds(100));
    dispatch::mainloop::drain();
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().value_or("").find("(32)"), std::string::npos);
}

// In GestureUnlock status, code 30 hides the unlock window, clears the lock flag, makes the
// application window key again and shows the AlertView on that window.
TEST_F(ResultCodeRegistryTest, UnlockWindowClosesBeforeTheAlert) {
    signIn(QZAppStatus::GestureUnlock);
    auto unlock = QZGesUnLockWindow::sharedInstance();
    unlock->makeKeyAndVisible();
    // Set by the test so that the handler clearing it can be observed.
    store().setIsInGestureLockView(true);
    ASSERT_TRUE(unlock->isKeyWindow());

    send(R"({"code":30})");
    EXPECT_FALSE(unlock->isKeyWindow());
    EXPECT_TRUE(unlock->isHidden());
    EXPECT_FALSE(store().isInGestureLockView());
    EXPECT_TRUE(window_->isKeyWindow()) << "the application's window is key again";
    auto alerts = ui::AlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->window(), window_) << "the alert shows over the application's window";
}

// `removeWindow` on an unlock window that was never made key still hides it, clears the flag and
// leaves the application window key; its frame matches the main screen's bounds.
TEST_F(ResultCodeRegistryTest, UnlockWindowNeverShownCanBeRemoved) {
    auto unlock = QZGesUnLockWindow::sharedInstance();
    store().setIsInGestureLockView(true);
    unlock->removeWindow();
    EXPECT_TRUE(unlock->isHidden());
    EXPECT_FALSE(store().isInGestureLockView());
    EXPECT_TRUE(window_->isKeyWindow());
    EXPECT_EQ(unlock->frame(), ui::Screen::main().bounds());
}

// The erase test of code 93, whatever the application status.
TEST_F(ResultCodeRegistryTest, EraseOrderComparesTimeStamps) {
    const struct {
        std::optional<std::string> stored;
        const char* replyStamp;
        bool erases;
    } cases[] = {
        {std::nullopt, "\"1000\"", true},
        {std::string(""), "1000", true},
        {std::string("999"), "\"1000\"", true},
        {std::string("1000"), "\"1000\"", false},
        {std::string("1001"), "1000", false},
        {std::string("99999999999999"), "\"100000000000000\"", true},
    };
    for (QZAppStatus status : {QZAppStatus::Login, QZAppStatus::Home}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "status " << status << ", stored " << c.stored.value_or("none")
                                            << ", reply " << c.replyStamp);
            signIn(status);
            // Tables and managed-application folders make an erase visible through
            // `hasSubfolders`.
            fillTables({"com.acme.mail"});
            writeAppFiles("com.acme.mail");
            store().setEraseTimestamp(c.stored);
            const auto reportsBefore = server_->requests(kReportPath).size();
            const int logOutBefore = postedCount("logOut");

            auto recorder = send(std::string(R"({"code":93,"token":"t93","timestamp":)") + c.replyStamp + "}");
            EXPECT_EQ(recorder->finished, 0);
            // An erase order calls neither callback, while an order already carried out ends its
            // request through the failure callback.
            EXPECT_EQ(recorder->failed, c.erases ? 0 : 1) << "an order already carried out ends its request";
            EXPECT_EQ(postedCount("logOut") - logOutBefore, c.erases ? 1 : 0);
            // Only folders count, so the plain "note.txt" left behind does not hide an erase.
            EXPECT_EQ(hasSubfolders("com.acme.mail"), !c.erases);
            EXPECT_FALSE(store().clientPassword()) << "the password is cleared either way";
            if (c.erases) {
                // Waits for the erase report to reach the loopback server before its header is
                // read.
                ASSERT_TRUE(runUntil([&] { return server_->requests(kReportPath).size() > reportsBefore; }));
                EXPECT_EQ(server_->requests(kReportPath).back().header("connectToken"),
                          std::optional<std::string>("t93"))
                    << "the reply's token became the session token and then the erase token";
                EXPECT_TRUE(store().isGetThNoteToClearDevice());
                EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
            } else {
                // Without an erase, the stored stamp and the company code stay as they were.
                EXPECT_EQ(store().eraseTimestamp(), c.stored);
                EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ACME"));
            }
            std::string stored = c.replyStamp;
            // Strips the quotes, so "\"1000\"" becomes "1000"; an erase stores the reply's stamp
            // in that form.
            stored.erase(std::remove(stored.begin(), stored.end(), '"'), stored.end());
            if (c.erases) {
                EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>(stored));
            }
            // Drains queued work so it cannot leak into the next case.
            dispatch::mainloop::drain();
        }
    }
}

// Replies that are bad input: nothing crashes, nothing is lost, the request fails.
TEST_F(ResultCodeRegistryTest, MalformedRepliesTakeTheFailurePath) {
    // Codes that are not whole numbers: text, an array, an object, and digits followed by letters.
    const char* replies[] = {
        R"({"code":"abc"})", R"({"code":[93]})", R"({"code":{"v":93}})", R"({"code":"93abc","timestamp":"5"})",
    };
    signIn();
    fillTables({"com.acme.mail"});
    writeAppFiles("com.acme.mail");
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        auto recorder = send(reply);
        EXPECT_EQ(recorder->finished, 0);
        EXPECT_EQ(recorder->failed, 1);
    }
    EXPECT_EQ(postedCount("logOut"), 0);
    EXPECT_TRUE(Rowbase::shareDatabase()->vt_isExistTable("useru7"));
    EXPECT_TRUE(hasSubfolders("com.acme.mail"));
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ACME"));
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("u7"));
    EXPECT_EQ(store().clientPassword(), std::optional<std::string>("secret-pw"));
    EXPECT_FALSE(store().eraseTimestamp());
    EXPECT_TRUE(server_->requests(kReportPath).empty());

    // Erase orders whose time stamp is no number count as 0: with an erase
    // time stamp stored they erase nothing and end their request; only the
    // password goes, as with every code 93.
    store().setEraseTimestamp(std::string("5000"));
    // Each of these stamps is missing, null, not a number, or not a scalar; counted as 0, each is
    // below the stored 5000, so nothing is erased and the request fails.
    for (const char* reply : {R"({"code":93})", R"({"code":93,"token":"t","timestamp":null})",
                              R"({"code":93,"timestamp":"soon"})", R"({"code":93,"timestamp":["5"]})",
                              R"({"code":93,"timestamp":{"t":5}})", R"({"code":93,"timestamp":"12abc"})"}) {
        SCOPED_TRACE(reply);
        auto recorder = send(reply);
        EXPECT_EQ(recorder->finished, 0);
        EXPECT_EQ(recorder->failed, 1);
    }
    EXPECT_EQ(postedCount("logOut"), 0);
    EXPECT_TRUE(Rowbase::shareDatabase()->vt_isExistTable("useru7"));
    EXPECT_TRUE(hasSubfolders("com.acme.mail"));
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ACME"));
    EXPECT_FALSE(store().clientPassword());
    // The stored stamp is untouched and no report was sent.
    EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("5000"));
    EXPECT_TRUE(server_->requests(kReportPath).empty());
}

// The calling application is opened for codes 30, 34 and 21, and each time the
// FrameworkCallupProtal setting is removed. Code 71 opens nothing and leaves the setting in place.
TEST_F(ResultCodeRegistryTest, CallingApplicationHearsEveryCodeBut71) {
    const struct {
        int code;
        bool answered;
    } cases[] = {{30, true}, {34, true}, {21, true}, {71, false}};
    // Makes "callerapp" openable and names it as the caller's scheme.
    ui::Application::shared().setCanOpenScheme("callerapp");
    QZLoginMethond::sharedInstance().setUrlSchemes(std::string("callerapp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        signIn();
        // Set again on each pass, since an answered code removes it.
        QZLocalPersistenceUtil::setBool(true, QZSettingsKey::FrameworkCallupProtal);
        const auto opened = ui::Application::shared().openedURLs().size();
        send("{\"code\":" + std::to_string(c.code) + "}");
        EXPECT_EQ(ui::Application::shared().openedURLs().size() - opened, c.answered ? 1u : 0u);
        EXPECT_EQ(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::FrameworkCallupProtal).isNothing(), c.answered);
        if (c.answered) {
            const auto& url = ui::Application::shared().openedURLs().back();
            ASSERT_EQ(url.rfind("callerapp://", 0), 0u);
            EXPECT_EQ(NSStringEncrypto::AES128Decrypt(url.substr(12)),
                      std::optional<std::string>("type=LogIn&code=" + std::to_string(c.code)));
        }
        clearAlerts();
    }
}

// An erase order wipes the settings, the calling-application mark with them;
// the caller still hears the code once.
TEST_F(ResultCodeRegistryTest, CallingApplicationHearsTheEraseOrder) {
    ui::Application::shared().setCanOpenScheme("callerapp");
    QZLoginMethond::sharedInstance().setUrlSchemes(std::string("callerapp"));
    signIn();
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::FrameworkCallupProtal);
    const auto opened = ui::Application::shared().openedURLs().size();
    send(R"({"code":93,"token":"t93","timestamp":"1000"})");
    // Exactly one URL is opened for code 93, even though the erase also wipes the settings.
    ASSERT_EQ(ui::Application::shared().openedURLs().size() - opened, 1u);
    const auto& url = ui::Application::shared().openedURLs().back();
    ASSERT_EQ(url.rfind("callerapp://", 0), 0u);
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(url.substr(12)), std::optional<std::string>("type=LogIn&code=93"));
    dispatch::mainloop::drain();
}

// Codes that only a direct call of the handler reaches.
TEST_F(ResultCodeRegistryTest, DirectCallsOfUnroutedCodes) {
    // Calls the handler directly with codes the router never passes on.
    auto handler = std::make_shared<QZErrorInvalidTokenHandler>();
    for (int code : {94, 100}) {
        SCOPED_TRACE(code);
        handler->handle(QZErrorHandler::handlerWithDomain(std::nullopt, code), std::nullopt);
        std::shared_ptr<ui::ProgressOverlay> notice;
        // Keeps the last ProgressOverlay among the window's subviews as the notice to check.
        for (const auto& child : window_->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(child)) notice = overlay;
        ASSERT_TRUE(notice);
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        EXPECT_NE(notice->detailsLabelText().find("(" + std::to_string(code) + ")"), std::string::npos);
#pragma GCC diagnostic pop
        // Lets two seconds of test time pass before the next code.
        advance(std::chrono::seconds(2));
    }
    // Signing in first makes the change to Login status observable.
    signIn();
    handler->handle(QZErrorHandler::handlerWithDomain(std::nullopt, 100010), std::nullopt);
    // Code 100010 moves to Login status and, after a drain, presents an alert, as code 32 does.
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login) << "100010 acts as 32";
    dispatch::mainloop::drain();
    EXPECT_TRUE(presentedAlert());
}

TEST_F(ResultCodeRegistryTest, MessagesAndRegisteredCodes) {
    const auto list = QZErrorHandler::handlerList();
    // The registry holds 31 codes. Success codes such as 10, 31 and 36 through 39 are absent, and
    // so is 93000.
    EXPECT_EQ(list.size(), 31u);
    for (int code : {31, 36, 37, 38, 39, 10, 93000}) EXPECT_EQ(list.count(code), 0u) << code;
    // Every registered code has a handler of its own.
    EXPECT_NE(list.at(20), list.at(30));

    // A handler built without a domain takes the unknown-code message for an unregistered code and
    // the code's own message for a registered one; an explicit domain and userInfo are kept as
    // given.
    EXPECT_EQ(QZErrorHandler::handlerWithDomain(std::nullopt, 31)->domain(), QZErrorHandler::kUnknownCodeMessage);
    EXPECT_EQ(QZErrorHandler::handlerWithDomain(std::nullopt, 20)->domain(), *QZErrorHandler::messageForCode(20));
    auto own = QZErrorHandler::handlerWithDomain(std::string("d"), 5, {{"k", foundation::Value(1)}});
    EXPECT_EQ(own->domain(), "d");
    EXPECT_EQ(own->userInfo().size(), 1u);
    // An unregistered code is not taken.
    bool called = false;
    // `handleSuccess` returns false for an unregistered code and never calls the failure callback.
    EXPECT_FALSE(QZErrorHandler::handlerWithDomain(std::nullopt, 31)->handleSuccess(
        nullptr, [&](const std::shared_ptr<foundation::Error>&) { called = true; }, std::nullopt));
    EXPECT_FALSE(called);
}

}  // namespace
