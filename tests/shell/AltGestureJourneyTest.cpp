// The alternative gesture lock as a new user meets it on the program against
// the demo server (tools/demo-server/journeys/altgesture.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class AltGestureJourneyTest : public test::LumenhallTest {};

// The position of `text` at or after `from`; fails the test when it is missing.
std::size_t after(const std::string& output, const std::string& text, std::size_t from) {
    const auto at = output.find(text, from);
    EXPECT_NE(at, std::string::npos) << "missing after " << from << ": " << text << "\n"
                                      << output.substr(from > 3000 ? from - 3000 : 0, 6000);
    return at == std::string::npos ? from : at;
}

TEST_F(AltGestureJourneyTest, SwitchOffAndOnResetPasswordCheckAndTheAlternativeWindow) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/altgesture.txt");
    ASSERT_EQ(status, 0) << output;
    // The settings page: the switch on and the reset row.
    auto at = after(output, "> screen QZGestureCodeVeyViewController", 0);
    at = after(output, "sections=1 rows=2 ", at);
    at = after(output, "text=\"Gesture unlock\" id=labelGes\n                  Switch {{320, 6.6}, {51, 31}} on", at);
    // Off: the question, then the pattern; one row, the switch off.
    at = after(output, "text=\"Turn off the gesture lock?\"", at);
    at = after(output, "QZGULoginGestureCodeVeyView {{0, 20}, {375, 667}}", at);
    at = after(output, "text=\"Confirm gesture password\"", at);
    at = after(output, "> draw 1 2 3 6 9", at);
    at = after(output, "sections=1 rows=1 ", at);
    at = after(output, "Switch {{320, 6.6}, {51, 31}} off", at);
    // On again with the pattern: two rows.
    at = after(output, "> tap #switchBtn", at);
    at = after(output, "> draw 1 2 3 6 9", at);
    at = after(output, "sections=1 rows=2 ", at);
    // The reset: the old pattern, then the set screen, twice; back on the settings page.
    at = after(output, "> tap Reset gesture password", at);
    at = after(output, "---- screen (application status 11 (unlock)) ----", at);
    at = after(output, "> draw 1 2 3 6 9", at);
    at = after(output, "text=\"Set gesture password\"", at);
    at = after(output, "> draw 1 4 7 8 9", at);
    at = after(output, "text=\"Draw the pattern again\"", at);
    at = after(output, "> draw 1 4 7 8 9", at);
    at = after(output, "sections=1 rows=2 ", at);
    // The password check: wrong, then right, on to the set screen; its return comes back.
    at = after(output, "> screen QZSetGestureCodeVeyViewController", at);
    at = after(output, "text=\"Wrong password\"", at);
    at = after(output, "> type demo1234", at);
    at = after(output, "> tap #btnNext", at);
    at = after(output, "title=\"Not now\" id=switchBtn", at);
    at = after(output, "> tap #returnBtn", at);
    at = after(output, "title=\"Verify login password\"", at);
    EXPECT_EQ(output.find("demo1234", at), std::string::npos) << "a password reached the output";
    // Away for 301 seconds over the alternative home: the alternative window, opened by the new pattern.
    at = after(output, "> foreground", at);
    at = after(output, "QZGesUnLockVeyWindow {{0, 0}, {375, 667}}", at);
    at = after(output, "text=\"Unlock\"", at);
    at = after(output, "> draw 1 4 7 8 9", at);
    const auto end = after(output, "> status", at);
    EXPECT_EQ(output.substr(at, end - at).find("QZGesUnLockVeyWindow"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(home / "pictures")) << output;
}

}  // namespace
