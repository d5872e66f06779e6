// The logging facade, the log directory and its maintenance, the app-group
// lookup it needs, and the crash log.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/Xlog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/crashLog/QZCrashLog.h"
#include "utility/log/LogHelper.h"
#include "utility/log/QZMarsXogManager.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Keeps only the permission bits, so 0600 and 0700 compare directly. A path stat cannot reach
// gives 0.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class LoggingTest : public test::LumenhallTest {
protected:
    // Closes the appender and restores the kInfo level and the console setting before the base
    // teardown, so the next test starts with no file open.
    void TearDown() override {
        QZMarsXogManager::appenderclose();
        sys::xlog::setLevel(sys::xlog::kInfo);
        sys::xlog::setConsoleLogOpen(false);
        test::LumenhallTest::TearDown();
    }

    // A bundle with the real Info.plist and, when given, this provisioning profile text.
    void useBundleWithProfile(const std::optional<std::string>& profile) {
        // Only the plist is copied from the source tree; the profile is either written fresh or
        // left absent.
        fs::path bundle = root() / "bundle";
        fs::create_directories(bundle);
        fs::copy_file(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall/resources/Info.plist", bundle / "Info.plist",
                      fs::copy_options::overwrite_existing);
        // The old profile is removed first, so the nullopt case truly has none, even after an
        // earlier call wrote one.
        fs::remove(bundle / "embedded.mobileprovision");
        if (profile) {
            ASSERT_TRUE(foundation::files::writeFileAtomic(bundle / "embedded.mobileprovision", *profile));
        }
        foundation::bundle::setMainBundlePath(bundle);
        // Reset after the switch, so any group or path cached from the old bundle is computed
        // again.
        foundation::SharedInstances::resetAll();
    }

    // Wraps an XML property list between non-XML bytes, the way a signed profile holds it. Lookups
    // must find the plist part inside.
    static std::string profileWithGroups(const std::vector<std::string>& groups) {
        std::string items;
        for (const auto& g : groups) items += "<string>" + g + "</string>";
        return "\x30\x82 signed data <?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Entitlements</key><dict>"
               "<key>com.apple.security.application-groups</key><array>" +
               items + "</array></dict></dict></plist>\n\x01\x02 signature";
    }

    fs::path logDir() { return QZMarsXogManager::logPathInGroup(); }

    // Writes exactly size bytes of 'L'; the size checks below depend only on the byte count.
    void writeFileOfSize(const fs::path& path, std::size_t size) {
        ASSERT_TRUE(foundation::files::writeFileAtomic(path, std::string(size, 'L')));
    }
};

// Once the appender is set up, level 1 is not logged and levels 2 and 4 are.
TEST_F(LoggingTest, ShouldLogFollowsTheKitLevel) {
    QZMarsXogManager::initXlogerFilePath();
    EXPECT_FALSE(LogHelper::shouldLog(1));
    EXPECT_TRUE(LogHelper::shouldLog(2));
    EXPECT_TRUE(LogHelper::shouldLog(4));
}

// The texts of the lines are printf's own, whichever way they are joined.
TEST(LogFormat, LinesReadAsPrintfWritesThem) {
    const char* none = std::getenv("LUMENHALL_NO_SUCH_VARIABLE");  // a null text the compiler cannot see
    const std::string long_(300, 'x');
    const std::string chinese = "版本号不一样";
// printf itself gives each row's expected text, from the same format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    const auto printed = [](const char* format, auto... args) {
        char text[1024];
        std::snprintf(text, sizeof text, format, args...);
        return std::string(text);
    };
    const std::vector<std::pair<std::string, std::string>> rows = {
        {LogHelper::format("no directive"), printed("no directive")},
        {LogHelper::format("%s", ""), printed("%s", "")},
        {LogHelper::format("bundleId = %s", "com.a"), printed("bundleId = %s", "com.a")},
        {LogHelper::format("%s -- %s -- %s", "a", chinese.c_str(), long_.c_str()),
         printed("%s -- %s -- %s", "a", chinese.c_str(), long_.c_str())},
        {LogHelper::format("100%% of %s%%", "it"), printed("100%% of %s%%", "it")},
        {LogHelper::format("%%s stays"), printed("%%s stays")},
        {LogHelper::format("null: %s", none), printed("null: %s", none)},
        {LogHelper::format("%d of %s", 7, "x"), printed("%d of %s", 7, "x")},
        {LogHelper::format("%5s|%.2s|%-3s|", "a", "bcd", "e"), printed("%5s|%.2s|%-3s|", "a", "bcd", "e")},
        {LogHelper::format("%s %ld %x", long_.c_str(), 9L, 255u), printed("%s %ld %x", long_.c_str(), 9L, 255u)},
    };
