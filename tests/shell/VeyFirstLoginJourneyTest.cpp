// A first sign-in on the alternative screens as scripts/run shows it against
// the demo server: "veynew" signs in, the reset screen refuses a short and a
// mismatched password and takes a good one, the bind screen sends a code for
// the new mobile, and the demo code ends at the gesture set-up.
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class VeyFirstLoginJourneyTest : public test::LumenhallTest {};

TEST_F(VeyFirstLoginJourneyTest, ResetThenBindThenTheGestureSetUp) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/veyfirstlogin.txt");
    EXPECT_EQ(status, 0) << output;
    const auto signIn = output.find("> tap #loginButton");
    ASSERT_NE(signIn, std::string::npos) << output;
    const auto reset = output.find("text=\"veynew\" id=userNameField disabled", signIn);
    ASSERT_NE(reset, std::string::npos) << output;
    const auto shortOne = output.find("details=\"The password does not have the required format\"", reset);
    const auto differ = output.find("details=\"The two passwords differ\"", reset);
    ASSERT_NE(shortOne, std::string::npos) << output;
    ASSERT_NE(differ, std::string::npos) << output;
    EXPECT_LT(shortOne, differ) << output;
    const auto bind = output.find("placeholder=\"Mobile number\" id=phoneNumberField", differ);
    ASSERT_NE(bind, std::string::npos) << output;
    EXPECT_NE(output.find("text=\"Code sent to +86 13911112222\"", bind), std::string::npos) << output;
    const auto code = output.find("> type 123456", bind);
    ASSERT_NE(code, std::string::npos) << output;
    EXPECT_NE(output.find("text=\"Set gesture password\"", code), std::string::npos) << output;
    const auto end = output.find("> status", code);
    ASSERT_NE(end, std::string::npos) << output;
    EXPECT_EQ(output.find("application status 4", end), output.find("application status", end)) << output;
    EXPECT_NE(output.find("picture: "), std::string::npos) << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
