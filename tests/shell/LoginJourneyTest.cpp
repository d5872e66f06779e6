// A new user's journey on the program against the demo server, as
// scripts/run runs it: the journey scripts under tools/demo-server/journeys.
#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "tests/support/LumenhallTest.h"
#include "tests/shell/RunDemo.h"

namespace {

class LoginJourneyTest : public test::LumenhallTest {};

TEST_F(LoginJourneyTest, AWrongPasswordShowsTheAttemptsLeftAndTheRightOneSignsIn) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/login.txt");
    EXPECT_EQ(status, 0) << output;
    const auto revealed = output.find("> tap #loginIcon x5");
    ASSERT_NE(revealed, std::string::npos) << output;
    EXPECT_NE(output.find("text=\"ryn_dorlo\"", revealed), std::string::npos) << output;
    const auto wrong = output.find("Incorrect password: 4 attempts left(31)");
    ASSERT_NE(wrong, std::string::npos) << output;
    // The second login lands on the next screen (the gesture set-up) at status 4.
    const auto signedIn = output.find("---- screen (application status 4 (signed in)) ----", wrong);
    ASSERT_NE(signedIn, std::string::npos) << output;
    EXPECT_NE(output.find("Set gesture password", signedIn), std::string::npos) << output;
    EXPECT_NE(output.find("application status 4 (signed in)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
    // The login reply's file server address outlives the device sign-in that follows it.
    const auto bytes = foundation::files::readFile(home / "Library/Preferences/com.tavrix.lumenhall.plist");
    ASSERT_TRUE(bytes);
    const auto preferences = foundation::Value::fromPlist(*bytes);
    ASSERT_TRUE(preferences);
    const auto* fileServer = (*preferences)["__QZFileServerAddr"].asString();
    ASSERT_NE(fileServer, nullptr) << output;
    EXPECT_NE(fileServer->find("/tavrix/ryn/file/download"), std::string::npos) << *fileServer;
}

TEST_F(LoginJourneyTest, ANewcomerResetsThePasswordBindsAMobileAndSignsInAgainWithTheNewPassword) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/firstlogin.txt");
    EXPECT_EQ(status, 0) << output;
    const auto reset = output.find("QZResetPwdViewController");
    ASSERT_NE(reset, std::string::npos) << output;
    const auto bind = output.find("QZBindPhoneViewController", reset);
    ASSERT_NE(bind, std::string::npos) << output;
    const auto code = output.find("QZGetVerifyCodeViewController", bind);
    ASSERT_NE(code, std::string::npos) << output;
    // The demo code ends the sequence on the gesture set-up, signed in.
    const auto done = output.find("> status", code);
    ASSERT_NE(done, std::string::npos) << output;
    EXPECT_EQ(output.find("application status 4 (signed in)\n", done), output.find("application status", done)) << output;
    EXPECT_NE(output.find("QZGraphUnlockViewController", code), std::string::npos) << output;
    // Signed out, the new password signs the newcomer in without the reset screen.
    const auto again = output.find("> post logOut", done);
    ASSERT_NE(again, std::string::npos) << output;
    EXPECT_EQ(output.find("QZResetPwdViewController", again), std::string::npos) << output;
    EXPECT_EQ(output.find("attempts left", again), std::string::npos) << output;
    const auto last = output.rfind("> status");
    ASSERT_NE(last, std::string::npos) << output;
    EXPECT_NE(output.find("application status 4 (signed in)\n", last), std::string::npos) << output;
    // ... on to the gesture set-up, which the script waited for (the status stays 4 while signed out).
    EXPECT_NE(output.find("QZGraphUnlockViewController", output.rfind("> tap #loginButton")), std::string::npos)
        << output;
    EXPECT_EQ(output.find("timed out:"), std::string::npos) << output;
}

}  // namespace
