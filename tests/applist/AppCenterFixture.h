#pragma once

// Shared set-up of the app-center tests: a signed-in user "u7" of company
// "ACME" whose language is English, the user's tables named and created, a
// 375 × 667 phone on Wi-Fi, and the loopback HTTPS company server answering
// the application list from a catalogue of `catalogueSize_` records, a page
// at a time (or as a test scripts it). The screen is pushed on a navigation
// controller in a window by open().

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/DataManager/QZDataManager.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "view/QZSmallViews.h"
#include "view/hud/ProgressHUD.h"

namespace applist_test {

namespace uit = test::uitest;
using foundation::Value;
using Record = QZAppCenterViewController2010::Record;
using Records = QZAppCenterViewController2010::Records;

inline constexpr const char* kListPath = "/tavrix/ryn/app/rest/list";

class AppCenterTest : public requests_test::RequestFixture {
protected:
    void SetUp() override {
        RequestFixture::SetUp();
        ui::Screen::main().usePhone();
        ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        auto& s = store();
        s.setClientUserId("u7");
        s.setLoginCompanyCode("ACME");
        s.setUserLanguageResource("en");
        QZModelAppCommonInfo::tableCreate();
        net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
        net::Reachability::shared().startMonitoring();
        shell::registerPlaceholderScreens();
        server_->on("POST", kListPath, [this](const test::RecordedRequest& r) {
            std::lock_guard lock(mutex_);
            return listReply_ ? listReply_(r) : catalogueReply(r);
        });
    }
    void TearDown() override {
        dispatch::mainloop::drain();
        window_.reset();
        navigation_.reset();
        screen_.reset();
        shown_.reset();
        ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        RequestFixture::TearDown();
    }

    static Value record(const std::string& pkg, const std::string& version = "1.0") {
        return Value(Value::Dictionary{{"pkgName", Value(pkg)},
                                       {"appName", Value("App " + pkg)},
                                       {"versionName", Value(version)},
                                       {"iconFid", Value("icon-" + pkg)}});
    }
    static Record app(const std::string& pkg, const std::string& version = "1.0") {
        std::string error;
        return QZModel::modelWithDictionary<QZModelAppCommonInfo>(record(pkg, version), &error);
    }
    static std::vector<std::string> names(const Records& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r ? r->pkgName.value_or("?") : "null");
        return out;
    }
    static test::ScriptedReply json(const Value& body) {
        test::ScriptedReply r;
        r.body = body.toJson().value_or("{}");
        return r;
    }

    // A successful last page of these records.
    static Value lastPage(Value::Array apps) {
        return Value::dict({{"code", 10}, {"hasMore", 0}, {"apps", Value(std::move(apps))}});
    }
    // The demo's wrapped mail (1.0.0, engine 2.1.2.512) and documents (1.1.0) records.
    static Value::Array mailAndDocs() {
        return {Value::dict({{"pkgName", "com.mail"},
                             {"appName", "Mail"},
                             {"versionName", "1.0.0"},
                             {"engineVersion", "2.1.2.512"},
                             {"appSort", "1"},
                             {"iconFid", "i1"}}),
                Value::dict({{"pkgName", "com.docs"},
                             {"appName", "Docs"},
                             {"versionName", "1.1.0"},
                             {"engineVersion", "2.1.2.512"},
                             {"appSort", "1"},
                             {"iconFid", "i2"}})};
    }
    // A page of the catalogue "p1" ... "p<n>" by the body's "pageNo" and "pageSize".
    test::ScriptedReply catalogueReply(const test::RecordedRequest& request) const {
        auto body = Value::fromJson(request.body);
        const std::int64_t no = body ? (*body)["pageNo"].intValue() : 1, size = body ? (*body)["pageSize"].intValue() : 50;
        Value::Array apps;
        const std::int64_t first = (no - 1) * size, end = std::min<std::int64_t>(catalogueSize_, first + size);
        for (std::int64_t i = first; i < end; ++i) apps.push_back(record("p" + std::to_string(i + 1)));
        return json(Value(Value::Dictionary{
            {"code", Value(10)}, {"apps", Value(std::move(apps))}, {"hasMore", Value(end < catalogueSize_ ? 1 : 0)}}));
    }
    // The next list replies come from `reply`.
    void scriptList(std::function<test::ScriptedReply(const test::RecordedRequest&)> reply) {
        std::lock_guard lock(mutex_);
        listReply_ = std::move(reply);
    }
    // The next list replies come from the catalogue again.
    void serveCatalogue() { scriptList(std::function<test::ScriptedReply(const test::RecordedRequest&)>()); }
    void scriptList(const Value& body) {
        scriptList([body](const test::RecordedRequest&) { return json(body); });
    }
    void failList() {
        scriptList([](const test::RecordedRequest&) {
            test::ScriptedReply r;
            r.status = 500;
            r.body = "{}";
            return r;
        });
    }

