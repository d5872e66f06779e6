// A forgotten password in the alternative screen set as scripts/run shows it
// against the demo server: the form from the login screen, the code screen
// counting down, a wrong code and the demo code, the static forms, the new
// password, the log-out and the sign-in with the new password.
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class VeyForgotJourneyTest : public test::LumenhallTest {};

TEST_F(VeyForgotJourneyTest, TheKuvoMobileResetsItsPasswordAndSignsInWithIt) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/veyforgot.txt");
    EXPECT_EQ(status, 0) << output;
    const auto next = output.find("> tap #nextBtn");
    ASSERT_NE(next, std::string::npos) << output;
    const auto counting = output.find("> dump", next);
    ASSERT_NE(counting, std::string::npos) << output;
    EXPECT_NE(output.find("S", counting), std::string::npos) << output;
    EXPECT_NE(output.find("id=sendLabel", counting), std::string::npos) << output;
    const auto wrong = output.find("> type 111111", counting);
    ASSERT_NE(wrong, std::string::npos) << output;
    EXPECT_NE(output.find("(55)", wrong), std::string::npos) << output;
    EXPECT_NE(output.find("> screen QZPhoneVerifyVeyViewController", wrong), std::string::npos) << output;
    const auto right = output.find("> type 123456", wrong);
    ASSERT_NE(right, std::string::npos) << output;
    const auto reset = output.find("text=\"vey\" id=userNameField disabled", right);
    ASSERT_NE(reset, std::string::npos) << output;
    // The new password twice logs out: the login screen, and "vey" signs in with it.
    const auto confirmed = output.find("> tap #nextBtn", reset);
    ASSERT_NE(confirmed, std::string::npos) << output;
    const auto veyLogin = output.find("> screen QZLoginVeyViewController", confirmed);
    ASSERT_NE(veyLogin, std::string::npos) << output;
    EXPECT_LT(output.find("id=loginIcon", confirmed), veyLogin) << output;
    const auto again = output.find("> type veyagain7", veyLogin);
    ASSERT_NE(again, std::string::npos) << output;
    const auto signedIn = output.find("> status", again);
    ASSERT_NE(signedIn, std::string::npos) << output;
    EXPECT_NE(output.find("text=\"Set gesture password\"", again), std::string::npos) << output;
    EXPECT_EQ(output.find("application status 4", signedIn), output.find("application status", signedIn)) << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
