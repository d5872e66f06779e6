// A new user's journey on the program against the demo server, as
// scripts/run runs it: the journey scripts under tools/demo-server/journeys.
#include <gtest/gtest.h>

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
    const auto signedIn = output.find("---- screen (application status 4) ----", wrong);
    ASSERT_NE(signedIn, std::string::npos) << output;
    EXPECT_NE(output.find("Set gesture password", signedIn), std::string::npos) << output;
    EXPECT_NE(output.find("application status 4\n"), std::string::npos) << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
