// The detail's operation button runs the install flow in the detail's
// variant: the button shows loading and takes no touches while the ticks are
// off; a failure turns them on again and the next tick restores the button;
// a reply opens the install link and 5 s later the ticks go on.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/applist/AppDetailFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace applist_test;

class AppDetailFlowTest : public AppDetailTest {};

TEST_F(AppDetailFlowTest, APressShowsLoadingAFailureGivesTheButtonBackAtTheNextTick) {
    open(mailRecord(), 1);
    ASSERT_EQ(buttonTitle(), "Install");
    answerDetail(Value::dict({{"code", 20}}));
    const auto asked = server_->requests(kDetailPath).size();
    detail_->clickButtonToOperationMethond(*detail_->operationButton());
    EXPECT_EQ(detail_->appState(), 0u);
    EXPECT_EQ(buttonTitle(), "Loading...");
    EXPECT_FALSE(detail_->operationButton()->isUserInteractionEnabled());
    EXPECT_TRUE(detail_->isOffTimer());
    EXPECT_EQ(detail_->markInstall(), 1) << "system 13 marks the install";
    detail_->refreshTimerMethond();
    EXPECT_EQ(buttonTitle(), "Loading...") << "ticks change nothing while the install starts";

    ASSERT_TRUE(runUntil([&] { return server_->requests(kDetailPath).size() > asked && !detail_->isOffTimer(); }, 20s));
    uit::settle();
    EXPECT_TRUE(hudShows("Could not get the application's policy(20)"));
    detail_->refreshTimerMethond();
    uit::settle();
    EXPECT_EQ(buttonTitle(), "Install");
    EXPECT_TRUE(detail_->operationButton()->isUserInteractionEnabled());
}

TEST_F(AppDetailFlowTest, AReplyOpensTheInstallLinkAndTheTicksGoOnFiveSecondsLater) {
    open(mailRecord(), 1);
    Value app = mailRecord();
    app.set("appFid", "itms-services://?action=download-manifest&url=https://f.example/m.plist?a=1");
    answerDetail(reply(app));
    const auto urls = ui::Application::shared().openedURLs().size();
    detail_->clickButtonToOperationMethond(*detail_->operationButton());
    ASSERT_TRUE(runUntil([&] { return ui::Application::shared().openedURLs().size() > urls; }, 20s));
    EXPECT_EQ(ui::Application::shared().openedURLs().back(),
              "itms-services://?action=download-manifest&url=https://f.example/m.plist%3Fa%3D1");
    // The policy request's body: "appID" the record's id as it is, "versionCode" its version name.
    const auto body = Value::fromJson(server_->requests(kDetailPath).back().body);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, Value::dict({{"pkgName", "com.a.mail"}, {"versionName", "1.0.0"}, {"versionCode", "1.0.0"}, {"appID", 1}}));
    EXPECT_TRUE(detail_->isOffTimer());
    advance(5s);
    uit::settle();
    EXPECT_FALSE(detail_->isOffTimer());
    EXPECT_TRUE(detail_->isInstallingH5App());
}

}  // namespace
