// The alternative settings list as a new user meets it on the program against
// the demo server (tools/demo-server/journeys/altsettings.txt, as scripts/run
// runs it) with this version up to date, and with a newer client on the
// server (altsettingsupdate.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class AltSettingsJourneyTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        ::unsetenv("LUMENHALL_DEMO_NEWER_CLIENT");
        LumenhallTest::TearDown();
    }
    std::pair<int, std::string> run(const std::string& journey) {
        return test::runDemo(root() / "device", LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/" + journey);
    }
};

using test::outputAfter;

TEST_F(AltSettingsJourneyTest, ProfileLanguageAboutUpToDateAndLogOut) {
    auto [status, output] = run("altsettings.txt");
    ASSERT_EQ(status, 0) << output;
    auto at = outputAfter(output, "> screen QZMainSettingsVeyViewController", 0);
    at = outputAfter(output, "QZMainSettingsVeyViewController", at);
    // One screen, listed from the bottom row up: the login-password row, the
    // profile header, and the user's name as the title on the bar.
    at = outputAfter(output, "text=\"Login password\"", at);
    at = outputAfter(output, "text=\"Demo User\" id=nameLabel", at);
    at = outputAfter(output, "text=\"13800138000\" id=phoneLabel", at);
    at = outputAfter(output, "text=\"多罗科技 --ryn_dorlo\" id=companyLabel", at);
    at = outputAfter(output, "text=\"Demo User\" id=titleLabelView", at);
    at = outputAfter(output, "> tap #languageRow", at);
    at = outputAfter(output, "QZSetLanguageSwitchViewController", at);
    at = outputAfter(output, "> tap #aboutRow", at);
    at = outputAfter(output, "QZAboutViewController", at);
    at = outputAfter(output, "> tap #versionRow", at);
    at = outputAfter(output, "text=\"You are using the latest version\"", at);
    at = outputAfter(output, "title=\"Got it\"", at);
    at = outputAfter(output, "> tap Got it", at);
    at = outputAfter(output, "> tap #logOutRow", at);
    at = outputAfter(output, "text=\"Log out of this account?\"", at);
    at = outputAfter(output, "> tap Log out", at);
    at = outputAfter(output, "QZLoginViewController2010", at);
    outputAfter(output, "application status 1", at);
    EXPECT_TRUE(std::filesystem::exists(root() / "device" / "pictures")) << output;
}

TEST_F(AltSettingsJourneyTest, ANewerClientIsOfferedWithBothActions) {
    ::setenv("LUMENHALL_DEMO_NEWER_CLIENT", "1", 1);
    auto [status, output] = run("altsettingsupdate.txt");
    ASSERT_EQ(status, 0) << output;
    auto at = outputAfter(output, "> screen QZMainSettingsVeyViewController", 0);
    at = outputAfter(output, "> tap #versionRow", at);
    at = outputAfter(output, "text=\"New version found: 1.0.1, update now?\"", at);
    at = outputAfter(output, "title=\"Next time\"", at);
    at = outputAfter(output, "title=\"Update\"", at);
    at = outputAfter(output, "> tap Next time", at);
    outputAfter(output, "application status 1", at);
    EXPECT_EQ(output.find("opened URL: itms-services"), std::string::npos) << "put off: nothing installed";
}

}  // namespace
