// Installing from the app center on the program against the demo server
// (tools/demo-server/journeys/appinstall.txt, as scripts/run runs it): a
// row's button hands the install link to the device, which installs the
// application, and the row looked at every second goes from Wait to Open
// without offering Install again; on the mobile network the question comes first, cancelled it
// sends nothing, confirmed it installs. The survey's detail installs the H5
// application (loading, then Open) and opens it in the H5 runner.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class AppInstallJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

TEST_F(AppInstallJourneyTest, ARowAndTheDetailInstallAndOnTheMobileNetworkTheQuestionComesFirst) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/appinstall.txt");
    ASSERT_EQ(status, 0) << output;

    // The mail row's button: the install link of its package goes to the device
    // (told by the tap itself or during the wait after it).
    const auto install =
        test::commandsBetween(output, "tap #cellButton.com.dorlo.mail", "tap #cellButton.com.dorlo.mail");
    EXPECT_NE(install.find("opened URL: itms-services://?action=download-manifest&url=https://"), std::string::npos)
        << install;
    EXPECT_NE(install.find("/packages/com.dorlo.mail.plist"), std::string::npos) << install;

    // Looked at every second from the press until it offers Open, the row
    // waits for the policy (perhaps busy while the device installs) and never
    // offers Install again; then it opens the application.
    const auto installPress = output.find("> tap #cellButton.com.dorlo.mail");
    const auto openPress = output.find("> tap #cellButton.com.dorlo.mail", installPress + 1);
    ASSERT_NE(openPress, std::string::npos) << output;
    test::expectInstallSeenThrough(output, "cellButton.com.dorlo.mail", installPress, openPress, "Wait");
    const auto opened = commandOutput(output, "tap #cellButton.com.dorlo.mail", openPress);
    EXPECT_NE(opened.find("opened application: com.dorlo.mail"), std::string::npos) << opened;

    // On the mobile network the calendar's button asks; cancelled, then confirmed.
    const auto mobile = output.find("> network mobile");
    ASSERT_NE(mobile, std::string::npos) << output;
    const auto asked = commandOutput(output, "tap #cellButton.com.dorlo.calendar", mobile);
    EXPECT_NE(asked.find("text=\"You are not on Wi-Fi. Download over the mobile network?\""), std::string::npos)
        << asked;
    EXPECT_EQ(asked.find("opened URL:"), std::string::npos) << asked;
    EXPECT_EQ(commandOutput(output, "tap Cancel", mobile).find("opened URL:"), std::string::npos) << output;
    const auto confirmed = output.find("> tap OK", output.find("> tap Cancel", mobile));
    ASSERT_NE(confirmed, std::string::npos) << output;
    EXPECT_NE(output.find("/packages/com.dorlo.calendar.plist", confirmed), std::string::npos) << output;

    // The device installed the mail application and installs (or installed) the calendar.
    const auto apps = commandOutput(output, "apps");
    EXPECT_NE(apps.find("installed: com.dorlo.mail 1.0.0#qze"), std::string::npos) << apps;
    EXPECT_TRUE(apps.find("installed: com.dorlo.calendar 1.3.0#qze") != std::string::npos ||
                apps.find("installing: com.dorlo.calendar") != std::string::npos)
        << apps;

    // The survey's detail: the press shows the pending button and refuses a
    // second press; the download done and the pending time over, the button
    // opens the H5 application in the runner.
    const auto detail = output.find("> tap 问卷");
    ASSERT_NE(detail, std::string::npos) << output;
    EXPECT_NE(commandOutput(output, "tap 问卷").find("title=\"Install\" id=operationButton"), std::string::npos)
        << output;
    const auto pressed = commandOutput(output, "tap #operationButton", detail);
    EXPECT_NE(pressed.find("title=\"Loading...\" id=operationButton"), std::string::npos) << pressed;
    const auto again = output.find("> tap #operationButton", output.find("> tap #operationButton", detail) + 1);
    ASSERT_NE(again, std::string::npos) << output;
    EXPECT_NE(output.find("the view #operationButton took the tap and nothing changed", again), std::string::npos)
        << output;
    const auto waited = test::lastScreen(test::commandsBetween(output, "tap #operationButton", "tap #operationButton", again));
    EXPECT_NE(waited.find("title=\"Open\" id=operationButton"), std::string::npos) << waited;
    const auto runner =
        commandOutput(output, "tap #operationButton", output.find("> wait until #operationButton Open", again));
    EXPECT_NE(runner.find("id=h5WebView url=\"file://"), std::string::npos) << runner;
    EXPECT_NE(runner.find("/Library/H5Applications/com.dorlo.h5.survey/index.html\""), std::string::npos) << runner;
    EXPECT_NE(apps.find("H5: com.dorlo.h5.survey 1.0.1"), std::string::npos) << apps;

    // The server heard of three installs (the cancelled question sent nothing)
    // and of the detail screen's own request.
    std::ifstream in(home / "demo-server.log");
    std::stringstream served;
    served << in.rdbuf();
    EXPECT_EQ(test::occurrences(served.str(), "served POST /tavrix/ryn/app/rest/v1/detail"), 4u) << served.str();
    EXPECT_EQ(test::occurrences(served.str(), "served POST /tavrix/ryn/base/rest/download/callback"), 3u)
        << served.str();
}

}  // namespace
