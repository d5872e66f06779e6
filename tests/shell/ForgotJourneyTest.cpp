// A forgotten password on the program against the demo server, as
// scripts/run runs it: tools/demo-server/journeys/forgot.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class ForgotJourneyTest : public test::LumenhallTest {};

TEST_F(ForgotJourneyTest, TheRetrievalPageOpensAndTheRecoveryScreensResetThePassword) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/forgot.txt");
    EXPECT_EQ(status, 0) << output;
    // The forgot-password button opens the page the demo server serves, and back leads to the login screen.
    const auto page = output.find("QZForgetPwdWebViewController");
    ASSERT_NE(page, std::string::npos) << output;
    std::ifstream served(home / "demo-server.log");
    const std::string log((std::istreambuf_iterator<char>(served)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("served GET /retrieve/"), std::string::npos) << log;
    const auto form = output.find("> screen QZForgetPwdViewController", page);
    ASSERT_NE(form, std::string::npos) << output;
    EXPECT_NE(output.rfind("QZLoginViewController2010", form), std::string::npos) << output;
    // The form, the code screen, the reset screen, and the login screen again.
    const auto code = output.find("QZGetVerifyCodeViewController", form);
    ASSERT_NE(code, std::string::npos) << output;
    const auto reset = output.find("QZResetPwdViewController", code);
    ASSERT_NE(reset, std::string::npos) << output;
    const auto signedOut = output.find("> status", reset);
    ASSERT_NE(signedOut, std::string::npos) << output;
    EXPECT_NE(output.rfind("-QZLoginViewController2010.png", signedOut), std::string::npos) << output;
    EXPECT_GT(output.rfind("-QZLoginViewController2010.png", signedOut), output.rfind("-QZResetPwdViewController.png", signedOut));
    // The new password signs the demo user in.
    const auto last = output.rfind("> status");
    ASSERT_NE(last, std::string::npos) << output;
    EXPECT_NE(output.find("application status 4 (signed in)\n", last), std::string::npos) << output;
}

}  // namespace
