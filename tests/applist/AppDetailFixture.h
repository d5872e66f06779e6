#pragma once

// Shared set-up of the application-detail tests: the app-center set-up (a
// signed-in user "u7" in English on a phone, the loopback company server),
// the framework's app group, system 13, and the detail request answered as
// a test scripts it. open() pushes the detail of a record on a navigation
// controller in a window and waits for its reply.

#include <filesystem>
#include <string>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "controllers/applist/controllers/QZAppDetailInfoCell.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/NavigationItem.h"
#include "platform/foundation/Files.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/system/Workspace.h"
#include "tests/applist/AppCenterFixture.h"
#include "tests/support/ZipFixtures.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"

namespace applist_test {

inline constexpr const char* kDetailPath = "/tavrix/ryn/app/rest/v1/detail";
inline constexpr const char* kReportPath = "/tavrix/ryn/base/rest/report";
inline constexpr const char* kDetailGroup = "group.com.lumenhall.detail";

class AppDetailTest : public AppCenterTest {
protected:
    void SetUp() override {
        AppCenterTest::SetUp();
        veskit::QZSandboxSDK::setAppGroupIdentifier(kDetailGroup);
        ui::Device::current().setSystemVersion("13.0");
        server_->on("POST", kReportPath, json(Value::dict({{"code", "10"}})));
        answerDetail(Value::dict({{"code", 11}}));
    }
    void TearDown() override {
        detail_.reset();
        AppCenterTest::TearDown();
    }

    // The wrapped mail application of the demo company.
    static Value mailRecord() {
        return Value::dict({{"pkgName", "com.a.mail"},
                            {"appName", "Mail"},
                            {"appId", 1},
                            {"iconFid", "icon-1"},
                            {"versionName", "1.0.0"},
                            {"versionCode", "1.0.0"},
                            {"engineVersion", "2.1.2.512"},
                            {"urlScheme", "tavrix101"},
                            {"appSort", "1"},
                            {"platform", "1"},
                            {"appSize", 13212057},
                            {"appDesc", "Mail for the company."},
                            {"abstract", "New: attachments."},
                            {"appPolicyConfig", policyOf("com.a.mail")}});
    }
    static std::string policyOf(const std::string& pkg) {
        return R"({"content":{"app":{"pkg":")" + pkg + R"("},"copy":"0","screenshot":"0","watermark":"1"}})";
    }
    static Record model(const Value& dictionary) {
        std::string error;
        return QZModel::modelWithDictionary<QZModelAppCommonInfo>(dictionary, &error);
    }
    static Value userInfo() {
        return Value::dict({{"userType", 4}, {"userName", "Demo"}, {"tenancyName", "ACME"}, {"userPhone", "1380"},
                            {"userEmpNo", "E7"}});
    }
    // Code 10 with the record and the user's profile.
    static Value reply(const Value& app, const Value& info = userInfo()) {
        return Value::dict({{"code", 10}, {"app", app}, {"userInfo", info}});
    }
    void answerDetail(const Value& body) { server_->on("POST", kDetailPath, json(body)); }

    // The detail of the record pushed and its reply taken.
    void open(const Value& record, std::optional<std::uint64_t> state = std::nullopt) {
        detail_ = push<QZAppDetailController2010>(record, state);
    }
    // A detail screen of the class pushed with the record (and the state), its reply taken.
    template <class Screen>
    std::shared_ptr<Screen> push(const Value& record, std::optional<std::uint64_t> state) {
        auto root = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(root);
        window_ = uit::showInWindow(navigation_);
        auto screen = std::make_shared<Screen>();
        screen->setAppInfoModel(model(record));
        if (state) screen->setAppState(*state);
        const auto asked = server_->requests(kDetailPath).size();
        navigation_->pushViewController(screen, false);
        uit::settle();
        EXPECT_TRUE(runUntil([&] { return server_->requests(kDetailPath).size() > asked && !overlayOn(*screen); }));
        uit::settle();
        return screen;
    }
    bool overlayShows() const { return overlayOn(*detail_); }
    static bool overlayOn(ui::ViewController& screen) {
        for (const auto& child : screen.view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(child);
                overlay && !overlay->isHidden() && overlay->alpha() > 0.05)
                return true;
        return false;
    }
    // The information row of a section as the table shows it.
    std::shared_ptr<QZAppDetailInfoCell> infoRow(long section) {
        auto table = detail_->tableView();
        table->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::Top, false);
        uit::settle();
        return std::dynamic_pointer_cast<QZAppDetailInfoCell>(table->cellForRowAtIndexPath({section, 0}));
    }
    // Texts of the labels inside the row's content label, in order.
    static std::vector<std::string> contentTexts(QZAppDetailInfoCell& row) {
        std::vector<std::string> out;
        for (const auto& label : uit::findAll<ui::Label>(row.contentLabel()))
            if (label != row.contentLabel()) out.push_back(uit::textOf(*label));
        return out;
    }
    // The non-empty texts of the labels inside the row's content label, in order.
    static std::vector<std::string> shownTexts(QZAppDetailInfoCell& row) {
        std::vector<std::string> out;
        for (auto& text : contentTexts(row))
            if (!text.empty()) out.push_back(std::move(text));
        return out;
    }
    std::string buttonTitle() const { return uit::textOf(*detail_->operationButton()); }

    // An application on the device; a version with "#qze" carries the engine's plug-in.
    static void installApp(const std::string& id, const std::string& version) {
        std::vector<Value> plugIns;
        if (version.find("#qze") != std::string::npos) plugIns.push_back(Value::dict({{"CFBundleIdentifier", id + ".qzex"}}));
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
            Value::dict({{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}, {"CFBundleVersion", version}}),
            plugIns));
        (void)QZDatabaseOperation::sharedInstance().refreshPlugins();
    }
    // An H5 application installed by the H5 host from a package of its own.
    void installH5(const std::string& id, const std::string& versionName) {
        const auto zip = test::makeZip({{"manifest.json", R"({"id":")" + id + R"(","versionCode":"1","versionName":")" +
                                                               versionName + R"(","index":"index.html"})"},
                                        {"index.html", "<html></html>"}});
        const auto path = foundation::sandbox::caches() / (id + ".zip");
        ASSERT_TRUE(foundation::files::writeFileAtomic(path, zip));
        ASSERT_FALSE(sys::H5ApplicationManager::defaultManager().unzipFileAtPath(path.string(), "cn").isNil());
    }
    // The policy the framework keeps for the application, through its own reader.
    static std::string storedPolicy(const std::string& pkg) {
        auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
        if (!read) return "<no reader>";
        const auto file = foundation::sandbox::appGroupContainer(kDetailGroup) / "group" / "dir" / pkg / "policy" /
                          "policy.json";
        const Value stored = read(Value(file.string()));
        return stored.isNothing() ? "<none>" : stored.isDictionary() ? *stored.toJson() : stored.stringValue();
    }

    std::shared_ptr<QZAppDetailController2010> detail_;
};

}  // namespace applist_test
