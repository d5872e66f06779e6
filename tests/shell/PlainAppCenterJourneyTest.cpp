// The plain app center on the program against the demo server
// (tools/demo-server/journeys/plainappcenter.txt, as scripts/run runs it): the
// screen that only the object factory names, opened by the console; its mine
// tab with the older mail application, the empty removed tab, the updates tab
// reached by two swipes with its strip and badge, and the update of the mail
// application from its row until the all tab's row offers to open it and the
// updates tab is empty.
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
    EXPECT_NE(updates.find("text=\"You have 1 application with a new version."), std::string::npos) << updates;
    EXPECT_NE(updates.find("text=\"1\""), std::string::npos) << updates;
    EXPECT_TRUE(shows(updates, "Update", "com.dorlo.mail")) << updates;

    // The row's button: the install link goes to the device (the reply may come
    // after the tap's screen), which installs the new version; the all tab's row
    // then offers to open it, and the updates tab is empty.
    const auto pressed = test::outputAfter(output, "> tap #cellButton.com.dorlo.mail", swiped);
    const auto link =
        test::outputAfter(output, "opened URL: itms-services://?action=download-manifest&url=https://", pressed);
    const auto handed = output.substr(link, output.find('\n', link) - link);
    EXPECT_NE(handed.find("/packages/com.dorlo.mail.plist"), std::string::npos) << handed;
    const auto reopened = test::outputBetween(output, "> tap All", "> tap Updates", pressed);
    EXPECT_TRUE(shows(reopened, "Open", "com.dorlo.mail")) << reopened;
    const auto emptied = test::outputBetween(output, "> tap Updates", "> apps", pressed);
    EXPECT_NE(emptied.find("text=\"No applications here yet\""), std::string::npos) << emptied;
    EXPECT_EQ(emptied.find("id=cellButton.com.dorlo.mail"), std::string::npos) << emptied;
    EXPECT_EQ(emptied.find("id=noticeStrip"), std::string::npos) << emptied;
    EXPECT_NE(commandOutput(output, "apps").find("installed: com.dorlo.mail 1.0.0#qze"), std::string::npos) << output;
}

}  // namespace
