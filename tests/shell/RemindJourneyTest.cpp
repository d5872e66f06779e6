// The portal's update notice on the program against the demo server, which
// offers a newer client when LUMENHALL_DEMO_NEWER_CLIENT is set
// (tools/demo-server/journeys/remind.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class RemindJourneyTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        ::unsetenv("LUMENHALL_DEMO_NEWER_CLIENT");
        LumenhallTest::TearDown();
    }
};

TEST_F(RemindJourneyTest, ANewerClientShowsTheUpdateNoticeOverTheHomeScreen) {
    ASSERT_EQ(::setenv("LUMENHALL_DEMO_NEWER_CLIENT", "1", 1), 0);
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/remind.txt");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Faster home screen."), std::string::npos) << output;
}

}  // namespace
