#pragma once
// The live login screen in a key window of its own, the loopback HTTPS server
// as the portal, push tokens in the settings store, and a root screen that
// records where the login sends the user.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QZLoginDelegate.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Object.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace logintest {

inline constexpr const char* kLoginPath = "/tavrix/ryn/base/rest/login";
inline constexpr const char* kPhoneLoginPath = "/tavrix/ryn/base/rest/loginPhone";

// The push and VoIP tokens stored again and the network on Wi-Fi, as a login needs them.
inline void storeTokensOnWiFi() {
    QZLocalPersistenceUtil::sharedInstance().setPushToken(std::string("a1b2c3"));
    QZLocalPersistenceUtil::sharedInstance().setVoipToken(std::string("d4e5f6"));
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
}

// The members of a password login besides the device record: the name,
// company code and password typed, this device's security id, the platform,
// the terminal type and the stored tokens (VoIP as topic, push as topic2).
inline void expectPasswordLoginMembers(const foundation::Value& body, const std::string& name,
                                       const std::string& company, const std::string& password) {
    using foundation::Value;
    EXPECT_EQ(body["loginName"], Value(name));
    EXPECT_EQ(body["orgCode"], Value(company));
    EXPECT_EQ(body["securityID"], Value(QZGlobalValue::uuid()));
    EXPECT_EQ(body["loginPass"], Value(password));
    EXPECT_EQ(body["platform"], Value("iOS"));
    EXPECT_EQ(body["terminalType"], Value("1"));
    EXPECT_EQ(body["topic"], Value("d4e5f6"));
    EXPECT_EQ(body["vendor"], Value("APPLE"));
    EXPECT_EQ(body["topic2"], Value("a1b2c3"));
}

// The device record's members that do not depend on the machine's name and model.
inline void expectDeviceRecordBasics(const foundation::Value& device) {
    using foundation::Value;
    EXPECT_EQ(device["MAC"], Value(QZGlobalValue::uuid()));
    EXPECT_TRUE(device["isRoot"].isNumber());
    EXPECT_EQ(device["clientVersion"], Value(QZGlobalValue::appVersion()));
    EXPECT_EQ(device["sandboxVersion"], Value(veskit::QZSandboxSDK::sdkVersion().value_or("")));
    EXPECT_TRUE(device["ip"].isString());
}

struct RootRecorder : ui::Object, QZLoginDelegate {
    int toMain = 0, toGesture = 0;
    void pushToMainViewController() override { ++toMain; }
    void pushToGestureUnlockViewController() override { ++toGesture; }
};

class LoginFixture : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        ioc::registerClasses();
        shell::registerPlaceholderScreens();
        server_ = std::make_unique<test::HttpsTestServer>();
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        QZProjectInfo::sharedInstance().setDefaultAppServerURL(server_->baseUrl());
        store().setPushToken(std::string("a1b2c3"));
        store().setVoipToken(std::string("d4e5f6"));
    }
    void TearDown() override {
        screen_.reset();
        window_.reset();
        foundation::SharedInstances::resetAll();
        server_.reset();
        LumenhallTest::TearDown();
    }

    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // A new screen on a navigation stack in a new key window, appeared.
    void show() {
        root_ = std::make_shared<RootRecorder>();
        screen_ = std::make_shared<QZLoginViewController2010>();
        screen_->setDelegate(root_);
        window_ = test::uitest::showInWindow(std::make_shared<ui::NavigationController>(screen_));
    }

    // Types into a row's field (tapping it first) and ends its editing.
    void enter(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(test::uitest::type(field, text));
        (void)field->resignFirstResponder();
        test::uitest::settle();
    }
    void fill(const std::string& user = "demo", const std::string& password = "secret") {
        enter(screen_->userNameTextField(), user);
        enter(screen_->passwdTextField(), password);
    }

    // Sends the login and runs the main loop until its answer was handled.
    void loginAndWait() {
        screen_->requestLogin();
        ASSERT_TRUE(runUntil([&] { return screen_->requestsAwaited() == 0; }));
        test::uitest::settle();
    }

    // Every text shown in the key window (labels, titles, fields).
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        auto window = ui::Window::keyWindow();
        for (const auto& label : test::uitest::findAll<ui::Label>(window)) texts.push_back(label->text());
        for (const auto& button : test::uitest::findAll<ui::Button>(window)) texts.push_back(button->currentTitle());
        return texts;
    }
    bool shows(const std::string& text) const {
        for (const auto& t : shownTexts())
            if (t == text) return true;
        return false;
    }
    // The text of a key followed by "(code)".
    static std::string withCode(const std::string& key, long long code) {
        return QZLocalizedString(key) + "(" + std::to_string(code) + ")";
    }

    std::unique_ptr<test::HttpsTestServer> server_;
    std::shared_ptr<RootRecorder> root_;
    std::shared_ptr<QZLoginViewController2010> screen_;
    std::shared_ptr<ui::Window> window_;
};

}  // namespace logintest
