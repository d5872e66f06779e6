// Web pages against the demo server, as scripts/run <
// tools/demo-server/journeys/webpages.txt shows them: the consent page, the
// licence page and the H5 attendance application's start page, each with its
// text in the picture and in `dump all`, and the runner closed by the label
// of its close button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/Files.h"
#include "platform/ui/Graphics.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/HostilePages.h"
#include "tests/support/LumenhallTest.h"

namespace {

class WebPagesJourneyTest : public test::LumenhallTest {};

// Pixels of the picture inside a rectangle given in points (the pictures are at scale 2) whose
// colour is within `tolerance` of `colour` in each channel.
int pixelsNear(const ui::Bitmap& b, ui::Rect r, std::uint32_t colour, int tolerance) {
    int n = 0;
    for (int y = int(r.minY() * 2); y < std::min(b.height, int(r.maxY() * 2)); ++y)
        for (int x = int(r.minX() * 2); x < std::min(b.width, int(r.maxX() * 2)); ++x) {
            bool close = true;
            for (int shift : {0, 8, 16})
                close = close && std::abs(int((b.at(x, y) >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= tolerance;
            n += close;
        }
    return n;
}

TEST_F(WebPagesJourneyTest, ConsentLicenceAndTheH5StartPageShowTheirTextInThePictureAndTheDump) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/webpages.txt");
    EXPECT_EQ(status, 0) << output;

    const struct {
        const char* page;
        std::vector<const char*> shown;  // in the dump's text= of the web view
        const char* notShown;
        ui::Rect web;  // where the page lies on the screen, below the bars
        bool link;     // the page shows a link (blue)
    } pages[] = {
        {"consent",
         {"id=authorizationWebView url=\"about:blank\" title=\"\" text=\"《服务协议与隐私声明》\\n本《服务协议与隐私声明》",
          "点击阅读企业应用商店服务协议与隐私声明全文", "\\n联系我们：support@customer.example\""},
         "<p", {0, 20, 375, 597}, true},
        {"licence",
         {"title=\"软件许可协议\" text=\"软件许可协议\\n欢迎使用本软件。", "\\n5. 法律适用：本协议适用中华人民共和国法律。\""},
         "iOS 版下载", {0, 64, 375, 603}, false},
        {"H5 runner", {"id=h5WebView", "title=\"考勤\" text=\"考勤\\n今日上班打卡 09:00\\n打卡记录\""}, "history.html",
         {0, 64, 375, 603}, true},
    };
    std::size_t at = 0;
    for (const auto& page : pages) {
        at = test::outputAfter(output, "> dump all\n", at + 1);
        const auto dump = test::commandOutput(output, "dump all", at);
        for (const char* shown : page.shown) EXPECT_NE(dump.find(shown), std::string::npos) << page.page << ": " << shown << "\n" << dump;
        EXPECT_EQ(dump.find(page.notShown), std::string::npos) << page.page;

        // The picture taken before the dump: the page's text is ink, its link blue.
        const auto pictured = output.rfind("picture: ", at);
        ASSERT_NE(pictured, std::string::npos) << page.page;
        const auto path = output.substr(pictured + 9, output.find('\n', pictured) - pictured - 9);
        const auto picture = ui::readPng(path);
        ASSERT_TRUE(picture) << path;
        EXPECT_GT(pixelsNear(*picture, page.web, 0x000000, 90), 1500) << page.page << " " << path;
        EXPECT_EQ(pixelsNear(*picture, page.web, 0x0000EE, 40) > 100, page.link) << page.page << " " << path;
    }

    // The runner's close button, found by its label, closes it.
    const auto closed = test::lastScreen(test::commandsBetween(output, "tap Close", "quit", at));
    EXPECT_NE(closed.find("id=appCenterTable"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("id=h5WebView"), std::string::npos) << closed;
}

// A page whose layout runs away (tables nested forty deep, 1.3 KB), followed
// from the licence page: not drawn, its text empty, one log line, and the
// program answers the next command at once; back on the licence page, it
// draws as ever.
TEST_F(WebPagesJourneyTest, APageWhoseLayoutRunsAwayShowsAsNotDrawnAndTheProgramAnswers) {
    const auto home = root() / "device";
    const auto page = root() / "costly.html";
    ASSERT_TRUE(foundation::files::writeFileAtomic(page, hostile::nestedTables(40)));
    const auto script = root() / "costly.txt";
    ASSERT_TRUE(foundation::files::writeFileAtomic(
        script, "picture on\nlink https://emm.customer.example:9070/#/license\nwait while In progress\n"
                "link file://" + page.string() + "\nwait while In progress\nstatus\ndump all\ntap Back\nwait 1\n"
                "link https://emm.customer.example:9070/#/license\nwait while In progress\ndump all\nquit\n"));
    auto [status, output] = test::runDemo(home, script);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(test::commandOutput(output, "status").find("application status"), std::string::npos) << output;
    const auto costly = test::commandOutput(output, "dump all");
    const auto shown = costly.find("url=\"file://" + page.string() + "\"");
    ASSERT_NE(shown, std::string::npos) << costly;
    const auto line = costly.substr(shown, costly.find('\n', shown) - shown);
    EXPECT_EQ(line.find("text="), std::string::npos) << line;
    const auto licence = test::commandOutput(output, "dump all", output.find("> tap Back"));
    EXPECT_NE(licence.find("text=\"软件许可协议\\n欢迎使用本软件。"), std::string::npos) << licence;
    int said = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (entry.path().extension() != ".xlog") continue;
        std::ifstream in(entry.path());
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // "2 s" in an optimized build; more in one that is not, or under a sanitizer.
        said += int(test::occurrences(log, "the page took longer than"));
        EXPECT_EQ(test::occurrences(log, "the page took longer than"), test::occurrences(log, " s to lay out"));
    }
    EXPECT_EQ(said, 1);
}

}  // namespace