    // The pages asked for so far, in order.
    std::vector<std::int64_t> pagesAsked() const {
        std::vector<std::int64_t> pages;
        for (const auto& r : server_->requests(kListPath)) {
            auto body = Value::fromJson(r.body);
            pages.push_back(body ? (*body)["pageNo"].intValue() : -1);
        }
        return pages;
    }
    bool spinnerShows() const {
        const std::shared_ptr<ui::ViewController> shown = shown_ ? shown_ : screen_;
        for (const auto& child : shown->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(child);
                overlay && !overlay->isHidden() && overlay->alpha() > 0.05)  // a hiding overlay fades from 0.02
                return true;
        return false;
    }
    // Runs until the server has seen `count` list requests and the screen took
    // the last answer (its spinner went, or the HUD that says so shows).
    void waitForList(std::size_t count, const std::string& hud = {}) {
        ASSERT_TRUE(runUntil([&] {
            return server_->requests(kListPath).size() >= count && (hud.empty() ? !spinnerShows() : hudShows(hud));
        }))
            << "list requests seen: " << server_->requests(kListPath).size();
        uit::settle();
    }
    // The screen pushed on a navigation controller in a window, its first page taken.
    void open(bool waitForFirstPage = true) {
        auto root = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(root);
        window_ = uit::showInWindow(navigation_);
        screen_ = makeScreen();
        navigation_->pushViewController(screen_, false);
        uit::settle();
        if (waitForFirstPage) waitForList(1);
    }
    // The screen open() pushes.
    virtual std::shared_ptr<QZAppCenterViewController2010> makeScreen() {
        return std::make_shared<QZAppCenterViewController2010>();
    }
    // The error HUD showing the text, if any.
    bool hudShows(const std::string& text) const {
        auto window = ui::Window::keyWindow();
        if (!window) return false;
        for (const auto& child : window->subviews())
            if (std::dynamic_pointer_cast<ProgressHUD>(child) && uit::findByText(child, text)) return true;
        return false;
    }
    Records& listed() { return QZDataManager::shareInstance().appListArray(); }
    Records rowsOf(const std::string& table) {
        Records out;
        for (const auto& row : Rowbase::shareDatabase()->vt_lookupTable(table, QZModelAppCommonInfo::reflection()))
            out.push_back(std::dynamic_pointer_cast<QZModelAppCommonInfo>(row));
        return out;
    }
    void write(const std::string& table, const Records& rows) {
        auto db = Rowbase::shareDatabase();
        db->vt_deleteAllDataFromTable(table);
        if (!rows.empty()) db->vt_insertTable(table, rows);
    }
    std::string table(std::optional<std::string> name) { return name.value_or(""); }

    std::atomic<std::int64_t> catalogueSize_{3};  // read by the server thread
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<QZAppCenterViewController2010> screen_;
    // The screen whose busy overlay waitForList() watches, when not screen_.
    std::shared_ptr<ui::ViewController> shown_;

private:
    mutable std::mutex mutex_;
    std::function<test::ScriptedReply(const test::RecordedRequest&)> listReply_;  // guarded by mutex_
};

}  // namespace applist_test
