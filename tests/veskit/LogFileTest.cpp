/*
 * Checks the framework's text log, its MD5 helper and its write helper by reading the resulting
 * files back with peer::readFile. The log is process state: QZSandboxSDK::load opens
 * Documents/qz_log.txt, and qz_log_init opens a file only while none is open. So the first init in
 * a test decides where every later qz_log_print line goes.
 */
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/veskit/VeskitTest.h"
#include "veskit/NSStringMd5.h"
#include "veskit/QZLog.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/QZWriteHelper.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Data;
using foundation::Value;

// st starts zeroed and the stat result is not checked, so a path that cannot be read gives mode 0
// and fails any 0600 check.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

using LogFileTest = VeskitTest;

TEST_F(LogFileTest, LoadStartsAnEmptyPrivateLog) {
    fs::path log = root() / "Documents" / "qz_log.txt";
    fs::create_directories(log.parent_path());
    // The leftover text must be gone after load, which shows the log is truncated rather than
    // appended to.
    std::ofstream(log) << "lines of the previous run\n";
    QZSandboxSDK::load();
    EXPECT_EQ(peer::readFile(log), "");
    EXPECT_EQ(modeOf(log), 0600u);

    qz_log_init(root().string(), "other.txt");  // already open: nothing
    EXPECT_FALSE(fs::exists(root() / "other.txt"));
    qz_log_print(0, "tag", "value %d", 42);
    std::string text = peer::readFile(log);
    ASSERT_GE(text.size(), 14u);
    // The 14 bytes are a space, the tag, a space, "value 42" and the newline (1 + 3 + 1 + 8 + 1);
    // the level passed is not written.
    EXPECT_EQ(text.substr(text.size() - 14), " tag value 42\n") << text;
}

TEST_F(LogFileTest, LineHeaderPadsTimeButNotDate) {
    // Hour, minute and second are right-aligned in two places with spaces, so 9 becomes " 9". Date
    // fields are not padded, and the header ends with a space before the message.
    EXPECT_EQ(qzLogHeader(2026, 3, 3, 9, 5, 7, "QZ"), "2026-3-3  9: 5: 7 QZ ");
    EXPECT_EQ(qzLogHeader(2026, 12, 31, 23, 59, 58, "t"), "2026-12-31 23:59:58 t ");

    qz_log_init(root().string(), "log.txt");
    // The expected header is built from localtime_r of the same second set on the fake clock, so
    // the test holds in any time zone.
    clock().setWallNow(std::chrono::system_clock::time_point(std::chrono::seconds(1772528707)));
    std::time_t now = 1772528707;
    std::tm local{};
    localtime_r(&now, &local);
    qz_log_print(3, "QZ", "%s", "message");
    EXPECT_EQ(peer::readFile(root() / "log.txt"),
              qzLogHeader(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, "QZ") +
                  "message\n");
}

TEST_F(LogFileTest, LongMessagesAreCutToTheLineBuffer) {
    qz_log_init(root().string(), "log.txt");
    qz_log_print(0, "t", "%s", std::string(3000, 'x').c_str());
    std::string euro;  // three-byte characters are never cut in half
    for (int i = 0; i < 700; ++i) euro += "\xe2\x82\xac";
    qz_log_print(0, "t", "%s", euro.c_str());
    std::string text = peer::readFile(root() / "log.txt");
    std::size_t first = text.find('\n');
    // The 3000-byte message is cut so that header, message and newline take exactly 1024 bytes.
    EXPECT_EQ(first + 1, 1024u);
    std::string second = text.substr(first + 1);
    EXPECT_LE(second.size(), 1024u);
    // 700 three-byte characters make 2100 bytes. The cut lands on a character boundary, so the
    // line may fall short of 1024 bytes but stays valid UTF-8, which toJson checks.
    EXPECT_TRUE(Value(second).toJson()) << "still UTF-8";
}

TEST_F(LogFileTest, LogFileNameMustBeOneComponent) {
    qz_log_init(root().string(), "../escape.txt");
    EXPECT_FALSE(fs::exists(root().parent_path() / "escape.txt"));
    qz_log_init(root().string(), "log.txt");  // still closed, so this opens
    EXPECT_TRUE(fs::exists(root() / "log.txt"));
}

TEST(VeskitMd5, DigestsAsLowercaseHex) {
    EXPECT_EQ(qzmd5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(qzmd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(qzmd5(std::string("a\0b", 3)), qzmd5(std::string("a\0b", 3)));
    EXPECT_NE(qzmd5(std::string("a\0b", 3)), qzmd5("a"));
}

TEST(VeskitWriteHelper, ConvertsHexText) {
    const struct {
        std::string hex;
        std::optional<Data> bytes;
    } cases[] = {
        {"abc", Data{0x0a, 0xbc}},
        {"0a0B", Data{0x0a, 0x0b}},
        {"f", Data{0x0f}},
        {"", std::nullopt},
        {"zz", std::nullopt},
        {"0g", std::nullopt},
    };
    // An odd digit count gets a leading zero nibble ("abc" is 0a bc), and digits of either case
    // are read. Empty text or any non-hex digit gives no data at all.
    for (const auto& c : cases) EXPECT_EQ(QZWriteHelper::convertHexStrToData(c.hex), c.bytes) << c.hex;
    EXPECT_EQ(QZWriteHelper::convertDataToHexStr(Data{0x00, 0x0f, 0xa0}), "000fa0");
    EXPECT_EQ(QZWriteHelper::convertDataToHexStr({}), "");
}

TEST_F(LogFileTest, WriteHelperKeepsJsonFiles) {
    Value dict = Value::dict({{"name", "\xe4\xb8\xad"}, {"list", Value::array({1, 2})}, {"long", std::string(20000, 'y')}});
    fs::path file = root() / "helper.json";
    ASSERT_TRUE(QZWriteHelper::cwriteToFile(file, dict));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(QZWriteHelper::contentDictionaryOfPath(file), dict);
    EXPECT_EQ(QZWriteHelper::contentStringOfPath(file), dict.toJsonPretty());
    // A missing file gives no string, and a dictionary read of it gives nothing. Missing parent
    // folders are not created, so the last write fails.
    EXPECT_FALSE(QZWriteHelper::contentStringOfPath(root() / "missing"));
    EXPECT_TRUE(QZWriteHelper::contentDictionaryOfPath(root() / "missing").isNothing());
    EXPECT_FALSE(QZWriteHelper::cwriteToFile(root() / "no" / "dir" / "x.json", dict));
}

}  // namespace
}  // namespace veskit::test
