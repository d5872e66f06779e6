// A newer client on the demo server, as a user meets it
// (tools/demo-server/journeys/update.txt): the home screen's notice is put
// off, the settings' version row offers the update again, and updating on
// Wi-Fi hands the install link to the system and ends the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class UpdateJourneyTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        ::setenv("LUMENHALL_DEMO_NEWER_CLIENT", "1", 1);
    }
    void TearDown() override {
        ::unsetenv("LUMENHALL_DEMO_NEWER_CLIENT");
        LumenhallTest::TearDown();
    }
};

TEST_F(UpdateJourneyTest, PutOffOnHomeThenUpdatedFromTheSettings) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/update.txt");
    ASSERT_EQ(status, 0) << output;
    auto at = test::outputAfter(output, "text=\"New version found: 1.0.1, update now?\"", 0);
    at = test::outputAfter(output, "> tap Next time", at);
    at = test::outputAfter(output, "> tap #versionRow", at);
    at = test::outputAfter(output, "text=\"New version found: 1.0.1, update now?\"", at);
    at = test::outputAfter(output, "text=\"Faster home screen.\"", at);
    at = test::outputAfter(output, "title=\"Update\"", at);
    at = test::outputAfter(output, "> tap Update", at);
    at = test::outputAfter(output, "opened URL: itms-services://?action=download-manifest&url=https://127.0.0.1:", at);
    at = test::outputAfter(output, "/packages/com.tavrix.lumenhall.plist", at);
    at = test::outputAfter(output, "the application ended itself with status 0", at);
    EXPECT_EQ(output.find("> ", at), std::string::npos) << "nothing runs after the end";
}

}  // namespace
