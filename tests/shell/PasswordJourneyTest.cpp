// Changing the password as a new user does it on the program against the demo
// server (tools/demo-server/journeys/password.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class PasswordJourneyTest : public test::LumenhallTest {};

TEST_F(PasswordJourneyTest, WrongOldPasswordThenAChangeThatSignsIn) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/password.txt");
    ASSERT_EQ(status, 0) << output;
    auto at = test::outputAfter(output, "> screen QZModifyPasswordViewController", 0);
    at = test::outputAfter(output, "text=\"demo\" id=userNameField", at);
    // The wrong old password.
    at = test::outputAfter(output, "> tap #finishButton", at);
    at = test::outputAfter(output, "text=\"The old password is wrong\"", at);
    // The right one: changed, and back on the settings list.
    at = test::outputAfter(output, "> type demo1234", at);
    at = test::outputAfter(output, "> tap #finishButton", at);
    at = test::outputAfter(output, "text=\"Password changed\"", at);
    at = test::outputAfter(output, "> wait while #modifyPasswordTable", at);
    at = test::outputAfter(output, "title=\"Settings\"", at);
    // Logged out; the new password signs in.
    at = test::outputAfter(output, "> post logOut", at);
    at = test::outputAfter(output, "> type demo5678", at);
    at = test::outputAfter(output, "> status", at);
    test::outputAfter(output, "application status 4", at);
    EXPECT_EQ(output.find("demo5678\""), std::string::npos) << "a password shows in the output";
}

}  // namespace
