#pragma once
// The login screen against the loopback server for what follows a login
// reply: the framework's shared container of a test group, the directory
// service on the same server, the device sign-in received, stand-ins for the
// reset and bind screens (registered under their class names for the test
// only), and a root screen that records what was stored when it was asked
// for the next screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "LoginFixture.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "tests/support/RunCommand.h"
#include "veskit/QZSandboxSDK.h"

namespace logintest {

inline constexpr const char* kFlowGroup = "group.com.tavrix.logintest";
inline constexpr const char* kSignInPath = "/tavrix/ryn/base/rest/client/sign";
inline constexpr const char* kLookupPath = "/api/queryByOrgCode";
inline constexpr const char* kSmsPath = "/tavrix/ryn/base/rest/sendSms";
inline constexpr const char* kReportPath = "/tavrix/ryn/device/rest/appDeviceCallBack";

// What was stored when a screen after the login was asked for.
struct StoredAtRoute {
    bool asked = false;
    std::string token;
    std::optional<std::string> department;
    bool deletedTable = false;
};

inline StoredAtRoute storedNow() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    StoredAtRoute at;
    at.asked = true;
    at.token = store.sessionToken();
    at.department = store.department();
    const auto userId = store.clientUserId();
    auto db = Rowbase::shareDatabase();
    at.deletedTable = db && userId && db->vt_isExistTable("allUserDeleteApps" + *userId);
    return at;
}

struct RouteRecorder : ui::Object, QZLoginDelegate {
    int toMain = 0, toGesture = 0;
    StoredAtRoute at;
    void pushToMainViewController() override {
        ++toMain;
        at = storedNow();
    }
    void pushToGestureUnlockViewController() override {
        ++toGesture;
        at = storedNow();
    }
};

// Stand-in of the reset password screen: the properties the login sets.
struct StandInResetScreen : ui::ViewController {
    StoredAtRoute at = storedNow();
    std::string userName_;
    bool isFromLogin_ = false, isNeedSetPhone_ = false;
    void setUserName(std::string v) { userName_ = std::move(v); }
    std::string userName() const { return userName_; }
    void setIsFromLogin(bool v) { isFromLogin_ = v; }
    bool isFromLogin() const { return isFromLogin_; }
    void setIsNeedSetPhone(bool v) { isNeedSetPhone_ = v; }
    bool isNeedSetPhone() const { return isNeedSetPhone_; }
};

// Stand-in of the bind phone screen.
struct StandInBindScreen : ui::ViewController {
    StoredAtRoute at = storedNow();
    bool isRegisted_ = true, onlyBack_ = true;
    long verifyType_ = 0;
    void setIsRegisted(bool v) { isRegisted_ = v; }
    bool isRegisted() const { return isRegisted_; }
    void setOnlyBack(bool v) { onlyBack_ = v; }
    bool onlyBack() const { return onlyBack_; }
    void setVerifyType(long v) { verifyType_ = v; }
    long verifyType() const { return verifyType_; }
};

