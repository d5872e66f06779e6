#pragma once

// A signed-in user on a populated device, for the session-ending handler and
// the erase sequence: settings of a session, the user's application tables
// in the application database, and framework files of managed applications
// in the shared container; a loopback HTTPS server as the company server; an
// application window with a root screen as the key window.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/QZAppStatus.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/AuthorizationRecord.h"
#include "tests/support/RunCommand.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/jailBreak/CheckoutJailBreak.h"
#include "veskit/QZSandboxSDK.h"
#include "view/hud/ProgressHUD.h"

namespace session_test {

using veskit::QZSandboxSDK;

inline constexpr const char* kGroup = "group.com.tavrix.sessiontest";
inline constexpr const char* kToken = "session-token-1";

class SessionFixture : public requests_test::RequestFixture {
protected:
    void SetUp() override {
        RequestFixture::SetUp();
        QZSandboxSDK::setAppGroupIdentifier(kGroup);
        window_ = std::make_shared<test::uitest::RecordingWindow>();
        window_->setRootViewController(std::make_shared<ui::ViewController>());
        window_->makeKeyAndVisible();
        observer_ = std::make_shared<int>(0);
        for (const char* name : {"logOut", "tokenInvalid", "notigicationPushToLogin", "updatePolicyCompleted"})
            foundation::NotificationCenter::defaultCenter().addObserver(
                observer_, name, [this](const foundation::Notification& n) { posted_.push_back(n); });
    }
    void TearDown() override {
        window_.reset();
        RequestFixture::TearDown();
    }

    // Texts of the error HUDs shown on the key window since the last clearHuds, in order (on
    // the screen a later message takes the place of an earlier one).
    std::vector<std::string> hudTexts() const {
        std::vector<std::string> texts;
        for (const auto& view : window_->added())
            if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(view))
                for (const auto& label : test::uitest::findAll<ui::Label>(hud))
                    if (auto t = test::uitest::textOf(*label); !t.empty()) texts.push_back(t);
        return texts;
    }
    // Takes every error HUD off the key window and forgets those shown.
    void clearHuds() {
        for (const auto& hud : test::uitest::findAll<ProgressHUD>(window_)) hud->removeFromSuperview();
        window_->forgetAdded();
    }

    // A scripted JSON reply.
    static test::ScriptedReply reply(std::string body, int status = 200) {
        test::ScriptedReply r;
        r.body = std::move(body);
        r.status = status;
        return r;
    }

    // The jailbreak probes look below this test's root, not at the machine.
    void probeJailBreakBelowRoot() {
        auto config = CheckoutJailBreak::configuration();
        config.root = root() / "device";
        config.workingDirectory = root() / "cwd";
        CheckoutJailBreak::setConfiguration(config);
    }

    // A signed-in user "u7" with status `status`.
    void signIn(QZAppStatus status = QZAppStatus::Home) {
        auto& s = store();
        s.setClientUserId("u7");
        s.setClientUserName("alice");
        s.setClientPassword("secret-pw");
        s.setLoginCompanyCode("ACME");
        s.setSessionToken(kToken);
        s.setPushToken("aa11");
        s.setVoipToken("bb22");
        QZAppStatusStore::set(status);
        QZLocalPersistenceUtil::setObject(foundation::Value(server_->baseUrl()), QZSettingsKey::IPTextField);
    }

    // The user's tables ("user", "appList", "appListClicked", "allUserDeleteApps"
    // followed by the user id) with the given packages in the installed table
    // and in the list, and one unrelated table.
    void fillTables(const std::vector<std::string>& packages) {
        QZModelAppCommonInfo::tableCreate();
        auto db = Rowbase::shareDatabase();
        ASSERT_TRUE(db);
        for (const auto& pkg : packages) {
            QZModelAppCommonInfo row;
            row.pkgName = pkg;
            row.appName = "name of " + pkg;
            ASSERT_TRUE(db->vt_insertTable("useru7", row));
            ASSERT_TRUE(db->vt_insertTable("appListu7", row));
            ASSERT_TRUE(db->vt_insertTable("appListClickedu7", row));
        }
        if (!db->vt_isExistTable("keepMe")) {
            ASSERT_TRUE(db->vt_createTable("keepMe", Rowbase::Dictionary{{"note", foundation::Value("TEXT")}}));
        }
    }

    // An installed application `app` carrying the plug-in `plugin` (an engine
    // extension when its identifier ends in ".qzex").
    void installWithPlugin(const std::string& app, const std::string& plugin) {
        const auto dir = foundation::sandbox::applications() / app;
        auto info = [](const std::string& id) {
            return *foundation::Value::dict({{"CFBundleIdentifier", foundation::Value(id)},
                                             {"CFBundleShortVersionString", foundation::Value("1.0")}})
                        .toXmlPlist();
        };
        ASSERT_TRUE(foundation::files::createDirectories(dir / "PlugIns" / (plugin + ".appex")));
        ASSERT_TRUE(foundation::files::writeFileAtomic(dir / "Info.plist", info(app)));
        ASSERT_TRUE(foundation::files::writeFileAtomic(dir / "PlugIns" / (plugin + ".appex") / "Info.plist", info(plugin)));
    }

    std::filesystem::path appDir(const std::string& bundleId) const {
        return foundation::sandbox::appGroupContainer(kGroup) / "group" / "dir" / bundleId;
    }

    // A managed application's files: its policy and configuration folders and
    // a plain file beside them.
    void writeAppFiles(const std::string& bundleId) {
        ASSERT_TRUE(foundation::files::createDirectories(appDir(bundleId) / "policy"));
        ASSERT_TRUE(foundation::files::createDirectories(appDir(bundleId) / "config"));
        ASSERT_TRUE(foundation::files::writeFileAtomic(appDir(bundleId) / "policy" / "policy.json", "{}"));
        ASSERT_TRUE(foundation::files::writeFileAtomic(appDir(bundleId) / "config" / "config.json", "{}"));
        ASSERT_TRUE(foundation::files::writeFileAtomic(appDir(bundleId) / "note.txt", "kept"));
    }

    bool hasSubfolders(const std::string& bundleId) const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(appDir(bundleId), ec))
            if (entry.is_directory()) return true;
        return false;
    }

    // Takes down the alerts on screen without answering them.
    void clearAlerts() {
        for (auto& view : ui::AlertView::visibleAlertViews()) {
            view->setDelegate({});
            view->dismissWithClickedButtonIndex(-1, false);
        }
        if (window_->rootViewController()->presentedViewController())
            window_->rootViewController()->dismissViewControllerAnimated(false);
        advance(std::chrono::seconds(1));
    }

    // The answer of sqlite3 to `query` on the application database, '|' between columns.
    static std::string sql(const std::string& query) {
        auto [status, out] = test::runCommand("sqlite3 -separator '|' '" +
                                              (foundation::sandbox::documents() / "zid.sqlite").string() + "' \"" +
                                              query + "\"");
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    int postedCount(const std::string& name) const {
        int n = 0;
        for (const auto& p : posted_) n += p.name == name;
        return n;
    }

    std::shared_ptr<test::uitest::RecordingWindow> window_;
    std::shared_ptr<int> observer_;
    std::vector<foundation::Notification> posted_;
};

}  // namespace session_test
