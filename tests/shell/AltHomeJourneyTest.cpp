// The alternative home screen as scripts/run shows it against the demo
// server: reached by class name after the sign-in, its banner, store row and
// empty state; two quick taps on the invitation open the app center once;
// the store row opens it too, where the mail application's button installs
// it, its row then offers to open it and opens it, and on the mobile network
// another install asks first; back home the mail tile shows and a tap opens
// it; the settings icon leads on.
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class AltHomeJourneyTest : public test::LumenhallTest {};

TEST_F(AltHomeJourneyTest, EmptyStateInvitationAppCenterInstallTheMailTileAndSettings) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/althome.txt");
    EXPECT_EQ(status, 0) << output;
    auto at = test::outputAfter(output, "> screen QZHomeVeyViewController", 0);
    at = test::outputAfter(output, "id=hearderImageView", at);
    at = test::outputAfter(output, "text=\"App Store\" id=noteLabel", at);
    at = test::outputAfter(output, "text=\"No application installed yet\"", at);
    at = test::outputAfter(output, "picture: ", at);

    const auto invited = test::outputAfter(output, "> tap #toInstallButton x2", at);
    const auto back = test::outputAfter(output, "> tap Back", invited);
    EXPECT_NE(output.find("id=appCenterTable", invited), std::string::npos);
    // One app center, not two: one step back, the home screen shows again.
    const auto store = test::outputAfter(output, "> tap #appstoreButton", back);
    const std::string returned = output.substr(output.rfind("---- screen", store), store - output.rfind("---- screen", store));
    EXPECT_NE(returned.find("id=QZHomeVeyViewController"), std::string::npos) << returned;
    EXPECT_EQ(returned.find("id=appCenterTable"), std::string::npos) << returned;

    // The list, its mail row installed by its link, then opened from the row.
    at = test::outputAfter(output, "text=\"邮件\"", store);
    at = test::outputAfter(output, "title=\"Install\" id=cellButton.com.dorlo.mail", at);
    at = test::outputAfter(output, "QZAPPCenterVeyViewController.png", at);
    at = test::outputAfter(output, "> tap #cellButton.com.dorlo.mail", at);
    at = test::outputAfter(output, "opened URL: itms-services://", at);
    at = test::outputAfter(output, "installed application: com.dorlo.mail", at);
    at = test::outputAfter(output, "title=\"Open\" id=cellButton.com.dorlo.mail", at);
    at = test::outputAfter(output, "> tap #cellButton.com.dorlo.mail", at);
    at = test::outputAfter(output, "opened application: com.dorlo.mail", at);
    // On the mobile network the next install asks first; cancelled, nothing goes out.
    at = test::outputAfter(output, "> tap #cellButton.com.dorlo.calendar", at);
    at = test::outputAfter(output, "You are not on Wi-Fi. Download over the mobile network?", at);
    const auto cancelled = test::outputAfter(output, "> tap Cancel", at);
    const auto home2 = test::outputAfter(output, "> tap Back", cancelled);
    EXPECT_EQ(output.substr(cancelled, home2 - cancelled).find("com.dorlo.calendar.plist"), std::string::npos);

    // Back home the mail tile shows, and a tap opens it.
    at = test::outputAfter(output, "YbButton {{27, 21}, {60, 80}}", home2);
    at = test::outputAfter(output, "text=\"邮件\"", at);
    const auto open = test::outputAfter(output, "> tap 邮件", at);
    EXPECT_NE(output.find("opened application: com.dorlo.mail", open), std::string::npos) << output.substr(open);
    at = test::outputAfter(output, "> tap #settingArea", open);
    at = test::outputAfter(output, "id=checkUpdateButton", at);
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
