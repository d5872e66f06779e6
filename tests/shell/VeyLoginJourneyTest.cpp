// The alternative login screen as scripts/run shows it against the demo
// server: reached by class name, the fixed company confirmed at load, its SMS
// mode counting down for the Kuvo mobile, password mode again, and the
// alternative server information page.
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
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
