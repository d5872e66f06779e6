/*
 * Builds the shared base of the alternative home's tests on the request fixture: SetUp puts the
 * phone screen and system 12.0 in place, stores user u7 with company ACME and token token-1,
 * creates the application table, registers the screens by name and scripts a code-10 answer to the
 * device report. Tests fill the clicked and installed tables with write and then call show, which
 * puts the home screen at the root of a navigation controller in a key window. Helpers read the
 * result back: tile frames and progress pies from selectedbtnArray, the top screen's registered
 * name and values, and table rows through the sqlite3 command line on zid.sqlite.
 */
#pragma once

// The fixture of the alternative home screen's tests: a signed-in user on a
// phone-sized screen (system 12 unless a test says otherwise), the layout
// registered, the device report answered; the screen shown in a navigation
// controller, the tables written and read back with sqlite3.

#include <any>
#include <chrono>
#include <filesystem>
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/home/YbButton.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/ImageDownloader.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "veycontrollers/setting/settingMainVC/QZMainSettingVeyViewController.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/network/QZImageDownloadSigning.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"
#include "view/hud/ProgressHUD.h"

#include <gtest/gtest.h>

namespace homevey_test {

using namespace std::chrono_literals;
namespace uit = test::uitest;
using foundation::Value;
using Records = QZHomeVeyViewController::Records;

constexpr const char* kReport = "/tavrix/ryn/base/rest/report";

// appName is "App " plus the package, which the edit tests strip with substr(4) to read the
// package back; versionName and versionCode share one string.
inline std::shared_ptr<QZModelAppCommonInfo> app(const std::string& pkg, const std::string& version = "1.0") {
    auto r = std::make_shared<QZModelAppCommonInfo>();
    r->pkgName = pkg;
    r->appName = "App " + pkg;
    r->versionName = version;
    r->versionCode = version;
    r->appSort = "1";
    return r;
}

// A null record or one without a package name shows as "?", so a bad entry appears in the compared
// vector instead of breaking the helper.
inline std::vector<std::string> names(const Records& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r && r->pkgName ? *r->pkgName : "?");
    return out;
}

class HomeVeyTest : public requests_test::RequestFixture {
protected:
    void SetUp() override {
        RequestFixture::SetUp();
        ui::Screen::main().usePhone();
        // 12.0 is the default band; tests of older behaviour set 10.3 or 11.4 before show.
        ui::Device::current().setSystemVersion("12.0");
        auto& s = store();
        // The token check's body and the icon request's signature are compared with these values.
        s.setClientUserId("u7");
        s.setLoginCompanyCode("ACME");
        s.setSessionToken("token-1");
        s.setUserLanguageResource("en");
        QZModelAppCommonInfo::tableCreate();
        QZHomeVeyViewController::registerClass();
        QZMainSettingVeyViewController::registerClass();
        shell::registerPlaceholderScreens();
        // Any report the home sends gets a code-10 answer, so tests can count reports without
        // scripting them.
        server_->on("POST", kReport, reply(R"({"code":"10"})"));
    }
    void TearDown() override {
        window_.reset();
        home_.reset();
        RequestFixture::TearDown();
    }

    static test::ScriptedReply reply(std::string body) {
        test::ScriptedReply r;
        r.body = std::move(body);
        return r;
    }
    // Creates the table from the record reflection when it is missing, then empties it, so each
    // call leaves just the given list in its order; an empty list gives a table ready for sqlite3
    // inserts.
    static void write(const std::string& table, const Records& list) {
        auto db = Rowbase::shareDatabase();
        if (!db->vt_isExistTable(table)) db->vt_createTable(table, QZModelAppCommonInfo::reflection());
        db->vt_deleteAllDataFromTable(table);
        db->vt_insertTable(table, list);
    }
    // Both dereference the stored name, so the store must hold the table names before they are
    // called.
    std::string clicked() { return *store().userClickedAppListName(); }
    std::string installedTable() { return *store().clientUserFileName(); }
    static std::filesystem::path database() { return foundation::sandbox::documents() / "zid.sqlite"; }
    // The package names of a table as sqlite3 reads them, in row order.
    static std::string sqlite(const std::string& sql) {
        // The SQL goes inside double quotes, so it must hold none itself; single quotes, as in the
        // INSERT values, pass through. sqlite3 prints one row per line, as in "a\nc\nb\n".
        auto [status, out] = test::runCommand("sqlite3 '" + database().string() + "' \"" + sql + "\"");
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    // The screen with its layout on the phone, shown in a navigation controller.
    void show() {
        home_ = std::make_shared<QZHomeVeyViewController>(QZHomeVeyViewController::kLayoutName);
        window_ = std::make_shared<ui::Window>();
        navigation_ = std::make_shared<ui::NavigationController>(home_);
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        // Drains the main loop so work queued while the screen loaded has run before the test
        // reads it.
        dispatch::mainloop::drain();
    }
    std::vector<ui::Rect> tileFrames() {
        std::vector<ui::Rect> frames;
        for (const auto& t : home_->selectedbtnArray()) frames.push_back(t->frame());
        return frames;
    }
    std::vector<bool> pies() {
        std::vector<bool> out;
        for (const auto& t : home_->selectedbtnArray()) out.push_back(t->progressView() != nullptr);
        return out;
    }
    std::string topClass() {
        auto top = navigation_->topViewController();
        if (!top) return "";
        // typeid on the dereferenced controller gives its dynamic type, so a pushed detail screen
        // reports its own registered name.
        const ui::ViewController& screen = *top;
        return ui::ClassRegistry::shared().nameOf(typeid(screen));
    }
    // Dereferences the top controller without a check, so a screen must be on top when it is
    // called.
    std::any topValue(const std::string& key) {
        return ui::ClassRegistry::shared().valueForKey(*navigation_->topViewController(), key);
    }
    void installWithPlugin(const std::string& id, const std::string& version) {
        // Installs the application together with one plug-in whose identifier is the application's
        // plus ".qzex".
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
            Value::dict({{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}}),
            {Value::dict({{"CFBundleIdentifier", id + ".qzex"}})}));
    }

    std::shared_ptr<QZHomeVeyViewController> home_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigation_;
};

}  // namespace homevey_test
