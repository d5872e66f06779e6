// Opening a managed application: the launch through the workspace, the
// trust alert and the alert of a scheme held by another application, and
// where the alert's button leads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/DeveloperTrust.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "tests/dbop/AppsFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/veskithandle/QZAppOpening.h"

namespace {

using apps::record;
using foundation::Value;

class AppOpeningTest : public apps::AppsTest {
protected:
    void SetUp() override {
        AppsTest::SetUp();
        window_ = test::uitest::showInWindow(std::make_shared<ui::ViewController>());
        setSystem("12.1");
        // A sandboxed application with its ".qzex" extension, holding the scheme "tavrix101".
        install("com.s1", "2.0#qze2.1.2.512", {"tavrix101"}, {"com.s1.qzex"});
        install("com.native", "3.0", {"native3"});
    }

    // Every alert view visible at the moment of the call; the tests expect at most one at a time.
    std::vector<std::shared_ptr<ui::AlertView>> alerts() const { return ui::AlertView::visibleAlertViews(); }
    // Keeps only the opened URLs that name ManagedConfigurationList, the page the trust alert's
    // button leads to; any other URL the application opened is ignored.
    std::vector<std::string> settingsOpened() const {
        std::vector<std::string> out;
        for (const auto& url : ui::Application::shared().openedURLs())
            if (url.find("ManagedConfigurationList") != std::string::npos) out.push_back(url);
        return out;
    }

    std::shared_ptr<ui::Window> window_;
};

// Both overloads succeed for installed applications without raising an alert, and the workspace
// lists the launches in call order.
TEST_F(AppOpeningTest, ALaunchShowsNoAlert) {
    EXPECT_TRUE(qzapps::openTheAppWithBundleId("com.native"));
    auto s1 = record("com.s1", "2.0");
    s1->urlScheme = "tavrix101";
    // The record's scheme is the one com.s1 itself holds, so it does not count as held by another
    // application.
    EXPECT_TRUE(qzapps::openTheAppWithBundleId("com.s1", *s1));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(sys::Workspace::defaultWorkspace().openedApplications(),
              (std::vector<std::string>{"com.native", "com.s1"}));
}

// An application installed with team TEAM7 and then marked untrusted, so the device refuses to
// launch it.
TEST_F(AppOpeningTest, ARefusedLaunchAsksToTrustTheDeveloperAndItsButtonOpensTheSettingsByVersion) {
    Value untrusted = Value::dict({{"CFBundleIdentifier", "com.team"}, {"TeamIdentifier", "TEAM7"}});
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(untrusted));
    sys::DeveloperTrust::shared().setTrusted("TEAM7", false);
    auto plain = record("com.team", "1.0");  // no URL scheme: never a conflict

    // Each system version with the settings URL the alert's button opens there: the "prefs:" form
    // at 9.0, nothing at 9.3, the "App-Prefs:" form from 10.0 on.
    const struct {
        const char* system;
        std::vector<std::string> opened;
    } cases[] = {
        {"9.0", {"prefs:root=General&path=ManagedConfigurationList"}},
        {"9.3", {}},
        {"10.0", {"App-Prefs:root=General&path=ManagedConfigurationList"}},
        {"12.1", {"App-Prefs:root=General&path=ManagedConfigurationList"}},
    };
    for (const auto& c : cases) {
        setSystem(c.system);
        // Each version runs twice, first through the overload without a record and then through
        // the one with the plain record.
        for (int withRecord = 0; withRecord < 2; ++withRecord) {
            // The count before this round, so only the URLs opened during the round are compared
            // at the end.
            const auto before = settingsOpened().size();
            // Refused by the device (untrusted) and not installed at all.
            for (const char* id : {"com.team", "com.absent"}) {
                // An untrusted application and one that is not installed fail the same way and
                // raise the same alert, tag 10001.
                EXPECT_FALSE(withRecord ? qzapps::openTheAppWithBundleId(id, *plain) : qzapps::openTheAppWithBundleId(id));
                ASSERT_EQ(alerts().size(), 1u) << c.system << " " << id;
                auto alert = alerts().front();
                EXPECT_EQ(alert->tag(), 10001);
                EXPECT_EQ(alert->title(), QZLocalizedString("alertView_remind_top_title"));
                EXPECT_EQ(alert->message(), QZLocalizedString("QZDatabaseOperation_should_add_trust"));
                // Fails if the localized text is just its key, so a missing translation is caught.
                EXPECT_NE(alert->message(), "QZDatabaseOperation_should_add_trust");
                ASSERT_EQ(alert->numberOfButtons(), 1);
                EXPECT_EQ(alert->buttonTitleAtIndex(0), QZLocalizedString("alertView_sure_button_title"));
                // After the click, settle lets the dismissal finish, so the next pass again sees
                // exactly one alert.
                alert->clickButtonAtIndex(0);
                test::uitest::settle();
            }
            // Two failed opens per round each add the case's URLs: at 10.0 that is two App-Prefs
            // URLs, at 9.3 none.
            std::vector<std::string> expected;
            for (int i = 0; i < 2; ++i) expected.insert(expected.end(), c.opened.begin(), c.opened.end());
            const auto all = settingsOpened();
            // Casts `before` to a signed count for iterator arithmetic, then compares only this
            // round's tail.
            EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), expected) << c.system;
        }
    }
    // No refused or absent application ever reached the workspace.
    EXPECT_TRUE(sys::Workspace::defaultWorkspace().openedApplications().empty());
}

// com.coming asks for tavrix101, which the installed com.s1 already holds. The open fails with
// alert tag 10010 and the "being installed" text, and its button neither opens a settings page nor
// leaves an alert behind.
TEST_F(AppOpeningTest, ASchemeHeldByAnotherApplicationSaysItIsBeingInstalled) {
    auto coming = record("com.coming", "1.0");
    coming->urlScheme = "tavrix101";
    EXPECT_FALSE(qzapps::openTheAppWithBundleId("com.coming", *coming));
    ASSERT_EQ(alerts().size(), 1u);
    auto alert = alerts().front();
    EXPECT_EQ(alert->tag(), 10010);
    EXPECT_EQ(alert->message(), QZLocalizedString("Application is being installed"));
    EXPECT_NE(alert->message(), "Application is being installed");
    alert->clickButtonAtIndex(0);
    test::uitest::settle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(settingsOpened().empty());
}

}  // namespace
