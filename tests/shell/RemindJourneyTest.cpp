// The portal's update notice on the program against the demo server, which
// offers a newer client when LUMENHALL_DEMO_NEWER_CLIENT is set
// (tools/demo-server/journeys/remind.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// "Update" follows the notice's install link: on system 10 the portal stays
// and the device installs the newer portal from the demo server's package.
TEST_F(RemindJourneyTest, TheUpdateFollowsTheInstallLinkOfTheNewerPortal) {
    ASSERT_EQ(::setenv("LUMENHALL_DEMO_NEWER_CLIENT", "1", 1), 0);
    const auto script = root() / "update.txt";
    {
        std::ifstream journey(LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/remind.txt");
        std::ofstream out(script);
        out << "system 10.3\n";
        for (std::string line; std::getline(journey, line) && line != "quit";) out << line << "\n";
        out << "tap Update\nwait 4\napps\nquit\n";
    }
    auto [status, output] = test::runDemo(root() / "device", script);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("opened URL: itms-services://?action=download-manifest&url=https://127.0.0.1:"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("/packages/com.tavrix.lumenhall.plist\n"), std::string::npos) << output;
    EXPECT_NE(output.find("installed: com.tavrix.lumenhall 1.0.1\n"), std::string::npos) << output;
}

}  // namespace
