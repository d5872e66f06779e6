// A forgotten password in the alternative screen set as scripts/run shows it
// against the demo server: the form from the login screen, the code screen
// counting down, a wrong code and the demo code, and the static forms.
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class VeyForgotJourneyTest : public test::LumenhallTest {};

TEST_F(VeyForgotJourneyTest, TheKuvoMobileGetsACodeAndAWrongCodeIsRefused) {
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
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
