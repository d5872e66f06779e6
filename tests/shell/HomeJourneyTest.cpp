// The home screen as a new user meets it on the program against the demo
// server (tools/demo-server/journeys/home.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class HomeJourneyTest : public test::LumenhallTest {};

TEST_F(HomeJourneyTest, SignedInTheCataloguesApplicationsShowOnPagesWithDockAndSidePanel) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/home.txt");
    ASSERT_EQ(status, 0) << output;
    const auto last = output.rfind("---- screen (application status 4 (signed in)) ----");
    ASSERT_NE(last, std::string::npos) << output;
    const auto screen = output.substr(last);
    // The recommendations of the demo company, marked, on the icon pages.
    for (const char* name : {"邮件", "文档", "即时通讯", "日历"})
        EXPECT_NE(screen.find(std::string("name=\"") + name + "\" recommended"), std::string::npos) << name << screen;
    // The dock with the app center and the settings.
    EXPECT_NE(screen.find("name=\"应用商店\" tag=10000"), std::string::npos) << screen;
    EXPECT_NE(screen.find("name=\"设置中心\" tag=10001"), std::string::npos) << screen;
    // The side panel: the used devices of the demo server.
    EXPECT_NE(screen.find("iPad Air"), std::string::npos) << screen;
    EXPECT_NE(screen.find("iPhone 8"), std::string::npos) << screen;
    // The guides are gone, and the wallpaper is a new user's first choice.
    EXPECT_EQ(screen.find("dimmingBtn"), std::string::npos) << screen;
    EXPECT_NE(screen.find("image=bizhi5"), std::string::npos) << screen;
    EXPECT_TRUE(std::filesystem::exists(home / "pictures")) << output;
}

}  // namespace
