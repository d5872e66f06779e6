// The install-request journey on the program against the demo server, as
// scripts/run runs it (journeys/install.txt): the mail application on the
// device, the sign-in, the synchronisation of code 13, then the mail
// application's install request, ignored while the mail application declares
// no answer scheme and answered once it does, and the device's applications
// at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class InstallJourneyTest : public test::LumenhallTest {};

TEST_F(InstallJourneyTest, SignInSyncAndTheMailApplicationsInstallRequest) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/install.txt");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("installed application: com.dorlo.mail\n"), std::string::npos) << output;
    // Signed in, the home screen with its dock.
    EXPECT_NE(output.find("QZHomeViewController"), std::string::npos) << output;
    const auto request = output.find("> open tavrixportal://interfaceNum=2&");
    ASSERT_NE(request, std::string::npos) << output;
    // The mail application declares no URL scheme of its own, so an answer in
    // "tavrix101" is not its to ask for: the request is ignored and nothing is
    // asked of the server until it declares the scheme (below).
    const auto declared = output.find(" from com.dorlo.mail scheme tavrix101\n", request);
    ASSERT_NE(declared, std::string::npos) << output;
    EXPECT_EQ(output.substr(request, declared - request).find("opened URL: tavrix101://"), std::string::npos) << output;
    // Answered in its scheme, which brings the mail application to the front.
    const auto answer = output.find("opened URL: tavrix101://", declared);
    ASSERT_NE(answer, std::string::npos) << output;
    EXPECT_NE(output.find("the application is in the background\n", answer), std::string::npos) << output;
    const auto apps = output.find("> apps", request);
    ASSERT_NE(apps, std::string::npos) << output;
    EXPECT_NE(output.find("installed: com.dorlo.mail 1.0.0#qze2.1.2.512\n", apps), std::string::npos) << output;

    std::ifstream in(home / "demo-server.log");
    std::stringstream served;
    served << in.rdbuf();
    const std::string log = served.str();
    EXPECT_NE(log.find("served POST /tavrix/ryn/base/rest/login"), std::string::npos) << log;
    EXPECT_NE(log.find("served POST /tavrix/ryn/app/rest/v1/changes"), std::string::npos) << log;
    const auto detail = log.find("served POST /tavrix/ryn/app/rest/v1/detail\n");
    EXPECT_NE(detail, std::string::npos) << log;
    EXPECT_EQ(log.find("served POST /tavrix/ryn/app/rest/v1/detail\n", detail + 1), std::string::npos) << log;
    EXPECT_NE(log.find("served POST /tavrix/ryn/base/rest/download/callback\n"), std::string::npos) << log;
}

}  // namespace