class LoginFlowFixture : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        saved_ = std::make_unique<ui::ClassRegistry::Snapshot>(ui::ClassRegistry::shared().snapshot());
        auto& r = ui::ClassRegistry::shared();
        registerResetStandIn("QZResetPwdViewController");
        r.registerClass<StandInBindScreen>("QZBindPhoneViewController", "ViewController");
        r.property("QZBindPhoneViewController", "isRegisted", &StandInBindScreen::setIsRegisted,
                   &StandInBindScreen::isRegisted);
        r.property("QZBindPhoneViewController", "onlyBack", &StandInBindScreen::setOnlyBack,
                   &StandInBindScreen::onlyBack);
        r.property("QZBindPhoneViewController", "verifyType", &StandInBindScreen::setVerifyType,
                   &StandInBindScreen::verifyType);

        veskit::QZSandboxSDK::setAppGroupIdentifier(kFlowGroup);
        QZProjectInfo::sharedInstance().setServerURL(server_->baseUrl());
        // The device sign-in is received but not taken, so that what it would
        // store of its own reply does not cover what the login stored.
        test::ScriptedReply signIn;
        signIn.body = "{}";
        signIn.status = 503;
        server_->on("POST", kSignInPath, signIn);
    }
    // Where a sign-in case starts: user 1001 stored, the gesture lock as given,
    // no "not now" choice made, and an unlock mark that no step sets (9).
    void startCase(bool gestureOn) {
        store().setClientUserId(std::string("1001"));
        store().setGestureLockOpen(gestureOn);
        store().setIsTemporaryNotSetClicked(false);
        store().setUnlockMarkStatus(9);
    }
    void TearDown() override {
        LoginFixture::TearDown();
        ui::ClassRegistry::shared().restore(std::move(*saved_));
    }

    // The reset stand-in under `className`, with the properties a login sets.
    static void registerResetStandIn(const char* className) {
        auto& r = ui::ClassRegistry::shared();
        r.registerClass<StandInResetScreen>(className, "ViewController");
        r.property(className, "userName", &StandInResetScreen::setUserName, &StandInResetScreen::userName);
        r.property(className, "isFromLogin", &StandInResetScreen::setIsFromLogin, &StandInResetScreen::isFromLogin);
        r.property(className, "isNeedSetPhone", &StandInResetScreen::setIsNeedSetPhone,
                   &StandInResetScreen::isNeedSetPhone);
    }

    // A new screen whose root records the route.
    void showRecorded() {
        show();
        recorder_ = std::make_shared<RouteRecorder>();
        screen_->setDelegate(recorder_);
    }

    // The screen on top of the login screen's navigation stack.
    std::shared_ptr<ui::ViewController> topScreen() const {
        auto nav = screen_->navigationController();
        return nav ? nav->topViewController() : nullptr;
    }

    std::filesystem::path policyDir() const {
        return foundation::sandbox::appGroupContainer(kFlowGroup) / "group" / "dir" / "common" / "policy";
    }
    std::filesystem::path appDir(const std::string& bundleId) const {
        return foundation::sandbox::appGroupContainer(kFlowGroup) / "group" / "dir" / bundleId;
    }

    // The tables of "zid.sqlite" as the sqlite3 shell lists them.
    static std::string sqliteTables() {
        const auto db = QZDatabaseOperation::getDocumentDirectory() / "zid.sqlite";
        return test::runCommand("sqlite3 '" + db.string() + "' .tables").second;
    }
    // A managed application's engine folders in the shared container.
    void writeAppFiles(const std::string& bundleId) {
        ASSERT_TRUE(foundation::files::createDirectories(appDir(bundleId) / "policy"));
        ASSERT_TRUE(foundation::files::writeFileAtomic(appDir(bundleId) / "policy" / "policy.json", "{}"));
    }
    // The application's engine data is gone and it is under no-trace.
    bool wiped(const std::string& bundleId) const {
        return !std::filesystem::exists(appDir(bundleId) / "policy") &&
               veskit::QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier(bundleId);
    }

    // "logindict.plist", read by plistutil, holds the one key with the YES text.
    static ::testing::AssertionResult loginDictSaysLaunched() {
        const auto plist = QZDatabaseOperation::getDocumentDirectory() / "logindict.plist";
        auto [status, xml] = test::runCommand("plistutil -f xml -i '" + plist.string() + "' -o -");
        if (status == 0 && xml.find("<key>launchedforApps</key>") != std::string::npos &&
            xml.find("launchedforApps.plist文件或设置为YES") != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status " << status << ": " << xml;
    }

    static test::ScriptedReply reply(const std::string& body) {
        test::ScriptedReply r;
        r.body = body;
        return r;
    }

    std::shared_ptr<RouteRecorder> recorder_;
    std::unique_ptr<ui::ClassRegistry::Snapshot> saved_;
};

}  // namespace logintest