#pragma GCC diagnostic pop
    // Rows cover escaped percent signs, widths and precision, mixed argument types, multi-byte
    // text and a null text argument.
    for (const auto& [joined, expected] : rows) EXPECT_EQ(joined, expected);
}

TEST_F(LoggingTest, AppGroupComesFromTheProfile) {
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), "group.com.tavrix.lumenhall");  // the bundled stand-in

    const struct {
        std::vector<std::string> groups;
        std::optional<std::string> expected;
    } cases[] = {
        {{"group.b", "group.a", "group.c"}, "group.b"},  // sorted a, b, c: the second
        {{"group.only"}, "group.only"},
        {{}, std::nullopt},
    };
    // Each case builds a fresh bundle and resets the shared instances, so nothing cached from the
    // previous case decides the answer.
    for (const auto& c : cases) {
        useBundleWithProfile(profileWithGroups(c.groups));
        EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), c.expected);
    }

    // No "<plist" at all: an empty dictionary, and the file is read again next time.
    useBundleWithProfile(std::string("no property list here"));
    // A profile without a property list yields an empty dictionary, not a null value.
    EXPECT_EQ(QZAppGroupUtil::getMobileProvision(), foundation::Value(foundation::Value::Dictionary{}));
    ASSERT_TRUE(foundation::files::writeFileAtomic(root() / "bundle/embedded.mobileprovision",
                                                   profileWithGroups({"group.later"})));
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), "group.later");

    // No profile at all: no group, and the log says so.
    useBundleWithProfile(std::nullopt);
    // Collects log output under the test root so the missing-group message can be searched for.
    test::LogCapture log(root() / "capture");
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), std::nullopt);
    // The message is matched exactly as the code writes it, spelling included.
    EXPECT_NE(log.text().find("No app group finded."), std::string::npos);
}

// With a group, the directory is the group container plus "group/dir/", the bundle identifier, and
// "/log/xLog".
TEST_F(LoggingTest, LogDirectoryIsInTheAppGroupAndComputedOnce) {
    fs::path expected = foundation::sandbox::appGroupContainer("group.com.tavrix.lumenhall") /
                        "group/dir/com.tavrix.lumenhall/log/xLog";
    EXPECT_EQ(QZMarsXogManager::logPathInGroup(), expected.string());

    // Kept for the process even when the profile changes...
    foundation::bundle::setMainBundlePath(root() / "nowhere");
    EXPECT_EQ(QZMarsXogManager::logPathInGroup(), expected.string());
    // ...until the shared instances are reset.
    useBundleWithProfile(std::nullopt);
    // With no profile there is no group, and the directory falls back to xLog under documents.
    EXPECT_EQ(QZMarsXogManager::logPathInGroup(), foundation::sandbox::documents().string() + "/xLog");
}

// A record logged before the appender opens is not kept, and a level-1 record is dropped. The file
// is named QZLOG_ plus eight digits, is mode 0600, and sits in a directory of mode 0700.
TEST_F(LoggingTest, AppenderWritesRecordsToAPrivateFile) {
    LogHelper::logWithLevel(2, "QZ", __FILE__, __LINE__, "before", "written before the appender opens");
    QZMarsXogManager::initXlogerFilePath();
    QZLOG("hello 世界");
    QZLOGF("%d apps, %s", 3, "installed");
    LogHelper::logWithLevel(1, "QZ", __FILE__, __LINE__, "debug", "below the level");
    // Flushes so the records are in the file before it is read.
    sys::xlog::flush();

    auto newest = QZMarsXogManager::filteLastestLogFilePath();
    ASSERT_TRUE(newest);
    EXPECT_EQ(fs::path(*newest).parent_path(), logDir());
    EXPECT_TRUE(std::regex_match(fs::path(*newest).filename().string(), std::regex(R"(QZLOG_\d{8}\.xlog)")));
    EXPECT_EQ(modeOf(*newest), 0600u);
    EXPECT_EQ(modeOf(logDir()), 0700u);

    std::string text = readAll(*newest);
    // A record carries the level letter, a timestamp, the QZ tag, the source file name with its
    // line, the test's function name, and then "logInfo:" before the message.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[I\]\[[-0-9: .+]+\]\[0, \d+\*\]\[QZ\]\[LoggingTest\.cpp:\d+, .*AppenderWritesRecordsToAPrivateFile.*\] logInfo:hello 世界\n)")))
        << text;
    EXPECT_NE(text.find("] logInfo:3 apps, installed\n"), std::string::npos);
    EXPECT_EQ(text.find("written before the appender opens"), std::string::npos);
    EXPECT_EQ(text.find("below the level"), std::string::npos);

    // Closing drains what is queued.
    QZLOG("last words");
    // No flush comes before the close, so the line can only be in the file if closing writes out
    // what was still queued.
    QZMarsXogManager::appenderclose();
    EXPECT_NE(readAll(*newest).find("logInfo:last words\n"), std::string::npos);
}

