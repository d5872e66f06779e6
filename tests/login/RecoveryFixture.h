#pragma once
// The recovery and binding screens on a navigation stack in a key window of
// their own, the loopback HTTPS server as the portal, a signed-in user, and
// recorders for the notifications that end the first-sign-in sequence.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/IOC/IOCInstanceLoader.h"
#include "common/QZAppStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/network/QZRequest.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "view/hud/ProgressHUD.h"

namespace recoverytest {

inline constexpr const char* kSendSmsPath = "/tavrix/ryn/base/rest/sendSms";
inline constexpr const char* kValidateSmsPath = "/tavrix/ryn/base/rest/validateSms";
inline constexpr const char* kResetPath = "/tavrix/ryn/base/rest/resetPassword";

// A refusal and the text it shows: in the error HUD when `hud`, else in the 1-second notice.
struct CodeRefusal {
    std::int64_t code;
    std::string shown;
    bool hud;
};
// The same keyed by the whole reply body.
struct ReplyRefusal {
    std::string reply;
    std::string shown;
    bool hud;
};

inline test::ScriptedReply json(const std::string& body) {
    test::ScriptedReply reply;
    reply.body = body;
    return reply;
}

class RecoveryFixture : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        ioc::registerClasses();
        server_ = std::make_unique<test::HttpsTestServer>();
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        QZProjectInfo::sharedInstance().setDefaultAppServerURL(server_->baseUrl());
        store().setClientUserId(std::string("1001"));
        QZAppStatusStore::set(QZAppStatus::Login);
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {"push_to_main_vc", "openGestureLockOverTime", "logOut"})
            center.addObserver(observer_, name, [this, name](const foundation::Notification&) { posted_.push_back(name); });
    }
    void TearDown() override {
        QZRequest::setReplyRouter(nullptr);
        foundation::NotificationCenter::defaultCenter().removeObserver(observer_.get());
        navigation_.reset();
        window_.reset();
        foundation::SharedInstances::resetAll();
        server_.reset();
        LumenhallTest::TearDown();
    }

    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // Shows `screens` as a navigation stack in a new key window (the last on top).
    void showStack(const std::vector<std::shared_ptr<ui::ViewController>>& screens) {
        navigation_ = std::make_shared<ui::NavigationController>(screens.front());
        window_ = test::uitest::showInWindow(navigation_);
        for (std::size_t i = 1; i < screens.size(); ++i) navigation_->pushViewController(screens[i], false);
        test::uitest::settle();
    }

    // Every text shown in the key window and its overlays.
    bool shows(const std::string& text) const {
        auto window = ui::Window::keyWindow();
        for (const auto& label : test::uitest::findAll<ui::Label>(window))
            if (label->text() == text) return true;
        for (const auto& button : test::uitest::findAll<ui::Button>(window))
            if (button->currentTitle() == text) return true;
        return false;
    }
    // The overlay message (the 1-second notice) or the error HUD shows the text.
    bool noticeShows(const std::string& text) const {
        for (const auto& overlay : test::uitest::findAll<ui::ProgressOverlay>(ui::Window::keyWindow()))
            if (overlay->detailsLabelText() == text) return true;
        return false;
    }
    bool hudShows(const std::string& text) const {
        for (const auto& hud : test::uitest::findAll<ProgressHUD>(ui::Window::keyWindow()))
            for (const auto& label : test::uitest::findAll<ui::Label>(hud))
                if (label->text() == text) return true;
        return false;
    }
    static std::string withCode(const std::string& key, long long code) {
        return QZLocalizedString(key) + "(" + std::to_string(code) + ")";
    }
    // Runs the main loop until the server has seen `count` requests on `path`
    // and the replies were handled.
    void waitForRequests(const std::string& path, std::size_t count) {
        ASSERT_TRUE(runUntil([&] { return server_->requests(path).size() >= count; }));
    }

    // Signed in, with the result-code registry routing replies: for each code
    // the registry takes, `send(reply)` opens the screen and sends a request
    // answered with {"code":<code>}; once the registry's log line says it acted
    // on the code, `check()` runs and the window goes.
    template <class Send, class Check>
    void forEachRegistryCodeWhileSignedIn(Send send, Check check) {
        QZErrorHandler::installReplyRouter();
        for (std::int64_t code : {30, 32, 33, 34, 90}) {
            SCOPED_TRACE(code);
            test::LogCapture log(root() / ("log" + std::to_string(code)));
            QZAppStatusStore::set(QZAppStatus::Home);
            store().setClientUserId(std::string("1001"));
            send(json(R"({"code":)" + std::to_string(code) + "}"));
            const std::string acted = "the result-code registry acted on code " + std::to_string(code);
            ASSERT_TRUE(runUntil([&] { return log.text().find(acted) != std::string::npos; })) << log.text();
            test::uitest::settle();
            check();
            window_.reset();
            navigation_.reset();
        }
    }

    std::unique_ptr<test::HttpsTestServer> server_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<int> observer_ = std::make_shared<int>(0);
    std::vector<std::string> posted_;
};

// The forgot password form of either set (`Form`, registered as `className`)
// over a root screen, as the login or settings screen opens it, with its Next
// button and the SMS code screen (`CodeScreen`) it pushes.
template <class Form, class CodeScreen>
class ForgetFormFixture : public RecoveryFixture {
protected:
    explicit ForgetFormFixture(const char* className) : className_(className) {}

    void open() {
        root_ = std::make_shared<ui::ViewController>();
        screen_ = std::dynamic_pointer_cast<Form>(ui::ClassRegistry::shared().create(className_));
        ASSERT_TRUE(screen_);
        showStack({root_, screen_});
        test::uitest::advance(0.5);
    }
    std::shared_ptr<ui::TextField> field(const char* id) {
        return std::dynamic_pointer_cast<ui::TextField>(test::uitest::findById(screen_->view(), id));
    }
    // Next as a touch comes down on it.
    void next() {
        screen_->nextBtn()->sendActionsForControlEvents(ui::ControlEventTouchDown);
        test::uitest::settle();
    }
    void waitForReplies() {
        ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 0; }));
        test::uitest::settle();
    }
    std::shared_ptr<CodeScreen> codeScreen() {
        return std::dynamic_pointer_cast<CodeScreen>(navigation_->topViewController());
    }
    void backToForm() {
        navigation_->popToViewController(screen_, false);
        test::uitest::settle();
    }

    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<Form> screen_;

private:
    const char* className_;
};

}  // namespace recoverytest
