// The plist-driven settings lists on the program against the demo server
// (tools/demo-server/journeys/veysettings.txt, as scripts/run runs it): both
// lists, language and back, the version check, log out; and with a newer
// client on the server (veysettingsupdate.txt), the offer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

using test::outputAfter;

// The variable is set only by ANewerClientIsOfferedByTheVersionRow. It is unset after every test
// so it cannot carry over to later tests in the same process.
class VeySettingsJourneyTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        ::unsetenv("LUMENHALL_DEMO_NEWER_CLIENT");
        LumenhallTest::TearDown();
    }
};

TEST_F(VeySettingsJourneyTest, BothListsLanguageVersionAndLogOut) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/veysettings.txt");
    ASSERT_EQ(status, 0) << output;
    // Each search starts at the previous match, so these strings must appear in this order: the
    // main list, then the alternative list with the user's initial, name and company, then
    // language, the version check, and the log-out confirmation.
    auto at = outputAfter(output, "> screen QZMainSettingViewController", 0);
    at = outputAfter(output, "QZSettingMainTableViewCell", at);
    at = outputAfter(output, "text=\"Support\"", at);
    at = outputAfter(output, "> screen QZMainSettingVeyViewController", at);
    at = outputAfter(output, "id=aboutRow", at);
    at = outputAfter(output, "text=\"D\"", at);
    at = outputAfter(output, "text=\"Demo User\"", at);
    at = outputAfter(output, "text=\"多罗科技\"", at);
    at = outputAfter(output, "> tap #languageRow", at);
    at = outputAfter(output, "title=\"Language\"", at);
    at = outputAfter(output, "> tap #checkUpdateButton", at);
    at = outputAfter(output, "text=\"You are using the latest version\"", at);
    at = outputAfter(output, "> tap Got it", at);
    at = outputAfter(output, "> tap #logOutRow", at);
    at = outputAfter(output, "text=\"Log out of this account?\"", at);
    at = outputAfter(output, "> tap Log out", at);
    // After logging out, the run returns to the login screen and reports application status 1.
    at = outputAfter(output, "QZLoginViewController2010", at);
    outputAfter(output, "application status 1", at);
    // The run's screenshots are written to the "pictures" directory under the device home.
    EXPECT_TRUE(std::filesystem::exists(home / "pictures"));
}

TEST_F(VeySettingsJourneyTest, ANewerClientIsOfferedByTheVersionRow) {
    // Set before runDemo, so the demo server offers a newer client. setenv returns 0 on success.
    ASSERT_EQ(::setenv("LUMENHALL_DEMO_NEWER_CLIENT", "1", 1), 0);
    const auto home = root() / "device";
    auto [status, output] =
        test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/veysettingsupdate.txt");
    ASSERT_EQ(status, 0) << output;
    // Tapping the version row shows the release note and an "Update" action, and the run still
    // ends at status 1.
    auto at = outputAfter(output, "> tap #checkUpdateButton", 0);
    at = outputAfter(output, "Faster home screen.", at);
    at = outputAfter(output, "title=\"Update\"", at);
    outputAfter(output, "application status 1", at);
}

}  // namespace
