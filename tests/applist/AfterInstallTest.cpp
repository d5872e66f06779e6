// What a row or a detail button shows right after an install: from the press
// until it offers Open it never offers Install again, on every install path
// (list row, detail, alternative list and detail) and system band. The
// install link is real: the loopback server serves its manifest and a package
// with the engine's plug-in, the device downloads it and installs it over
// time on the manual clock (quicker than the pending display, or slower), and
// the screen is looked at every second, the ticks every 5 s as the timer
// gives them. An install the device drops on the way (cancelled) gives
// Install back at the next look.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/applist/AppDetailFixture.h"
#include "tests/support/ZipFixtures.h"
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"
#include "veycontrollers/applist/controllers/QZAppDetailVeyViewController.h"

namespace {

using namespace std::chrono_literals;
using namespace applist_test;

constexpr const char* kCallbackPath = "/tavrix/ryn/base/rest/download/callback";
constexpr const char* kPkg = "com.a.mail";

enum class Path { List, Detail, AlternativeList, AlternativeDetail };

const char* nameOf(Path path) {
    switch (path) {
    case Path::List: return "list";
    case Path::Detail: return "detail";
    case Path::AlternativeList: return "alternative list";
    case Path::AlternativeDetail: return "alternative detail";
    }
    return "?";
}

class AfterInstallTest : public AppDetailTest {
protected:
    void SetUp() override {
        AppDetailTest::SetUp();
        server_->on("POST", kCallbackPath, json(Value::dict({{"code", 10}})));
        const std::string manifest = "/packages/com.a.mail.plist", package = "/packages/com.a.mail.ipa";
        link_ = "itms-services://?action=download-manifest&url=" + server_->baseUrl() + manifest;
        serve(manifest, manifestOf(server_->baseUrl() + package), "application/xml");
        serve(package, packageOf());
    }
    void TearDown() override {
        screen_.reset();
        shownScreen_.reset();
        sys::Workspace::defaultWorkspace().setInstallingDuration(2s);
        AppDetailTest::TearDown();
    }

    void serve(const std::string& path, std::string body, const std::string& type = "application/octet-stream") {
        test::ScriptedReply reply;
        reply.body = std::move(body);
        reply.contentType = type;
        server_->on("GET", path, reply);
    }
    static std::string manifestOf(const std::string& packageURL) {
        const Value asset = Value::dict({{"kind", "software-package"}, {"url", packageURL}});
        const Value metadata = Value::dict({{"bundle-identifier", kPkg}, {"bundle-version", "1.0.0"}, {"kind", "software"}});
        return Value::dict({{"items", Value::array({Value::dict({{"assets", Value::array({asset})}, {"metadata", metadata}})})}})
            .toXmlPlist()
            .value_or("");
    }
    // The wrapped mail application as its package carries it: version with engine, scheme, plug-in.
    static std::string packageOf() {
        const Value info = Value::dict(
            {{"CFBundleIdentifier", kPkg},
             {"CFBundleShortVersionString", "1.0.0#qze2.1.2.512"},
             {"CFBundleVersion", "1.0.0"},
             {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({"tavrix101"})}})})}});
        return test::makeZip(
            {{"Payload/mail.app/Info.plist", info.toXmlPlist().value_or("")},
             {"Payload/mail.app/PlugIns/com.a.mail.qzex.appex/Info.plist",
              Value::dict({{"CFBundleIdentifier", "com.a.mail.qzex"}}).toXmlPlist().value_or("")}});
    }
    Value mailWithLink() const {
        Value r = mailRecord();
        r.set("appFid", link_);
        return r;
    }

    // The screen of the path shown with the mail application not installed.
    void show(Path path) {
        answerDetail(reply(mailWithLink()));
        scriptList(lastPage({mailWithLink()}));
        switch (path) {
        case Path::List: AppCenterTest::open(); break;
        case Path::Detail: open(mailWithLink(), 1); break;
        case Path::AlternativeList: {
            auto root = std::make_shared<ui::ViewController>();
            navigation_ = std::make_shared<ui::NavigationController>(root);
            window_ = uit::showInWindow(navigation_);
            auto list = std::make_shared<QZAPPCenterVeyViewController>();
            shown_ = list;
            navigation_->pushViewController(list, false);
            uit::settle();
            waitForList(1);
            shownScreen_ = list;
            break;
        }
        case Path::AlternativeDetail: shownScreen_ = push<QZAppDetailVeyViewController>(mailWithLink(), 1); break;
        }
        // The timer made, the busy overlay gone.
        look(1s);
    }
    std::shared_ptr<ui::View> screenView() const {
        if (shownScreen_) return shownScreen_->view();
        if (detail_) return detail_->view();
        return screen_ ? screen_->view() : nullptr;
    }
    std::shared_ptr<ui::Button> button(Path path) const {
        const bool detail = path == Path::Detail || path == Path::AlternativeDetail;
        return std::dynamic_pointer_cast<ui::Button>(
            uit::findById(screenView(), detail ? "operationButton" : std::string("cellButton.") + kPkg));
    }
    std::string title(Path path) const {
        auto b = button(path);
        return b ? uit::textOf(*b) : "<no button>";
    }
    // Lets `by` pass on the clock, the ticks' background halves land, and the screen draw.
    void look(std::chrono::milliseconds by) {
        advance(by);
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        dispatch::mainloop::drain();
        uit::settle();
    }
    // A press of the button; the policy reply opens the link and the device takes the package.
    void install(Path path) {
        const auto urls = ui::Application::shared().openedURLs().size();
        ASSERT_TRUE(uit::tap(button(path)));
        uit::settle();
        ASSERT_TRUE(runUntil([&] { return ui::Application::shared().openedURLs().size() > urls; }, 20s));
        ASSERT_TRUE(runUntil(deviceHasIt, 20s)) << "the device did not take the package";
    }
    static bool deviceHasIt() {
        auto& workspace = sys::Workspace::defaultWorkspace();
        if (workspace.applicationIsInstalled(kPkg)) return true;
        for (const auto& app : workspace.placeholderApplications())
            if (app.bundleIdentifier == kPkg) return true;
        return false;
    }

    std::string link_;
    std::shared_ptr<ui::ViewController> shownScreen_;
};

