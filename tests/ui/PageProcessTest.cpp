// The page process: a page whose engine work runs away is ended at its budget
// and shows as not drawn, with one log line, and so is an engine that crashes
// or answers garbage; a normal page draws exactly as the engine draws it in
// place; the process ends with its page.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/ui/FileUrl.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/GraphicsImpl.h"
#include "platform/ui/HtmlPage.h"
#include "platform/ui/PageEngine.h"
#include "platform/ui/PageProcess.h"
#include "platform/ui/WebView.h"
#include "tests/support/HostilePages.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/ThisProgram.h"
#include "tests/ui/PageLog.h"

namespace hostile {
void PrintTo(const CostlyPage& page, std::ostream* out) { *out << page.name; }
}  // namespace hostile

namespace {

namespace fs = std::filesystem;
using uitests::PageLog;

// The page processes this process started that still run.
std::vector<pid_t> pageProcessIds() {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        const auto open = line.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state != 'Z' && line.substr(open + 1, close - open - 1) == "lumenhall-page")
            found.push_back(pid_t(std::atoi(entry->d_name)));
    }
    if (proc) closedir(proc);
    return found;
}
int pageProcesses() { return int(pageProcessIds().size()); }

// Whether the process has ended (gone, or ended and not yet waited for).
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

constexpr const char* kApplicationVariable = "LUMENHALL_TEST_PAGE_APPLICATION";

// Waits (by the clock, not the run loop: nothing is posted) for the page processes to be gone.
bool noPageProcessesLeft() {
    for (int i = 0; i < 3000; ++i) {
        if (pageProcesses() == 0) return true;
        usleep(10000);
    }
    return false;
}

class PageProcessTest : public test::LumenhallTest {
protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        const auto path = root() / "pages" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(foundation::files::writeFileAtomic(path, bytes, 0600));
        return path;
    }
    // The page drawn at 320 x 240 on white; nullopt-free: a failed draw leaves the white.
    static std::pair<bool, ui::Bitmap> drawn(ui::HtmlPage& page) {
        bool ok = false;
        auto image = ui::drawImage({320, 240}, 1, [&](ui::GraphicsContext& c) {
            c.fillRect({0, 0, 320, 240}, ui::Color::white());
            ok = page.draw(c, {0, 0, 320, 240});
        });
        auto bitmap = image ? ui::decodePng(ui::pngData(*image)) : std::nullopt;
        return {ok, bitmap.value_or(ui::Bitmap{})};
    }
};

// Each costly page on its own: each runs to its budget, and together they would
// outlast a test's time on a loaded machine.
class CostlyPageTest : public PageProcessTest, public ::testing::WithParamInterface<hostile::CostlyPage> {};

TEST_P(CostlyPageTest, IsEndedAtItsBudgetAndShowsAsNotDrawn) {
    const auto& costly = GetParam();
    if (!costly.sideFile.empty()) write(costly.sideFile, costly.sideBytes);
    const auto file = write("page.html", costly.html);
    PageLog log;
    ui::HtmlPage page(costly.html, ui::fileUrlOfPath(file));
    // Read for the dump, then drawn twice, as a load that is dumped and pictured twice.
    const auto text = page.text();
    const auto [first, shot] = drawn(page);
    const auto [second, again] = drawn(page);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(page.text(), "");
    EXPECT_EQ(shot.countDifferent(0, 0, 320, 240, 0xFFFFFFFF), 0);
    // One line says why; the second draw waited for nothing.
    int said = 0;
    for (const auto& line : log.lines())
        if (line.find("the page took longer than") != std::string::npos ||
            line.find("the page's engine stopped") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1) << ::testing::PrintToString(log.lines());
    // The application goes on: its run loop answers, and another page draws.
    bool ran = false;
    dispatch::mainloop::post([&] { ran = true; });
    EXPECT_TRUE(runUntil([&] { return ran; }));
    ui::HtmlPage plain("<p style=\"color:#cc0000\">plain</p>", "about:blank");
    const auto [plainDrawn, plainShot] = drawn(plain);
    EXPECT_TRUE(plainDrawn);
    EXPECT_GT(plainShot.countDifferent(0, 0, 320, 240, 0xFFFFFFFF), 10);
}

