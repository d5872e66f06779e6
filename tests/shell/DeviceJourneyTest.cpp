// The stand-in device as a user meets it (tools/demo-server/journeys/device.txt,
// as scripts/run runs it): an opened application leaves the portal until it
// comes back, the recommended guide frames its icon, an H5 recommendation is
// recorded and loses its mark, a synchronisation keeps the profile, a label
// inside a row taps the row, the device turns, no network means no request,
// and a sign-in that the server answers with an erase order erases the device.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class DeviceJourneyTest : public test::LumenhallTest {};

// The output of the n-th (from 0) run of a command: from its "> command" line to the next command.
std::string after(const std::string& output, const std::string& command, int nth = 0) {
    auto at = output.find("> " + command + "\n");
    for (; nth > 0 && at != std::string::npos; --nth) at = output.find("> " + command + "\n", at + 1);
    if (at == std::string::npos) return {};
    const auto end = output.find("\n> ", at + 1);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(DeviceJourneyTest, OpenReturnOfflineTurnAndTheEraseOrder) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/device.txt");
    ASSERT_EQ(status, 0) << output;

    // The recommended guide frames the catalogue's guide target, the first icon (人事, its image centred at y 97.5).
    const auto guides = after(output, "tap #dimmingBtn");
    EXPECT_NE(guides.find("QZTeachRcmdAppView"), std::string::npos) << guides;
    EXPECT_NE(guides.find("ImageView {{12.5, 57.5}, {80, 80}} image=TeachIntroduce_1"), std::string::npos) << guides;

    // Opening an application leaves the portal; touches wait for its return; then another opens.
    EXPECT_NE(after(output, "tap 网盘").find("opened application: com.dorlo.drive\nthe application is in the background"),
              std::string::npos)
        << output;
    EXPECT_NE(after(output, "tap 笔记").find("the application is in the background; \"foreground\" returns to it"),
              std::string::npos)
        << output;
    EXPECT_NE(after(output, "foreground").find("the application is in front again"), std::string::npos) << output;
    EXPECT_NE(after(output, "tap 笔记", 1).find("opened application: com.dorlo.notes"), std::string::npos) << output;

    // The H5 recommendation: recorded with its policy, downloaded, and a tick later no longer recommended.
    EXPECT_NE(output.find("name=\"考勤\" recommended"), std::string::npos) << output;
    const auto ticked =
        test::lastScreen(test::commandsBetween(output, "tap 考勤", "push {\"aps\":{\"alert\":{\"seqNo\":\"1\",\"msg\":{\"code\":\"13\"}}}}"));
    EXPECT_NE(ticked.find("name=\"考勤\" tag="), std::string::npos) << ticked;
    EXPECT_EQ(ticked.find("name=\"考勤\" recommended"), std::string::npos) << ticked;
    EXPECT_EQ(output.find("Could not get the application's policy"), std::string::npos) << output;

    // After the synchronisation the side panel keeps the name and the mobile number; "Show all" unfolds.
    const auto panel = after(output, "swipe right");
    EXPECT_NE(panel.find("text=\"Demo User\""), std::string::npos) << panel;
    EXPECT_NE(panel.find("text=\"13800138000\""), std::string::npos) << panel;
    EXPECT_NE(after(output, "tap Show all").find("text=\"Show less\""), std::string::npos) << output;

    // Turned: the window and the wallpaper follow, five icons a row; upright again.
    const auto turned = after(output, "rotate left");
    EXPECT_NE(turned.find("Window {{0, 0}, {667, 375}}"), std::string::npos) << turned;
    EXPECT_NE(turned.find("ImageView {{0, 0}, {667, 375}} image="), std::string::npos) << turned;
    EXPECT_NE(turned.find("picture: "), std::string::npos) << turned;
    EXPECT_NE(after(output, "rotate portrait").find("ImageView {{0, 0}, {375, 667}} image="), std::string::npos)
        << output;

    // Offline: the loss is told once, the sign-in tap says so once, and nothing reaches the server.
    const auto offline = test::lastScreen(test::commandsBetween(output, "network off", "post notigicationPushToLogin"));
    EXPECT_EQ(test::occurrences(offline, "text=\"The network is not available\""), 1u) << output;
    EXPECT_EQ(test::occurrences(after(output, "tap #loginButton", 1), "text=\"The network is not available(1001)\""), 1u) << output;
    std::ifstream log(home / "demo-server.log");
    std::stringstream served;
    served << log.rdbuf();
    EXPECT_EQ(test::occurrences(served.str(), "served POST /tavrix/ryn/base/rest/login\n"), 2u) << served.str();
    EXPECT_EQ(test::occurrences(served.str(), "served POST /tavrix/ryn/app/rest/v1/detail\n"), 1u) << served.str();
    EXPECT_EQ(test::occurrences(served.str(), "served POST /tavrix/ryn/device/rest/appDeviceCallBack\n"), 1u) << served.str();

    // The erase order: back on the login screen, signed out, with the erased-device notice.
    const auto erased = test::commandsBetween(output, "tap #loginButton", "quit", output.find("> type lost1234"));
    EXPECT_NE(erased.find("---- screen (application status 1 (login)) ----"), std::string::npos) << erased;
    EXPECT_NE(erased.find("The administrator erased the data of this device"), std::string::npos) << erased;
}

}  // namespace