TEST_F(AfterInstallTest, FromThePressToOpenNoInstallOnEveryPathAndBand) {
    const Path paths[] = {Path::List, Path::Detail, Path::AlternativeList, Path::AlternativeDetail};
    for (const char* band : {"10.3", "11.4", "13.1"}) {
        // The device installs quicker than the pending display lasts, and slower.
        for (auto installing : {2s, 8s}) {
            for (Path path : paths) {
                const std::string label = std::string(nameOf(path)) + " on " + band + ", installing " +
                                          std::to_string(installing.count()) + " s";
                SCOPED_TRACE(label);
                // A device of its own for each case.
                TearDown();
                SetUp();
                ui::Device::current().setSystemVersion(band);
                sys::Workspace::defaultWorkspace().setInstallingDuration(installing);
                show(path);
                ASSERT_EQ(title(path), "Install");

                ASSERT_NO_FATAL_FAILURE(install(path));

                std::vector<std::string> seen{title(path)};
                for (int second = 0; second < 40 && seen.back() != "Open"; ++second) {
                    look(1s);
                    seen.push_back(title(path));
                }
                std::string shown;
                for (const auto& t : seen) shown += t + " ";
                EXPECT_EQ(seen.back(), "Open") << shown;
                EXPECT_EQ(std::count(seen.begin(), seen.end(), "Install"), 0) << shown;
            }
        }
    }
}

TEST_F(AfterInstallTest, AnInstallTheDeviceDropsGivesInstallBackAtTheNextLook) {
    const Path paths[] = {Path::List, Path::Detail, Path::AlternativeList, Path::AlternativeDetail};
    for (const char* band : {"10.3", "11.4", "13.1"}) {
        for (Path path : paths) {
            const bool detail = path == Path::Detail || path == Path::AlternativeDetail;
            const std::string label = std::string(nameOf(path)) + " on " + band;
            SCOPED_TRACE(label);
            TearDown();
            SetUp();
            ui::Device::current().setSystemVersion(band);
            sys::Workspace::defaultWorkspace().setInstallingDuration(60s);
            show(path);
            ASSERT_NO_FATAL_FAILURE(install(path));

            // Past the pending display, the screen shows the install under way.
            const std::string installing = detail ? "Installing..." : "Busy";
            for (int second = 0; second < 20 && title(path) != installing; ++second) look(1s);
            ASSERT_EQ(title(path), installing);

            // The install is cancelled on the device: the next look offers Install again, and it stays.
            ASSERT_TRUE(sys::Workspace::defaultWorkspace().uninstallApplication(kPkg));
            for (int second = 0; second < 6; ++second) look(1s);
            EXPECT_EQ(title(path), "Install");
            look(10s);
            EXPECT_EQ(title(path), "Install");
        }
    }
}

}  // namespace
