#pragma once
// The plain login screen, made by class name from its interface, on a
// navigation stack in a key window, against the loopback server of the
// login flow fixture (directory service, portal, device sign-in, stand-ins
// of the reset and bind screens). The root screen hears of a login by the
// notifications it observes; they are counted here.

#include <memory>
#include <string>

#include "LoginFlowFixture.h"
#include "controllers/login/QZLoginViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "view/hud/ProgressHUD.h"

namespace logintest {

class PlainLoginFixture : public LoginFlowFixture {
protected:
    void SetUp() override {
        LoginFlowFixture::SetUp();
        observer_ = std::make_shared<int>(0);
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {"push_to_main_vc", "openGestureLockOverTime", "notigicationPushToLogin"})
            center.addObserver(observer_, name, [this, name](const foundation::Notification&) { posted_ += name; posted_ += ";"; });
        net::Reachability::shared().startMonitoring();
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    }
    void TearDown() override {
        plain_.reset();
        LoginFlowFixture::TearDown();
    }

    void showPlain() {
        plain_ = std::dynamic_pointer_cast<QZLoginViewController>(
            ui::ClassRegistry::shared().create("QZLoginViewController"));
        ASSERT_TRUE(plain_);
        recording_ = test::uitest::showInRecordingWindow(std::make_shared<ui::NavigationController>(plain_));
        window_ = recording_;
        test::uitest::settle();
    }
    // An error HUD on the key window showed the text (also one that a later message replaced).
    bool wasShown(const std::string& text) const {
        for (const auto& view : recording_->added())
            if (std::dynamic_pointer_cast<ProgressHUD>(view))
                for (const auto& label : test::uitest::findAll<ui::Label>(view))
                    if (label->text() == text) return true;
        return false;
    }
    const QZLoginViewController::Outlets& o() const { return plain_->outlets(); }
    void toSmsMode() {
        if (!plain_->isLoginByPhone()) plain_->loginMethondChoose(nullptr);
        test::uitest::settle();
    }
    void typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) { enter(field, text); }
    // Sends the login and waits for every answer to be handled.
    void plainLoginAndWait() {
        plain_->requestLogin();
        ASSERT_TRUE(runUntil([&] { return plain_->requestsAwaited() == 0; }));
        test::uitest::settle();
    }
    void waitForAnswers() {
        ASSERT_TRUE(runUntil([&] { return plain_->requestsAwaited() == 0; }));
        test::uitest::settle();
    }

    std::shared_ptr<QZLoginViewController> plain_;
    std::shared_ptr<test::uitest::RecordingWindow> recording_;
    std::shared_ptr<int> observer_;
    std::string posted_;
};

}  // namespace logintest
