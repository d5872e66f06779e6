// The settings list as a new user meets it on the program against the demo
// server (tools/demo-server/journeys/settings.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class SettingsJourneyTest : public test::LumenhallTest {};

// The position of `text` at or after `from`; fails the test when it is missing.
std::size_t after(const std::string& output, const std::string& text, std::size_t from) {
    const auto at = output.find(text, from);
    EXPECT_NE(at, std::string::npos) << "missing after " << from << ": " << text << "\n"
                                      << output.substr(from > 3000 ? from - 3000 : 0, 6000);
    return at == std::string::npos ? from : at;
}

TEST_F(SettingsJourneyTest, ReminderTouchIDNoFingerVersionWallpaperProfileAndLogOut) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/settings.txt");
    ASSERT_EQ(status, 0) << output;
    // The dock's settings icon opens the list, its switch off.
    const auto list = test::commandOutput(output, "tap 设置中心");
    EXPECT_NE(list.find("title=\"Settings\""), std::string::npos) << list;
    EXPECT_NE(list.find("Switch {{0, 0}, {51, 31}} off id=touchIDSwitch"), std::string::npos) << list;
    auto at = after(output, "> tap 设置中心", 0);
    // The reminder becomes every week, and the list says so.
    at = after(output, "> tap Every week", at);
    at = after(output, "> tap #Back\nthe screen went back to QZMainSettingsViewController\n", at);
    at = after(output, "text=\"Every week\" id=detailLabel", at);
    // Touch ID on after the check.
    at = after(output, "> tap #touchIDSwitch", at);
    at = after(output, "biometric prompt: Verify your fingerprint to unlock", at);
    at = after(output, "Switch {{0, 0}, {51, 31}} on id=touchIDSwitch", at);
    // No finger enrolled: the row explains, with no switch, once the list is opened again.
    at = after(output, "> biometry state notenrolled", at);
    at = after(output, "> tap 设置中心", at);
    const auto reopened = after(output, "text=\"No fingerprint enrolled\" id=detailLabel", at);
    // The version check: up to date.
    at = after(output, "> tap #versionRow", reopened);
    at = after(output, "text=\"You are using the latest version\"", at);
    at = after(output, "> tap Got it", at);
    // The wallpaper: Sky, set; the list's row and the home screen follow.
    at = after(output, "> tap #wallpaperRow", at);
    at = after(output, "title=\"Wallpaper\"", at);
    at = after(output, "> tap #sureButton", at);
    at = after(output, "text=\"Sky\" id=detailLabel", at);
    at = after(output, "> tap #Back", at);
    at = after(output, "ImageView {{0, 0}, {375, 667}} image=bizhi7", at);
    // The profile from the side panel, with the directory's profile, and the binding from its mobile row.
    at = after(output, "> tap Demo User", at);
    const auto profile = test::outputBetween(output, "> tap Demo User", "> tap #phoneRow", at);
    for (const char* shown : {"title=\"Personal information\"", "text=\"demo.user@dorlo.example\" id=secLabel",
                              "text=\"13800138000\" id=infoTextField"})
        EXPECT_NE(profile.find(shown), std::string::npos) << shown << "\n" << profile;
    at = after(output, "> tap #phoneRow", at);
    at = after(output, "title=\"Bind mobile number\"", at);
    const auto logOutTap = after(output, "> tap #logOutRow", at);
    EXPECT_EQ(output.substr(reopened, output.find("> tap #versionRow", reopened) - reopened).find("id=touchIDSwitch"),
              std::string::npos);
    // Log out, confirmed: the login screen, status 1.
    at = after(output, "text=\"Log out of this account?\"", logOutTap);
    at = after(output, "> tap Log out\nthe alert \"Log out of this account?\" closed with \"Log out\"\n", at);
    at = after(output, "QZLoginViewController2010", at);
    after(output, "application status 1", at);
    EXPECT_TRUE(std::filesystem::exists(home / "pictures")) << output;
}

}  // namespace
