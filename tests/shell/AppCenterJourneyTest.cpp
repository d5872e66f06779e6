// The app center end to end on the program against the demo server
// (tools/demo-server/journeys/appcenter.txt, as scripts/run runs it): the
// dock's app-store icon opens the list of the demo company's applications,
// the tabs and swipes move between all, mine and updates, a pull down
// reloads, a pull up at the end says there is no more, a pull down without
// the network keeps the rows, and a row opens the application's detail.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class AppCenterJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

TEST_F(AppCenterJourneyTest, TabsSwipesPullsAndADetail) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/appcenter.txt");
    ASSERT_EQ(status, 0) << output;

    // The list: rows with version and size, the H5 tag further down, three tabs.
    // (Rows known from the home screen show at once, else with the list's reply.)
    const auto opened = test::lastScreen(test::commandsBetween(output, "tap 应用商店", "tap Mine"));
    EXPECT_NE(opened.find("title=\"App Store\""), std::string::npos) << opened;
    EXPECT_NE(opened.find("text=\"1.0.0    12.60M\""), std::string::npos) << opened;
    EXPECT_NE(opened.find("id=cellButton.com.dorlo.mail"), std::string::npos) << opened;
    EXPECT_NE(opened.find("tag=10000 selected"), std::string::npos) << opened;

    // Tabs by tap: mine and updates have nothing yet, all has the rows again.
    EXPECT_NE(commandOutput(output, "tap Mine").find("id=noDataPage"), std::string::npos) << output;
    EXPECT_NE(commandOutput(output, "tap Updates").find("tag=10002 selected"), std::string::npos) << output;
    EXPECT_NE(commandOutput(output, "tap All").find("id=cellButton.com.dorlo.mail"), std::string::npos) << output;

    // Swipes: none to the right of the first tab, two to the left, none past the last, back.
    const auto swipes = output.find("> swipe right");
    ASSERT_NE(swipes, std::string::npos) << output;
    EXPECT_NE(commandOutput(output, "swipe right", swipes).find("the swipe changed nothing"), std::string::npos) << output;
    const auto left1 = output.find("> swipe left", swipes);
    EXPECT_NE(commandOutput(output, "swipe left", left1).find("tag=10001 selected"), std::string::npos) << output;
    const auto left2 = output.find("> swipe left", left1 + 1);
    EXPECT_NE(commandOutput(output, "swipe left", left2).find("tag=10002 selected"), std::string::npos) << output;
    const auto left3 = output.find("> swipe left", left2 + 1);
    EXPECT_NE(commandOutput(output, "swipe left", left3).find("the swipe changed nothing"), std::string::npos) << output;

    // A pull up at the end: the list says there is no more.
    EXPECT_NE(commandOutput(output, "swipe up").find("text=\"No more applications\""), std::string::npos) << output;
    // Without the network a pull down keeps the rows (or, when the request fails, says so over them).
    const auto offline = commandOutput(output, "swipe down", output.find("> network off"));
    EXPECT_NE(offline.find("id=cellButton.com.dorlo.mail"), std::string::npos) << offline;

    // A row opens the application's detail, which offers to install it.
    const auto detail = commandOutput(output, "tap 邮件");
    EXPECT_NE(detail.find("title=\"邮件\""), std::string::npos) << detail;
    EXPECT_NE(detail.find("title=\"Install\" id=operationButton"), std::string::npos) << detail;

    // The server served the first page, the two pulls down (one offline, or failed) and no pull up.
    std::ifstream in(home / "demo-server.log");
    std::stringstream served;
    served << in.rdbuf();
    EXPECT_GE(test::occurrences(served.str(), "served POST /tavrix/ryn/app/rest/list"), 2u) << served.str();
}

}  // namespace
