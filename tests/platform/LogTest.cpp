// The platform's log lines: named and numbered levels, the installed sink, and
// the logging kit as the sink from the moment the library is loaded.

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/system/Xlog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Read while this program's static initialisers run, before any test touches the kit.
const foundation::LogSink* const gSinkAtStart = foundation::logSink();

// Keeps each accepted record as owned strings, so a stored line does not depend on the caller's
// buffers once write returns; message in particular arrives as a string_view.
struct CapturingSink : foundation::LogSink {
    struct Line {
        int level;
        std::string tag, file, function, message;
        int line;
    };
    int threshold = 0;
    std::vector<Line> lines;
    // With threshold 3, the Warning line, the level-3 line and the Fatal line (level 5) pass,
    // while Info and level 1 do not.
    bool accepts(int level) const override { return level >= threshold; }
    void write(const foundation::LogRecord& r, std::string_view message) override {
        lines.push_back({r.level, std::string(r.tag), std::string(r.file), std::string(r.function),
                         std::string(message), r.line});
    }
};

// installLogSink returns the sink it replaced, so restoring previous must hand back &sink. The
// lines are checked only after the old sink is back in place.
TEST(PlatformLog, NamedAndNumberedLevelsReachTheInstalledSink) {
    CapturingSink sink;
    sink.threshold = 3;
    foundation::LogSink* previous = foundation::installLogSink(&sink);
    // here is read on the line just above the first log, so the expected lines are here + 1 and
    // here + 2. Any line inserted between them breaks the check.
    const int here = __LINE__;
    PLATFORM_LOG(foundation::LogLevel::Warning, "named");
    PLATFORM_LOG(3, "numbered");
    PLATFORM_LOG(foundation::LogLevel::Info, "below the threshold");
    PLATFORM_LOG(1, "below too");
    foundation::taggedLog("veskit", foundation::LogLevel::Fatal, "F.cpp", 7, "f", "tagged");
    EXPECT_EQ(foundation::installLogSink(previous), &sink);

    ASSERT_EQ(sink.lines.size(), 3u);
    const struct {
        int level;
        const char* tag;
        int line;
        const char* message;
    } expected[] = {
        {3, "platform", here + 1, "named"}, {3, "platform", here + 2, "numbered"}, {5, "veskit", 7, "tagged"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sink.lines[i].level, expected[i].level) << i;
        EXPECT_EQ(sink.lines[i].tag, expected[i].tag) << i;
        EXPECT_EQ(sink.lines[i].line, expected[i].line) << i;
        EXPECT_EQ(sink.lines[i].message, expected[i].message) << i;
    }
    EXPECT_NE(sink.lines[0].file.find("LogTest.cpp"), std::string::npos);
    // A log inside a TEST body reports TestBody, the function gtest generates for that body.
    EXPECT_EQ(sink.lines[0].function, "TestBody");
}

TEST(PlatformLog, TheKitIsTheSinkFromTheStartAndWritesTheLineAsBefore) {
    // gSinkAtStart was read during static initialisation, so this shows that the kit was the sink
    // before main ran and is still the one in place.
    ASSERT_NE(gSinkAtStart, nullptr);
    EXPECT_EQ(foundation::logSink(), gSinkAtStart);

    test::TempDir dir;
    std::string text;
    {
        test::LogCapture capture(dir.path());  // level information
        PLATFORM_LOG(foundation::LogLevel::Warning, "on the main thread");
        PLATFORM_LOG(foundation::LogLevel::Debug, "filtered by the kit");
        // The thread is joined before text() is read, so its line is already written. Its thread
        // field lacks the main-thread mark.
        std::thread([] { foundation::taggedLog("veskit", 4, "Other.cpp", 12, "work", "on another"); }).join();
        text = capture.text();
    }
    // Level, local time, process 0, thread (marked on the main thread), tag, place, message.
    const std::regex mainLine(R"(\[W\]\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d{4}\]\[0, \d+\*\])"
                              R"(\[platform\]\[LogTest\.cpp:\d+, TestBody\] on the main thread\n)");
    // Level 4 shows as E, and unlike in mainLine, no * follows the thread number.
    const std::regex otherLine(R"(\[E\]\[[^\]]+\]\[0, \d+\]\[veskit\]\[Other\.cpp:12, work\] on another\n)");
    EXPECT_TRUE(std::regex_search(text, mainLine)) << text;
    EXPECT_TRUE(std::regex_search(text, otherLine)) << text;
    // Debug is below the capture's information level, so the kit drops it.
    EXPECT_EQ(text.find("filtered by the kit"), std::string::npos);
}

}  // namespace
