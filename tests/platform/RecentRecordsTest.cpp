// What the stand-in records of a session (canOpenURL questions, URLs and
// applications opened, scripts given to a web view, view animations, sounds
// played, install-link outcomes) counts every event and keeps only the last
// ones: a session that asks thousands of questions a minute stays the same size.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/Value.h"
#include "platform/system/AudioPlayer.h"
#include "platform/system/InstallLinks.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "tests/support/LumenhallTest.h"

namespace {

using foundation::RecentRecords;
using foundation::Value;

TEST(RecentRecords, NumbersEveryRecordAndKeepsTheLastOnes) {
    RecentRecords<std::string> records(3);
    EXPECT_EQ(records, std::vector<std::string>{});
    for (int i = 0; i < 5; ++i) records.push_back("r" + std::to_string(i));
    EXPECT_EQ(records.size(), 5u);
    EXPECT_EQ(records.firstKept(), 2u);
    EXPECT_EQ(std::vector<std::string>(records.begin(), records.end()), (std::vector<std::string>{"r2", "r3", "r4"}));
    EXPECT_EQ(records.at(2), "r2");
    EXPECT_EQ(records[4], "r4");
    EXPECT_EQ(records.find(1), nullptr) << "dropped";
    EXPECT_THROW((void)records.at(1), std::out_of_range);
    EXPECT_THROW((void)records.at(5), std::out_of_range) << "never came";
    EXPECT_FALSE(records == (std::vector<std::string>{"r2", "r3", "r4"})) << "equal only to every record";
    records.clear();
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(records.firstKept(), 0u);
}

// A record as read back: how many came, the texts of the kept ones (oldest
// first), and the text of the last one as read by its number.
struct Read {
    std::size_t count = 0;
    std::vector<std::string> kept;
    std::string last;
};

template <class T, class Text>
Read readOf(const RecentRecords<T>& records, Text text) {
    Read read{records.size(), {}, records.empty() ? "" : text(records.at(records.size() - 1))};
    for (const auto& r : records) read.kept.push_back(text(r));
    return read;
}

std::string same(const std::string& s) { return s; }

class RecentRecordsTest : public test::LumenhallTest {};

// Each record of the platform, fed thousands of events through its own
// interface: every event is counted, the last ones are kept in order and by
// their numbers, and what the events answer stays right.
TEST_F(RecentRecordsTest, EachPlatformRecordCountsEveryEventAndKeepsTheLastOnes) {
    constexpr std::size_t kEvents = 3000;
    auto& app = ui::Application::shared();
    app.setCanOpenScheme("otherapp");
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 480});
    auto sound = sys::AudioPlayer::withData(foundation::Data{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "beep");
    ASSERT_TRUE(sound);
    auto& workspace = sys::Workspace::defaultWorkspace();
    for (const char* id : {"com.even", "com.odd"})
        ASSERT_TRUE(workspace.installApplication(Value::dict({{"CFBundleIdentifier", id}})));
    const std::string notALink = "not a download-manifest link with an HTTPS address";

    const struct {
        const char* name;
        std::size_t kept;
        std::function<void(std::size_t)> event;         // event i
        std::function<std::string(std::size_t)> text;   // what event i reads back as
        std::function<Read()> read;
    } cases[] = {
        {"canOpenURL questions", ui::Application::kKeptCanOpenQueries,
         [&](std::size_t i) {
             const bool installed = i % 2 == 0;
             const auto url = (installed ? "otherapp://" : "unknown://") + std::to_string(i);
             EXPECT_EQ(app.canOpenURL(url), installed) << url;
         },
         [](std::size_t i) { return (i % 2 == 0 ? "otherapp://" : "unknown://") + std::to_string(i); },
         [&] { return readOf(app.canOpenQueries(), same); }},
        {"URLs opened", ui::Application::kKeptOpenedURLs,
         [&](std::size_t i) { EXPECT_FALSE(app.openURL("nowhere://" + std::to_string(i))); },
         [](std::size_t i) { return "nowhere://" + std::to_string(i); },
         [&] { return readOf(app.openedURLs(), same); }},
        {"applications opened", sys::Workspace::kKeptOpenedApplications,
         [&](std::size_t i) { EXPECT_TRUE(workspace.openApplicationWithBundleID(i % 2 == 0 ? "com.even" : "com.odd")); },
         [](std::size_t i) { return std::string(i % 2 == 0 ? "com.even" : "com.odd"); },
         [&] { return readOf(workspace.openedApplications(), same); }},
        {"scripts given to a web view", ui::WebView::kKeptScripts,
         [&](std::size_t i) { EXPECT_EQ(web->stringByEvaluatingJavaScript("f(" + std::to_string(i) + ")"), ""); },
         [](std::size_t i) { return "f(" + std::to_string(i) + ")"; },
         [&] { return readOf(web->evaluatedScripts(), same); }},
        {"view animations", ui::View::kKeptAnimations,
         [](std::size_t i) { ui::View::animate(0.001 * static_cast<double>(i + 1), [] {}); },
         [](std::size_t i) { return std::to_string(i + 1) + " ms, completed"; },
         [] {
             return readOf(ui::View::animationHistory(), [](const ui::ViewAnimationRecord& r) {
                 return std::to_string(static_cast<long>(r.duration * 1000 + 0.5)) + " ms" +
                        (r.completed ? ", completed" : "");
             });
         }},
        {"sounds played", sys::AudioPlayer::kKeptPlayedSounds, [&](std::size_t) { EXPECT_TRUE(sound->play()); },
         [](std::size_t) { return std::string("beep"); }, [] { return readOf(sys::AudioPlayer::playedSounds(), same); }},
        {"install-link outcomes", sys::InstallLinks::kKeptResults,
         [](std::size_t i) { sys::InstallLinks::shared().install("https://x/" + std::to_string(i)); },
         [&](std::size_t) { return notALink; },
         [] {
             return readOf(sys::InstallLinks::shared().results(),
                           [](const sys::InstallLinks::Result& r) { return r.reason; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < kEvents; ++i) c.event(i);
        advance(std::chrono::seconds(kEvents));  // what the events posted or scheduled runs
        const Read read = c.read();
        EXPECT_EQ(read.count, kEvents);
        std::vector<std::string> last;
        for (std::size_t i = kEvents - c.kept; i < kEvents; ++i) last.push_back(c.text(i));
        EXPECT_EQ(read.kept, last);
        EXPECT_EQ(read.last, c.text(kEvents - 1));
    }
}

}  // namespace
