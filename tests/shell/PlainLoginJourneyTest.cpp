// The plain login screen as scripts/run shows it against the demo server:
// reached by class name, its SMS mode asks for a code (the countdown shows),
// and the demo user's password signs in to the next screen.
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class PlainLoginJourneyTest : public test::LumenhallTest {};

TEST_F(PlainLoginJourneyTest, TheSmsSwitchCountsDownAndThePasswordSignsInToTheNextScreen) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/plainlogin.txt");
    EXPECT_EQ(status, 0) << output;
    const auto pushed = output.find("> screen QZLoginViewController");
    ASSERT_NE(pushed, std::string::npos) << output;
    EXPECT_NE(output.find("id=firstLogIn", pushed), std::string::npos) << output;
    const auto code = output.find("> tap #getVerCodeBtn", pushed);
    ASSERT_NE(code, std::string::npos) << output;
    // The button counts down ("59S", "58S", ...) once the code was sent.
    EXPECT_NE(output.find("S\" id=getVerCodeBtn", code), std::string::npos) << output;
    const auto login = output.find("> tap #loginButton", code);
    ASSERT_NE(login, std::string::npos) << output;
    const auto signedIn = output.find("---- screen (application status 4 (signed in)) ----", login);
    ASSERT_NE(signedIn, std::string::npos) << output;
    EXPECT_NE(output.find("Set gesture password", signedIn), std::string::npos) << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
