// A new user's way through the consent page, the licence page, the login QR
// code and the server information page, as scripts/run runs
// tools/demo-server/journeys/qr.txt against the demo server.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class QrJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

TEST_F(QrJourneyTest, ConsentLicenceScanAndServerInformation) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/qr.txt");
    EXPECT_EQ(status, 0) << output;
    // The licence page came from the demo server: once loaded, neither overlay nor no-network view.
    EXPECT_NE(commandOutput(output, "link https://emm.customer.example:9070/#/license").find("title=\"Licence Agreement\""),
              std::string::npos)
        << output;
    const auto loaded = test::lastScreen(
        test::commandsBetween(output, "link https://emm.customer.example:9070/#/license", "tap Back"));
    EXPECT_NE(loaded.find("id=webView"), std::string::npos) << output;
    EXPECT_EQ(loaded.find("id=loadFailedView"), std::string::npos) << output;
    EXPECT_EQ(loaded.find("ProgressOverlay"), std::string::npos) << output;
    // Agreeing leads to the login screen.
    EXPECT_NE(commandOutput(output, "tap 同意").find("---- screen (application status 1 (login)) ----"), std::string::npos) << output;
    // The scan screen read the demo server's code and went back to the login screen, without the QR alert.
    const auto from = output.find("> scan demo-login-qr.png\n");
    ASSERT_NE(from, std::string::npos) << output;
    const auto segment = output.substr(from, output.find("> screen ", from) - from);
    const auto scanned = segment.substr(segment.rfind("---- screen"));  // after the pop's transition
    EXPECT_NE(scanned.find("id=loginButton"), std::string::npos) << output;
    EXPECT_EQ(scanned.find("id=cameraView"), std::string::npos) << output;
    EXPECT_EQ(output.find("not a login code"), std::string::npos) << output;
    // The page shows 13 characters of the directory address from index 7: here the demo server's.
    const auto serverAt = output.find("server: https://");
    ASSERT_NE(serverAt, std::string::npos) << output;
    const std::string shown = output.substr(serverAt + 8 + 7, 13);
    EXPECT_NE(commandOutput(output, "screen QZServerInformationViewController").find("text=\"服务器信息: " + shown + "\""),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;

    // The demo server served the licence page.
    std::stringstream log;
    log << std::ifstream(home / "demo-server.log").rdbuf();
    EXPECT_NE(log.str().find("served GET /"), std::string::npos) << log.str();
}

}  // namespace
