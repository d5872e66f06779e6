// Install states in the app center on the program against the demo server
// (tools/demo-server/journeys/appstates.txt, as scripts/run runs it): two
// applications put on the device show Open and Update, the badge and the
// updates tab's tip count one, the mine tab holds both; an application
// installed while the list is shown changes its row; in the background the
// list looks no more, in the foreground again; the installed table (read with
// sqlite3) and the reports to the server follow.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"

namespace {

class AppStatesJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

bool shows(const std::string& screen, const std::string& title, const std::string& pkg) {
    return screen.find("title=\"" + title + "\" id=cellButton." + pkg + "\n") != std::string::npos;
}

TEST_F(AppStatesJourneyTest, OpenUpdateBadgeTipMineAndTheLooksWhileShown) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/appstates.txt");
    ASSERT_EQ(status, 0) << output;

    // Shown a while: mail opens, documents updates, the badge says 1 (the last
    // screen before the updates tab is tapped).
    ASSERT_NE(output.find("> tap Updates"), std::string::npos) << output;
    const auto looked = test::lastScreen(test::commandsBetween(output, "tap 应用商店", "tap Updates"));
    ASSERT_FALSE(looked.empty()) << output;
    EXPECT_TRUE(shows(looked, "Open", "com.dorlo.mail")) << looked;
    EXPECT_TRUE(shows(looked, "Update", "com.dorlo.docs")) << looked;
    EXPECT_TRUE(shows(looked, "Install", "com.dorlo.chat")) << looked;
    EXPECT_NE(looked.find("QZBadgeLabel {{72.5, 5}, {15, 15}} text=\"1\""), std::string::npos) << looked;

    // The updates tab: documents alone, under a tip that counts one.
    const auto updates = commandOutput(output, "tap Updates");
    EXPECT_NE(updates.find("text=\"You have 1 application with a new version."), std::string::npos) << updates;
    EXPECT_TRUE(shows(updates, "Update", "com.dorlo.docs")) << updates;
    EXPECT_EQ(updates.find("com.dorlo.mail"), std::string::npos) << updates;
    // The mine tab: both.
    const auto mine = commandOutput(output, "tap Mine");
    EXPECT_TRUE(shows(mine, "Open", "com.dorlo.mail")) << mine;
    EXPECT_TRUE(shows(mine, "Update", "com.dorlo.docs")) << mine;

    // Installed while shown: its row changes (the last screen before the portal goes to the background).
    const auto installed =
        test::lastScreen(test::commandsBetween(output, "install com.dorlo.chat 1.2.0#qze2.1.2.512", "background"));
    EXPECT_TRUE(shows(installed, "Open", "com.dorlo.chat")) << installed;
    // In the background nothing is looked at; in front again it is.
    EXPECT_NE(commandOutput(output, "wait 11").find("nothing changed in 11 seconds"), std::string::npos) << output;
    const auto back = test::lastScreen(test::commandsBetween(output, "foreground", "quit"));
    EXPECT_TRUE(shows(back, "Open", "com.dorlo.calendar")) << back;

    // The installed table holds the four applications; each change was reported.
    auto [code, rows] = test::runCommand("sqlite3 '" + (home / "Documents" / "zid.sqlite").string() +
                                         "' \"SELECT pkgName FROM user1001 ORDER BY pkgName\"");
    EXPECT_EQ(code, 0) << rows;
    EXPECT_EQ(rows, "com.dorlo.calendar\ncom.dorlo.chat\ncom.dorlo.docs\ncom.dorlo.mail\n");
    std::ifstream in(home / "demo-server.log");
    std::stringstream served;
    served << in.rdbuf();
    EXPECT_GE(test::occurrences(served.str(), "served POST /tavrix/ryn/base/rest/report"), 3u) << served.str();
}

}  // namespace
