// Sending feedback as a new user does it on the program against the demo
// server (tools/demo-server/journeys/feedback.txt, as scripts/run runs it):
// the archive that went along is read back from the server's copy with unzip.
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"

namespace {

class FeedbackJourneyTest : public test::LumenhallTest {};

TEST_F(FeedbackJourneyTest, TagTextPasteCommitAndBack) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/feedback.txt");
    ASSERT_EQ(status, 0) << output;
    auto at = test::outputAfter(output, "> tap #feedbackRow", 0);
    at = test::outputAfter(output, "title=\"Feedback\"", at);
    test::outputAfter(output, "text=\"400-800-1234\"", at);  // the hotline, when the tags came
    // No tag yet: asked for one.
    at = test::outputAfter(output, "> tap #commitButton", at);
    at = test::outputAfter(output, "details=\"Choose a problem first\"", at);
    at = test::outputAfter(output, "> tap 登录缓慢", at);
    at = test::outputAfter(output, "selected=\"登录缓慢\"", at);
    at = test::outputAfter(output, "> paste ", at);
    at = test::outputAfter(output, "text=\"240/240\"", at);
    // Committed: thanked, and back on the settings list.
    at = test::outputAfter(output, "> tap #commitButton", at);
    at = test::outputAfter(output, "text=\"Thank you for your feedback!\"", at);
    at = test::outputAfter(output, "> tap OK", at);
    test::outputAfter(output, "title=\"Settings\"", at);

    const auto [unzipped, listing] = test::runCommand("unzip -l '" + (home / "demo-feedback.zip").string() + "'");
    EXPECT_EQ(unzipped, 0) << listing;
    EXPECT_NE(listing.find(".xlog"), std::string::npos) << "the last log went along: " << listing;
    const auto server = test::runCommand("cat '" + (home / "demo-server.log").string() + "'").second;
    EXPECT_NE(server.find("feedback: \"Slow sign-in.\nThe catalogue"), std::string::npos) << server;
    EXPECT_NE(server.find("problems \"登录缓慢\""), std::string::npos) << server;
}

}  // namespace
