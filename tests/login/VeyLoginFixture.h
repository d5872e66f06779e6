#pragma once
// The alternative login screen, made by class name from its interface, on a
// navigation stack in a key window, against the loopback server of the login
// flow fixture (directory service included). The server's directory answers
// the load check with `checkReply` unless a test sets another first.

#include <memory>
#include <string>

#include "LoginFlowFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Label.h"
#include "veycontrollers/login/QZLoginVeyViewController.h"

namespace logintest {

class VeyLoginFixture : public LoginFlowFixture {
protected:
    void SetUp() override {
        LoginFlowFixture::SetUp();
        net::Reachability::shared().startMonitoring();
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
        store().setUserLanguageSwitch(std::string("3"));  // English
        server_->on("POST", kLookupPath, reply(R"({"code":"10","orgCode":"Kuvo"})"));
    }
    void TearDown() override {
        vey_.reset();
        LoginFlowFixture::TearDown();
    }

    // A new screen, shown, with its load check answered.
    void showVey() {
        vey_ = std::dynamic_pointer_cast<QZLoginVeyViewController>(
            ui::ClassRegistry::shared().create("QZLoginVeyViewController"));
        ASSERT_TRUE(vey_);
        window_ = test::uitest::showInWindow(std::make_shared<ui::NavigationController>(vey_));
        waitForAnswers();
    }
    const QZLoginFormViewController::Outlets& o() const { return vey_->outlets(); }
    void toSmsMode() {
        if (!vey_->isLoginByPhone()) vey_->loginMethondChoose(nullptr);
        test::uitest::settle();
    }
    void waitForAnswers() {
        ASSERT_TRUE(runUntil([&] { return vey_->requestsAwaited() == 0; }));
        test::uitest::settle();
    }
    // The text is shown as the long message (the 260-point box), not the short one.
    bool showsLong(const std::string& text) const {
        for (const auto& label : test::uitest::findAll<ui::Label>(ui::Window::keyWindow()))
            if (label->text() == text) return label->frame().size.width == 250;
        return false;
    }
    // The connection error with the error's code in parentheses, as the long message.
    bool showsConnectError() const {
        const std::string prefix = QZLocalizedString("QZRequest_server_connect_error") + "(";
        for (const auto& label : test::uitest::findAll<ui::Label>(ui::Window::keyWindow()))
            if (label->text().rfind(prefix, 0) == 0) return label->frame().size.width == 250;
        return false;
    }
    // Lets the busy overlays go (they fade out).
    static void fadeOut() { test::uitest::advance(0.5); }
    // The server address setting ("__IPTextField").
    static std::string address() {
        return foundation::UserDefaults::standardUserDefaults().objectForKey("__IPTextField").stringValue();
    }
    static void setAddress(const std::string& value) {
        EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(value), "__IPTextField"));
    }
    // Lets every message hide itself.
    static void clearMessages() { test::uitest::advance(3); }

    std::shared_ptr<QZLoginVeyViewController> vey_;
};

}  // namespace logintest