TEST_F(LoggingTest, ConsoleEchoBeforeTheAppenderOpens) {
    // Only console echo is turned on; the appender is never opened in this test, so the record
    // must still reach stderr.
    sys::xlog::setConsoleLogOpen(true);
    testing::internal::CaptureStderr();
    QZLOG("to the console");
    std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[QZ]"), std::string::npos);
    EXPECT_NE(console.find("logInfo:to the console"), std::string::npos);
}

// Eight threads log 500 lines each. Every line must match the pattern whole, with nothing spliced
// in, and each thread's numbers must run 0, 1, 2 and so on, for 4000 lines in all.
TEST_F(LoggingTest, WritersOnManyThreadsKeepWholeLines) {
    QZMarsXogManager::initXlogerFilePath();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) QZLOGF("thread %d line %d", t, i);
        });
    for (auto& thread : threads) thread.join();
    sys::xlog::flush();

    std::istringstream lines(readAll(*QZMarsXogManager::filteLastestLogFilePath()));
    // A thread number not yet seen starts at 0, through the map's default value.
    std::map<int, int> nextOf;  // each thread's lines arrive whole and in its own order
    int count = 0;
    std::string line;
    // One digit is enough for the thread number, because t runs only from 0 to 7.
    std::regex pattern(R"(.*\] logInfo:thread (\d) line (\d+))");
    while (std::getline(lines, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, pattern)) << line;
        int t = std::stoi(m[1]), i = std::stoi(m[2]);
        EXPECT_EQ(i, nextOf[t]++);
        ++count;
    }
    EXPECT_EQ(count, 8 * 500);
}

// Only files directly in the directory count: 5 MB minus 1000 plus 1000 is exactly 5 MB, which is
// not above the limit, so nothing is removed. The 10 MB file in the subfolder is ignored.
TEST_F(LoggingTest, SizePurgeRemovesTheDirectoryAboveFiveMegabytes) {
    const std::size_t fiveMB = 5 * 1024 * 1024;
    writeFileOfSize(logDir() / "QZLOG_1.xlog", fiveMB - 1000);
    writeFileOfSize(logDir() / "QZLOG_2.xlog", 1000);
    writeFileOfSize(logDir() / "older/inner.xlog", 2 * fiveMB);  // a subfolder's content does not count
    QZMarsXogManager::whetherDeleteLogFileBySize();
    EXPECT_TRUE(fs::exists(logDir() / "QZLOG_1.xlog"));  // exactly 5 MB stays

    // One more byte makes 5 MB plus 1, and the whole directory goes, subfolder included.
    writeFileOfSize(logDir() / "QZLOG_3.xlog", 1);
    QZMarsXogManager::whetherDeleteLogFileBySize();
    EXPECT_FALSE(fs::exists(logDir()));

    QZMarsXogManager::whetherDeleteLogFileBySize();  // no directory: nothing happens
    EXPECT_FALSE(fs::exists(logDir()));
}

// The 6 MB file triggers a purge of the directory the open appender writes into. Later records
// must still land in a new newest file.
TEST_F(LoggingTest, AppenderRecreatesItsDirectoryAfterAPurge) {
    QZMarsXogManager::initXlogerFilePath();
    QZLOG("first");
    sys::xlog::flush();
    writeFileOfSize(logDir() / "big.xlog", 6 * 1024 * 1024);
    QZMarsXogManager::whetherDeleteLogFileBySize();
    ASSERT_FALSE(fs::exists(logDir() / "big.xlog"));
    QZLOG("after the purge");
    sys::xlog::flush();
    auto newest = QZMarsXogManager::filteLastestLogFilePath();
    ASSERT_TRUE(newest);
    EXPECT_NE(readAll(*newest).find("logInfo:after the purge"), std::string::npos);
}

