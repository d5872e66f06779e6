// The plain app center on the program against the demo server
// (tools/demo-server/journeys/plainappcenter.txt, as scripts/run runs it): the
// screen that only the object factory names, opened by the console; its mine
// tab with the older mail application, the empty removed tab, the updates tab
// reached by two swipes with its strip and badge, and the update of the mail
// application from its row until the row offers to open it.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class PlainAppCenterJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

bool shows(const std::string& screen, const std::string& title, const std::string& pkg) {
    return screen.find("title=\"" + title + "\" id=cellButton." + pkg + "\n") != std::string::npos;
}

TEST_F(PlainAppCenterJourneyTest, MineRemovedUpdatesAndAnUpdateFromTheRow) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/plainappcenter.txt");
    ASSERT_EQ(status, 0) << output;

    const auto opened = commandOutput(output, "screen QZAPPCenterViewController");
    EXPECT_NE(opened.find("QZAPPCenterViewController"), std::string::npos) << opened;
    EXPECT_NE(opened.find("text=\"Removed\""), std::string::npos) << opened;

    // Mine: the older mail application, with its update.
    const auto mine = commandOutput(output, "tap Mine", output.find("> tap Removed"));
    EXPECT_TRUE(shows(mine, "Update", "com.dorlo.mail")) << mine;
    // Removed: nothing, and its page says so.
    const auto removed = commandOutput(output, "tap Removed");
    EXPECT_NE(removed.find("text=\"No applications here yet\""), std::string::npos) << removed;

    // Two swipes to the left: the updates tab, its strip counting one, the badge 1.
    const auto swiped = output.find("> swipe left", output.find("> tap Removed"));
    ASSERT_NE(swiped, std::string::npos) << output;
    const auto updates = commandOutput(output, "swipe left", swiped + 1);
    EXPECT_NE(updates.find("text=\"You have 1 applications with a new version."), std::string::npos) << updates;
    EXPECT_NE(updates.find("text=\"1\""), std::string::npos) << updates;
    EXPECT_TRUE(shows(updates, "Update", "com.dorlo.mail")) << updates;

    // The row's button: the install link goes to the device, which installs the new version.
    const auto pressed = commandOutput(output, "tap #cellButton.com.dorlo.mail");
    EXPECT_NE(pressed.find("opened URL: itms-services://?action=download-manifest&url=https://"), std::string::npos)
        << pressed;
    EXPECT_NE(pressed.find("/packages/com.dorlo.mail.plist"), std::string::npos) << pressed;
    const auto all = commandOutput(output, "tap All");
    EXPECT_TRUE(shows(all, "Open", "com.dorlo.mail")) << all;
    EXPECT_NE(commandOutput(output, "apps").find("installed: com.dorlo.mail 1.0.0#qze"), std::string::npos) << output;
}

}  // namespace