INSTANTIATE_TEST_SUITE_P(PageProcess, CostlyPageTest, ::testing::ValuesIn(hostile::costlyPages()),
                         [](const ::testing::TestParamInfo<hostile::CostlyPage>& info) {
                             std::string name = info.param.name;
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(PageProcessTest, AnEngineThatCrashesOrAnswersGarbageFailsThePageWithOneLine) {
    const struct {
        const char* name;
        const char* script;  // the engine's stand-in: a shell script with the socket on descriptor 3
        const char* says;
    } cases[] = {
        {"crashes", "kill -SEGV $$", "the page's engine stopped: it was ended by signal 11"},
        {"exits", "exit 7", "the page's engine stopped: it ended with status 7"},
        {"writes garbage", "printf 'garbage, not a frame' >&3; exec sleep 30", "the page's engine stopped: its answer was malformed"},
        {"claims a huge answer", "printf '\\014\\000\\000\\000\\377\\377\\377\\377' >&3; exec sleep 30",
         "the page's engine stopped: its answer was larger than 16 MiB"},
        {"closes its socket", "exec 3>&-; exec sleep 30", "the page's engine stopped:"},
        {"cannot be started", nullptr, "the page's engine stopped: it could not be started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto engine = root() / (std::string("engine-") + std::to_string(&c - cases));
        if (c.script) {
            ASSERT_TRUE(foundation::files::writeFileAtomic(engine, std::string("#!/bin/sh\n") + c.script + "\n", 0700));
        }
        setenv("LUMENHALL_PAGE_ENGINE", engine.c_str(), 1);
        PageLog log;
        {
            ui::HtmlPage page("<p>a page</p>", "about:blank");
            EXPECT_EQ(page.text(), "");
            EXPECT_FALSE(drawn(page).first);
            EXPECT_FALSE(drawn(page).first);
        }
        unsetenv("LUMENHALL_PAGE_ENGINE");
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(noPageProcessesLeft());
}

// The page drawn through the page process and by the engine in place, into
// the same kind of context, must be the same pixels.
TEST_F(PageProcessTest, APageDrawsPixelForPixelAsTheEngineDrawsItInPlace) {
    write("dot.png", [] {
        auto image = ui::drawImage({6, 6}, 1, [](ui::GraphicsContext& c) { c.fillRect({0, 0, 6, 6}, ui::Color::blue()); });
        const auto data = ui::pngData(*image);
        return std::string(data.begin(), data.end());
    }());
    const auto file = write("page.html",
                            "<html><head><style>body{margin:6px;background:#fffbe6} h3{color:#aa2200;text-align:center}"
                            " td{border:1px solid #888}</style></head><body><h3>《服务协议与隐私声明》</h3>"
                            "<p>Some <b>bold</b>, <i>italic</i> and <a href=\"x\">linked</a> text that wraps over lines"
                            " of the page, with a picture <img src=\"dot.png\"> inside.</p><ul><li>one</li><li>two</li></ul>"
                            "<table><tr><td>1</td><td>2</td></tr></table></body></html>");
    const auto html = *foundation::files::readFile(file);
    const auto address = ui::fileUrlOfPath(file);
    const struct {
        const char* name;
        double scale;
        ui::Rect rect;
        bool clip;    // an outer clip of whole pixels
        bool shaped;  // an outer clip that is not
        bool group;   // drawn inside a group, as a view with alpha is
    } cases[] = {
        {"at scale 1", 1, {0, 0, 300, 220}, false, false, false},
        {"at scale 2, moved", 2, {10, 7, 280, 200}, false, false, false},
        {"at a fraction of a pixel", 2, {10.25, 7.75, 280, 200}, false, false, false},
        {"clipped by the view around it", 2, {0, 0, 300, 220}, true, false, false},
        {"inside a group", 2, {4, 4, 290, 210}, false, false, true},
        {"clipped by a rounded shape", 1, {0, 0, 300, 220}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HtmlPage page(html, address);
        ui::PageEngine engine(html, address);
        const auto picture = [&](const std::function<bool(ui::GraphicsContext&)>& draw) {
            bool ok = false;
            auto image = ui::drawImage({320, 240}, c.scale, [&](ui::GraphicsContext& g) {
                cairo_t* cr = g.impl()->cr;
                g.fillRect({0, 0, 320, 240}, ui::Color::fromHex(0x336699));
                if (c.clip) {
                    cairo_rectangle(cr, 20, 30, 200, 150);
                    cairo_clip(cr);
                }
                if (c.shaped) {
                    cairo_arc(cr, 150, 110, 100, 0, 6.283185307179586);
                    cairo_clip(cr);
                }
                if (c.group) cairo_push_group(cr);
                g.fillRect(c.rect, ui::Color::white());
                ok = draw(g);
                if (c.group) {
                    cairo_pop_group_to_source(cr);
                    cairo_paint_with_alpha(cr, 0.8);
                }
            });
            EXPECT_TRUE(ok);
            return image ? ui::pngData(*image) : foundation::Data{};
        };
        const auto inPlace = picture([&](ui::GraphicsContext& g) { return engine.draw(g.impl()->cr, c.rect); });
        const auto throughProcess = picture([&](ui::GraphicsContext& g) { return page.draw(g, c.rect); });
        const auto a = ui::decodePng(inPlace), b = ui::decodePng(throughProcess);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->pixels.size(), b->pixels.size());
        int differ = 0;
        for (std::size_t i = 0; i < a->pixels.size(); ++i) differ += a->pixels[i] != b->pixels[i];
        // A clip that is no rectangle of whole pixels is laid back through; only its edge may differ.
        if (c.shaped) EXPECT_LT(differ, 2 * 629);
        else EXPECT_EQ(differ, 0);
        // Drawn again, without laying it out again, the same.
        EXPECT_EQ(ui::decodePng(picture([&](ui::GraphicsContext& g) { return page.draw(g, c.rect); }))->pixels, b->pixels);
        EXPECT_EQ(page.text(), engine.text());
    }
}

// A page's process ends with the page; the one started ahead at its draw
// for the next page stays, and the next page takes it.
TEST_F(PageProcessTest, TheProcessEndsWithItsPage) {
    std::vector<pid_t> started;
    {
        ui::HtmlPage page("<p>shown</p>", "about:blank");
        EXPECT_EQ(page.text(), "shown");
        EXPECT_EQ(pageProcesses(), 1) << "a page read for its text starts no other";
        EXPECT_TRUE(drawn(page).first);
        started = pageProcessIds();
        EXPECT_EQ(started.size(), 2u) << "the page's and the next page's";
    }
    std::vector<pid_t> left;
    for (int i = 0; i < 3000 && (left = pageProcessIds()).size() != 1; ++i) usleep(10000);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(std::find(started.begin(), started.end(), left.front()), started.end());
    ui::HtmlPage next("<p>next</p>", "about:blank");
    EXPECT_EQ(next.text(), "next");
    const auto now = pageProcessIds();
    EXPECT_EQ(now, left) << "the next page runs in the process started ahead";
}

// The application of TheProcessEndsWithTheApplication, in a process of its
// own: shows a page, names its page process in the file it is given, and
// waits to be killed.
TEST_F(PageProcessTest, AnApplicationThatShowsAPage) {
    const char* report = std::getenv(kApplicationVariable);
    if (!report) GTEST_SKIP() << "the application of TheProcessEndsWithTheApplication";
    ui::HtmlPage page("<p>shown</p>", "about:blank");
    ASSERT_EQ(page.text(), "shown");
    ASSERT_TRUE(drawn(page).first);
    std::string named;
    for (const pid_t pid : pageProcessIds()) named += std::to_string(pid) + " ";
    ASSERT_TRUE(foundation::files::writeFileAtomic(report, named));
    for (;;) pause();
}

TEST_F(PageProcessTest, TheProcessEndsWithTheApplication) {
    const auto report = root() / "page-process";
    const pid_t application = ::test::startThisProgram(
        kApplicationVariable, report.string(), {"--gtest_filter=PageProcessTest.AnApplicationThatShowsAPage", "--gtest_brief=1"});
    ASSERT_GT(application, 0);
    std::optional<std::string> named;
    for (int i = 0; i < 3000 && !(named = foundation::files::readFile(report)); ++i) usleep(10000);
    ASSERT_TRUE(named);
    // The page's process and the one started ahead for the next page.
    std::vector<pid_t> pages;
    std::istringstream pids(*named);
    for (pid_t pid = 0; pids >> pid;) pages.push_back(pid);
    ASSERT_EQ(pages.size(), 2u) << *named;
    for (const pid_t page : pages) EXPECT_FALSE(ended(page));
    kill(application, SIGKILL);
    (void)::test::exitStatusOf(application);
    for (const pid_t page : pages) {
        bool gone = false;
        for (int i = 0; i < 3000 && !(gone = ended(page)); ++i) usleep(10000);
        EXPECT_TRUE(gone) << page;
    }
}

}  // namespace
