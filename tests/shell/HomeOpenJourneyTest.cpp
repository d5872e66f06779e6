// The home screen end to end on the program against the demo server
// (tools/demo-server/journeys/homeopen.txt, as scripts/run runs it): the app
// center dragged onto a page while a refresh comes, pages and side panel by swipes, the H5 application downloaded and run, the
// recommended sandboxed application installed by its link and opened, then
// dragged into the dock; a second start on the same device folder shows it
// there, and both home tables hold the arrangement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class HomeOpenJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

// The content offset of the springboard's pages in a printed screen.
std::string pageOffset(const std::string& screen) {
    const auto board = screen.find("QZSpringBoardView");
    const auto scroller = screen.find("ScrollView {{0, 0}, {375, 667}}", board);
    if (board == std::string::npos || scroller == std::string::npos) return "?";
    const auto line = screen.substr(scroller, screen.find('\n', scroller) - scroller);
    const auto offset = line.find("offset=");
    return offset == std::string::npos ? "{0, 0}" : line.substr(offset + 7, line.find('}', offset) - offset - 6);
}

TEST_F(HomeOpenJourneyTest, PagesSidePanelH5InstallOpenAndADragThatOutlivesTheProgram) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/homeopen.txt");
    ASSERT_EQ(status, 0) << output;

    // The app center dragged onto the notice application while a refresh came:
    // the refresh waited for the drop, the icon stands on page 1 only, the dock
    // keeps the settings.
    const auto dragged = commandOutput(output, "drag 应用商店 to 公告");
    ASSERT_FALSE(dragged.empty()) << output;
    const auto dockAt = dragged.find("DockView");
    ASSERT_NE(dockAt, std::string::npos) << dragged;
    EXPECT_NE(dragged.find("name=\"应用商店\" tag="), std::string::npos) << dragged;
    EXPECT_LT(dragged.find("name=\"应用商店\""), dockAt) << "on a page, not in the dock\n" << dragged;
    EXPECT_NE(dragged.find("name=\"设置中心\" tag=10000", dockAt), std::string::npos) << dragged;
    bool waited = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home / "AppGroups")) {
        if (entry.path().extension() != ".xlog") continue;
        std::ifstream in(entry.path());
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        waited = waited || log.find("the rebuild waits for the drop") != std::string::npos;
    }
    EXPECT_TRUE(waited) << "no refresh came during the drag";

    // Swipes: page 2, page 1, the side panel, and from the side panel page 1 again.
    std::size_t at = output.find("> tap #dimmingBtn");
    ASSERT_NE(at, std::string::npos) << output;
    std::vector<std::string> offsets;
    for (const char* direction : {"left", "right", "right", "left"}) {
        const std::string command = std::string("swipe ") + direction;
        const auto step = commandOutput(output, command, at);
        ASSERT_FALSE(step.empty()) << command << output;
        offsets.push_back(pageOffset(step));
        at = output.find("> " + command, at) + 1;
    }
    EXPECT_EQ(offsets, (std::vector<std::string>{"{750, 0}", "{375, 0}", "{0, 0}", "{375, 0}"})) << output;
    const auto panel = commandOutput(output, "swipe right", output.find("> swipe right") + 1);
    EXPECT_NE(panel.find("QZMainSliderView"), std::string::npos) << panel;
    EXPECT_NE(panel.find("text=\"Demo User\""), std::string::npos) << panel;

    // The H5 application: downloaded by the first tap, run by the second.
    const auto h5 = output.find("> tap 考勤");
    ASSERT_NE(h5, std::string::npos) << output;
    const auto runner = commandOutput(output, "tap 考勤", h5 + 1);
    EXPECT_NE(runner.find("H5Applications/com.dorlo.h5.attendance/index.html"), std::string::npos) << runner;
    EXPECT_NE(runner.find("NavigationBar {{0, 20}, {375, 44}} title=\"考勤\""), std::string::npos) << runner;

    // The mail application: its install link, the installation, the mark gone, opened.
    const auto install = test::commandsBetween(output, "tap 邮件", "dump");
    EXPECT_NE(install.find("opened URL: itms-services://?action=download-manifest&url=https://127.0.0.1:"),
              std::string::npos)
        << install;
    EXPECT_NE(install.find("/packages/com.dorlo.mail.plist"), std::string::npos) << install;
    EXPECT_NE(output.find("installed application: com.dorlo.mail\n"), std::string::npos) << output;
    const auto installed = commandOutput(output, "dump");
    EXPECT_NE(installed.find("name=\"邮件\" tag="), std::string::npos) << installed;
    EXPECT_EQ(installed.find("name=\"邮件\" recommended"), std::string::npos) << installed;
    const auto open = commandOutput(output, "tap 邮件", output.find("> tap 邮件") + 1);
    EXPECT_NE(open.find("opened application: com.dorlo.mail\nthe application is in the background"), std::string::npos)
        << open;

    // Its developer no longer trusted: the next tap explains it, and the alert's
    // button leads to the device-management settings.
    const auto untrusted = output.find("> untrust com.dorlo.mail");
    ASSERT_NE(untrusted, std::string::npos) << output;
    const auto alert = commandOutput(output, "tap 邮件", untrusted);
    EXPECT_NE(alert.find("Trust its enterprise developer"), std::string::npos) << alert;
    EXPECT_EQ(alert.find("opened application:"), std::string::npos) << alert;
    EXPECT_NE(commandOutput(output, "tap OK").find("opened URL: App-Prefs:root=General&path=ManagedConfigurationList"),
              std::string::npos)
        << output;

    // Dragged into the dock, after the settings (it keeps its page tag until
    // the dock is filled anew).
    const auto dropped = commandOutput(output, "dump all", output.find("> drag 邮件 to dock"));
    const auto dock = dropped.find("DockView");
    ASSERT_NE(dock, std::string::npos) << dropped;
    EXPECT_NE(dropped.find("QZScreenIconView {{195, 10}, {75, 75}} name=\"邮件\"", dock), std::string::npos) << dropped;

    const std::string db = (home / "Documents" / "zid.sqlite").string();
    auto sql = [&](const std::string& query) {
        auto [code, out] = test::runCommand("sqlite3 -separator '|' '" + db + "' \"" + query + "\"");
        EXPECT_EQ(code, 0) << out;
        return out;
    };
    EXPECT_EQ(sql("select pkgName from bottomModelArrTable"), "SettingsIcon\ncom.dorlo.mail\n");
    const auto pages = sql("select pkgName from sortedArrDBName");
    EXPECT_EQ(pages.find("com.dorlo.mail\n"), std::string::npos) << "the pages no longer hold it\n" << pages;
    EXPECT_NE(pages.find("appStoreIcon\n"), std::string::npos) << pages;
    EXPECT_NE(pages.find("com.dorlo.h5.attendance\n"), std::string::npos) << pages;
    EXPECT_NE(pages.find("com.dorlo.docs\n"), std::string::npos) << pages;

    // Started again on the same device folder: the mail application in the dock.
    const auto again = root() / "again.txt";
    std::ofstream(again) << "wait until 设置中心\ndump all\nquit\n";
    auto [second, restarted] = test::runDemo(home, again);
    ASSERT_EQ(second, 0) << restarted;
    const auto screen = commandOutput(restarted, "dump all");
    EXPECT_NE(screen.find("---- screen (application status 4 (signed in)) ----"), std::string::npos) << restarted;
    EXPECT_NE(screen.find("name=\"邮件\" tag=10001"), std::string::npos) << screen;
    EXPECT_NE(screen.find("name=\"设置中心\" tag=10000"), std::string::npos) << screen;
    EXPECT_NE(screen.find("name=\"应用商店\" tag=3"), std::string::npos) << "where it was dropped\n" << screen;
}

}  // namespace
