// The lock settings as a new user meets them on the program against the demo
// server (tools/demo-server/journeys/locksettings.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class LockSettingsJourneyTest : public test::LumenhallTest {};

// The position of `text` at or after `from`; fails the test when it is missing.
std::size_t after(const std::string& output, const std::string& text, std::size_t from) {
    const auto at = output.find(text, from);
    EXPECT_NE(at, std::string::npos) << "missing after " << from << ": " << text << "\n"
                                      << output.substr(from > 3000 ? from - 3000 : 0, 6000);
    return at == std::string::npos ? from : at;
}

TEST_F(LockSettingsJourneyTest, LockTimeGestureSwitchTouchIDAndResetByPassword) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/locksettings.txt");
    ASSERT_EQ(status, 0) << output;
    // The lock time list ticks the signed-in 5 minutes, then 1 minute.
    auto at = after(output, "> tap #appLockTimeRow", 0);
    at = after(output, "text=\"5 minutes\" id=titleLabel\n                ImageView {{339, 12}, {20, 20}} image=ic_selected",
               at);
    at = after(output, "> tap 1 minute", at);
    after(output, "text=\"1 minute\" id=titleLabel\n                ImageView {{339, 12}, {20, 20}} image=ic_selected", at);
    // Away for 61 seconds: the unlock window.
    at = after(output, "> foreground", at);
    const auto unlocked = after(output, "> draw 1 2 3 6 9", at);
    EXPECT_NE(output.substr(at, unlocked - at).find("QZGesUnLockWindow"), std::string::npos);
    // The switch off, confirmed, verified with the pattern: the list keeps only the switch row, off.
    at = after(output, "> tap #switchBtn", unlocked);
    at = after(output, "text=\"Turn off the gesture lock?\"", at);
    at = after(output, "> tap OK", at);
    at = after(output, "> draw 1 2 3 6 9", at);
    after(output, "sections=1 rows=1 ", at);
    // The next return does not lock.
    at = after(output, "> foreground", at);
    const auto next = after(output, "> status", at);
    EXPECT_EQ(output.substr(at, next - at).find("QZGesUnLockWindow"), std::string::npos);
    // Touch ID on after the check.
    at = after(output, "> screen QZTouchIDViewController", next);
    at = after(output, "biometric prompt: Verify your fingerprint to unlock", at);
    at = after(output, "> biometry success", at);
    after(output, "text=\"Touch ID unlock is on\"", at);
    // The reset by login password: a wrong one, then the right one opens the set screen.
    at = after(output, "> screen QZSetGestureCodeViewController", at);
    at = after(output, "text=\"Wrong password\"", at);
    at = after(output, "> type demo1234", at);
    at = after(output, "> tap #btnNext", at);
    after(output, "text=\"Set gesture password\"", at);
    EXPECT_EQ(output.find("demo1234", at + 20), std::string::npos) << "a password reached the output";
    EXPECT_TRUE(std::filesystem::exists(home / "pictures")) << output;
}

}  // namespace
