// The pages the settings lists open, as a new user meets them on the program
// against the demo server (tools/demo-server/journeys/veysettingpages.txt, as
// scripts/run runs it).
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class VeySettingPagesJourneyTest : public test::LumenhallTest {};

// The last screen the program printed from `at` up to the next tap: a screen
// as it settled after it opened.
std::string untilNextTap(const std::string& output, std::size_t at) {
    const auto end = output.find("\n> tap ", at);
    const std::string span = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const auto last = span.rfind("---- screen");
    return last == std::string::npos ? span : span.substr(last);
}

TEST_F(VeySettingPagesJourneyTest, AccountSupportDownloadAndAboutPages) {
    const auto home = root() / "device";
    auto [status, output] =
        test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/veysettingpages.txt");
    ASSERT_EQ(status, 0) << output;
    // Account and safety as demo, on a phone with Touch ID: three rows.
    auto at = test::outputAfter(output, "> screen QZAccountAndSafeViewController", 0);
    std::string shown = untilNextTap(output, at);
    for (const char* row : {"text=\"Change password\"", "text=\"Gesture password\"", "text=\"Use Touch ID\""})
        EXPECT_NE(shown.find(row), std::string::npos) << row << "\n" << shown;
    // Touch ID on after the check; a cancelled check to turn it off leaves it on.
    at = test::outputAfter(output, "> biometry success", at);
    at = test::outputAfter(output, "text=\"Touch ID unlock is on\"", at);
    shown = test::commandOutput(output, "biometry cancel", at);
    EXPECT_NE(shown.find(" on id=switchBtn"), std::string::npos) << shown;
    at = test::outputAfter(output, "> tap Change password", at);
    at = test::outputAfter(output, "title=\"Change password\"", at);

    // Support: the tap dials the number shown; a long press copies it; the e-mail line opens nothing.
    at = test::outputAfter(output, "> screen QZSupportVeyViewController", at);
    at = test::outputAfter(output, "> tap 400-860-2046", at);
    at = test::outputAfter(output, "opened URL: tel:400-860-2046", at);
    at = test::outputAfter(output, "> hold 400-860-2046", at);
    at = test::outputAfter(output, "title=\"Copy\"", at);
    at = test::outputAfter(output, "> tap Copy", at);
    at = test::outputAfter(output, "pasteboard: 400-860-2046", at);
    EXPECT_EQ(test::commandOutput(output, "tap #mailLabelButton", at).find("opened URL"), std::string::npos);
    // Download: the demo server's download view; both download links refused, the page stays.
    at = test::outputAfter(output, "> screen QZGetQACodeVeyViewController", at);
    at = test::outputAfter(output, "/#/download\"", at);
    for (const char* link : {"link https://apps.customer.example:8443/app/downLoadIOS?platform=ios",
                             "link https://apps.customer.example:8443/app/downLoadAndroid"}) {
        shown = test::commandOutput(output, link, at);
        const auto after = shown.find('\n');
        ASSERT_NE(after, std::string::npos) << shown;
        EXPECT_EQ(shown.find("downLoad", after), std::string::npos) << shown;
        at = test::outputAfter(output, link, at);
    }
    // About: the four lines.
    at = test::outputAfter(output, "> screen QZAboutVeyViewController", at);
    at = test::outputAfter(output, "RYN ", at);
    at = test::outputAfter(output, "SandBox V", at);
    at = test::outputAfter(output, "BuildTime 20", at);
    at = test::outputAfter(output, "UUID ", at);
    // The alternative account and safety list as demo: two rows, no Touch ID.
    at = test::outputAfter(output, "> screen QZAccountAndSafeVeyViewController", at);
    shown = untilNextTap(output, at);
    EXPECT_NE(shown.find("rows=2"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Use Touch ID"), std::string::npos) << shown;

    // As vey, a directory account: both lists show the gesture row alone, which opens the gesture settings.
    at = test::outputAfter(output, "> type vey12345", at);
    for (const char* screen : {"> screen QZAccountAndSafeVeyViewController", "> screen QZAccountAndSafeViewController"}) {
        at = test::outputAfter(output, screen, at);
        shown = untilNextTap(output, at);
        EXPECT_NE(shown.find("rows=1"), std::string::npos) << shown;
        EXPECT_NE(shown.find("text=\"Gesture password\""), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Change password"), std::string::npos) << shown;
    }
    at = test::outputAfter(output, "> tap Gesture password", at);
    test::outputAfter(output, "title=\"Gesture lock\"", at);
}

}  // namespace