// With no directory, and with an empty one, there is no newest file.
TEST_F(LoggingTest, NewestLogFileSortsNumbersByValue) {
    EXPECT_EQ(QZMarsXogManager::filteLastestLogFilePath(), std::nullopt);  // no directory
    ASSERT_TRUE(foundation::files::createDirectories(logDir()));
    EXPECT_EQ(QZMarsXogManager::filteLastestLogFilePath(), std::nullopt);  // empty

    const struct {
        std::vector<std::string> names;
        std::string newest;
    } cases[] = {
        {{"QZLOG_9.xlog", "QZLOG_10.xlog"}, "QZLOG_10.xlog"},
        {{"QZLOG_20260102.xlog", "QZLOG_20251231.xlog"}, "QZLOG_20260102.xlog"},
        {{"QZLOG_10.xlog", "qzlog_2.xlog"}, "QZLOG_10.xlog"},  // case does not decide
        {{"qzlog_3.xlog", "QZLOG_2.xlog"}, "qzlog_3.xlog"},
        {{"ＱＺLOG_3.xlog", "QZLOG_2.xlog"}, "ＱＺLOG_3.xlog"},  // nor does width
        {{"QZLOG_a2.xlog", "QZLOG_A10.xlog", "QZLOG_a9.xlog"}, "QZLOG_A10.xlog"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty directory, so only its own names compete.
        fs::remove_all(logDir());
        for (const auto& name : c.names) writeFileOfSize(logDir() / name, 1);
        EXPECT_EQ(QZMarsXogManager::filteLastestLogFilePath(), (logDir() / c.newest).string());
    }
}

using CrashLogDeathTest = LoggingTest;

// Throws from a thread of its own, where nothing catches it.
void crashWith(const std::exception_ptr& exception) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // TZ is set to UTC just before this call, so the recorded time reads the same on every
    // machine.
    QZCrashLog::sharedInstance().writeCrashLog();
    QZCrashLog::sharedInstance().writeCrashLog();  // installing twice keeps one handler
    // The exception is rethrown on a new thread where nothing catches it. The process dies after
    // the installed handler has written its record.
    std::thread([exception] { std::rethrow_exception(exception); }).join();
}

// Each EXPECT_DEATH runs the crash in a child process. The crash log file is what carries the
// child's record back to the parent for checking.
TEST_F(CrashLogDeathTest, UncaughtExceptionsAppendToTheCrashLog) {
    // 2024-12-30 falls in week 1 of 2025: the record must still say 2024.
    clock().setWallNow(std::chrono::system_clock::time_point(std::chrono::seconds(1735560245)));  // 12:04:05 UTC
    fs::path crashLog = foundation::sandbox::documents() / "crash.log";

    EXPECT_DEATH(crashWith(std::make_exception_ptr(std::runtime_error("disk on fire"))), "");
    std::string first = readAll(crashLog);
    // rfind(…, 0) == 0 checks that the file starts with this text: a header marker, the reason,
    // the time, the exception type, and the opening of a stack list of quoted frames.
    EXPECT_EQ(first.rfind("开始了:\rException reason：disk on fire\n2024-12-30 12:04:05\n"
                          "Exception name：std::runtime_error\nException stack：(\n    \"",
                          0),
              0u)
        << first;
    // The record ends with a closing quote, a newline, and ")" on its own line.
    EXPECT_TRUE(first.ends_with("\"\n)\n"));

    EXPECT_DEATH(crashWith(std::make_exception_ptr(std::out_of_range("index 7"))), "");
    std::string both = readAll(crashLog);
    // After the second crash, the whole first record is still the prefix, so records are appended
    // and never rewritten.
    EXPECT_EQ(both.rfind(first, 0), 0u);  // appended, the first record kept
    // find equals rfind, so the marker appears only once: the second record is written without it.
    EXPECT_EQ(both.find("开始了"), both.rfind("开始了"));
    // The second record's reason, time and type are searched for only after the end of the first
    // record.
    EXPECT_NE(both.find("Exception reason：index 7\n2024-12-30 12:04:05\nException name：std::out_of_range\n", first.size()),
              std::string::npos);
}

}  // namespace
