// The alternative login screen as scripts/run shows it against the demo
// server: reached by class name, the fixed company confirmed at load, its SMS
// mode counting down for the Kuvo mobile, password mode again, the
// alternative server information page, then the sign-in: a wrong password
// with the attempts left, "vey" at status 4 on the gesture set-up, and after
// a log-out the SMS login of the Kuvo mobile.
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class VeyLoginJourneyTest : public test::LumenhallTest {};

TEST_F(VeyLoginJourneyTest, TheFixedCompanyIsConfirmedAndTheKuvoMobileGetsACodeThatCountsDown) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/veylogin.txt");
    EXPECT_EQ(status, 0) << output;
    const auto pushed = output.find("> screen QZLoginVeyViewController");
    ASSERT_NE(pushed, std::string::npos) << output;
    const auto loaded = output.find("> wait 1", pushed);
    ASSERT_NE(loaded, std::string::npos) << output;
    EXPECT_NE(output.find("text=\"Kuvo\" placeholder=\"Company code\" id=companyCodeTextField", loaded),
              std::string::npos)
        << output;
    // The directory confirmed the company: no refusal shows.
    EXPECT_EQ(output.find("does not exist", pushed), std::string::npos) << output;
    const auto code = output.find("> tap #getVerCodeBtn", loaded);
    ASSERT_NE(code, std::string::npos) << output;
    const auto later = output.find("> advance 30", code);
    ASSERT_NE(later, std::string::npos) << output;
    EXPECT_NE(output.find("S\" id=getVerCodeBtn", later), std::string::npos) << output;
    const auto password = output.find("> tap #firstLogIn", later);
    ASSERT_NE(password, std::string::npos) << output;
    EXPECT_NE(output.find("placeholder=\"Password\" secure id=passwdTextField", password), std::string::npos) << output;
    const auto page = output.find("> screen QZServerInformationVeyViewController", password);
    ASSERT_NE(page, std::string::npos) << output;
    EXPECT_NE(output.find("服务器信息: ", page), std::string::npos) << output;
    EXPECT_NE(output.find("picture: ", page), std::string::npos) << output;

    const auto wrong = output.find("> type vey00000", page);
    ASSERT_NE(wrong, std::string::npos) << output;
    const auto right = output.find("> type vey12345", wrong);
    ASSERT_NE(right, std::string::npos) << output;
    const auto attempts = output.find("attempts left(31)", wrong);
    EXPECT_LT(attempts, right) << output;
    const auto signedIn = output.find("> status", right);
    ASSERT_NE(signedIn, std::string::npos) << output;
    EXPECT_NE(output.find("QZGraphUnlockViewController", right), std::string::npos) << output;
    EXPECT_EQ(output.find("application status 4", signedIn), output.find("application status", signedIn)) << output;
    const auto out = output.find("> post logOut", signedIn);
    ASSERT_NE(out, std::string::npos) << output;
    const auto sms = output.find("> type 135790", out);
    ASSERT_NE(sms, std::string::npos) << output;
    const auto smsSignedIn = output.find("> status", sms);
    ASSERT_NE(smsSignedIn, std::string::npos) << output;
    EXPECT_EQ(output.find("application status 4", smsSignedIn), output.find("application status", smsSignedIn))
        << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
