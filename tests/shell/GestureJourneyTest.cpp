// The gesture lock as a new user meets it on the program against the demo
// server (tools/demo-server/journeys/gesture.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class GestureJourneyTest : public test::LumenhallTest {};

// The position of `text` at or after `from`; fails the test when it is missing.
std::size_t after(const std::string& output, const std::string& text, std::size_t from) {
    const auto at = output.find(text, from);
    EXPECT_NE(at, std::string::npos) << "missing after " << from << ": " << text << "\n"
                                      << output.substr(from > 3000 ? from - 3000 : 0, 6000);
    return at == std::string::npos ? from : at;
}

TEST_F(GestureJourneyTest, SetUnlockLockOutAndTouchIDFallback) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/gesture.txt");
    ASSERT_EQ(status, 0) << output;
    // Each step is found after the command before it; what it shows, after the step's own command.
    // Signed in: the set screen at status 4.
    auto at = after(output, "> tap #loginButton", 0);
    after(output, "---- screen (application status 4 (signed in)) ----", at);
    after(output, "text=\"Set gesture password\"", at);
    // Drawn twice: the main screen.
    at = after(output, "> draw 1 2 3 6 9", at);
    at = after(output, "> draw 1 2 3 6 9", at + 1);
    after(output, "text=\"Workspace\"", at);
    // Back after the lock interval: the unlock window; the pattern opens the main screen again.
    at = after(output, "> foreground", at);
    after(output, "QZGesUnLockWindow", at);
    after(output, "text=\"Unlock\"", at);
    at = after(output, "> draw 1 2 3 6 9", at);
    after(output, "text=\"Workspace\"", at);
    // Five wrong patterns: the attempts count down, then the lockout ends at login.
    at = after(output, "> draw 1 2 3\n", at);
    at = after(output, "Wrong pattern: 4 attempts left", at);
    at = after(output, "Wrong pattern: 1 attempt left", at);
    at = after(output, "> draw 4 5 6", at);
    after(output, "尝试次数已达上限，请验证登录密码", at);
    at = after(output, "> tap OK", at);
    after(output, "id=loginButton", at);
    // Touch ID: offered on the set screen, prompted in the next unlock window, its fallback ends at login.
    at = after(output, "> biometry state available", at);
    at = after(output, "biometric prompt: Verify your fingerprint to unlock", at);
    at = after(output, "> biometry success", at);
    at = after(output, "> draw 9 8 7 4 1", at);
    after(output, "The patterns differ. Draw it again", at);
    at = after(output, "> draw 1 4 7 8 9", at);
    after(output, "text=\"Workspace\"", at);
    at = after(output, "> foreground", at);
    after(output, "biometric prompt: Verify your fingerprint to unlock", at);
    after(output, "id=touchIDBtn", at);
    at = after(output, "> biometry fallback", at);
    after(output, "id=loginButton", at);
    EXPECT_NE(output.find("---- the application has ended ----", at), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(home / "pictures")) << output;
}

}  // namespace
