// What the engine leaves for the portal: logs, analyses, foreground-monitor
// times and the action audit, read at their places in the shared container.

#include <filesystem>
#include <fstream>

#include "tests/veskit/SqlitePeer.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// Every path below lives in this group's container, as set on the shared file manager in SetUp.
constexpr const char* kGroup = "group.test.veskit";

class EngineRecordsTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        QZFileManager::shared().setAppGroupIdentifier(kGroup);
    }
    QZFileManager& store() { return QZFileManager::shared(); }
    fs::path dir() { return groupContainer(kGroup) / "group" / "dir"; }
    // Per-application logs live under "group/dir/<identifier>/log".
    fs::path log(const std::string& id) { return dir() / id / "log"; }
    void write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The dereference assumes these small dictionaries always serialize to XML.
    std::string plist(const Value& dictionary) { return *dictionary.toXmlPlist(); }
};

TEST_F(EngineRecordsTest, LogsOfAnApplication) {
    fs::create_directories(log("com.a"));
    // The log files are written with the framework's own writer and read back through the store
    // and the SDK.
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(log("com.a") / "keyword.log", "hit: secret"));
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(log("com.a") / "chat.log", "chat text"));
    EXPECT_EQ(store().keywordLog("com.a"), Value("hit: secret"));
    EXPECT_EQ(QZSandboxSDK::chatHistory("com.a"), Value("chat text"));
    // No URL history file exists, so the result is Nothing.
    EXPECT_TRUE(QZSandboxSDK::urlHistory("com.a").isNothing());

    // qzeLog returns optional text, which is empty until the file exists.
    EXPECT_FALSE(QZSandboxSDK::qzeLog("com.a")) << "no log yet";
    write(log("com.a") / "qzelog.txt", "engine 引擎\n");
    EXPECT_EQ(QZSandboxSDK::qzeLog("com.a"), "engine 引擎\n");
    write(log("com.b") / "qzelog.txt", "\xff\xfe");
    // The bytes \xff\xfe are not UTF-8, so no text is returned rather than a lossy one.
    EXPECT_FALSE(store().qzeLog("com.b")) << "not UTF-8";
    QZSandboxSDK::qzeLogClean("com.a");
    EXPECT_FALSE(fs::exists(log("com.a") / "qzelog.txt"));
    // An identifier with ".." gives Nothing.
    EXPECT_TRUE(store().keywordLog("../x").isNothing());
}

TEST_F(EngineRecordsTest, AnalysesAreReadAndPackedForUnzip) {
    fs::path folder = log("com.a") / "analyes";
    write(folder / "a.plist", plist(Value::dict({{"launch", 3}})));
    write(folder / "b.plist", *Value::dict({{"flow", "12kB"}}).toBinaryPlist());
    write(folder / "note.txt", "not a property list");
    write(folder / "sub" / "c.plist", plist(Value::dict({{"deep", 1}})));
    // Besides the two plists, the folder holds a text file, a subfolder and a link to a.plist;
    // none of these may be read as analyses.
    fs::create_symlink(folder / "a.plist", folder / "link.plist");

    // Only a.plist and b.plist, in XML and binary form, are read, in name order.
    EXPECT_EQ(QZAppUtil::appAliveAnalyses("com.a"),
              Value::array({Value::dict({{"launch", 3}}), Value::dict({{"flow", "12kB"}})}));
    auto archive = QZAppUtil::appAliveAnalysesCompressedFile("com.a");
    ASSERT_TRUE(archive);
    // The archive is written into the analyses folder itself as analyes.zip.
    EXPECT_EQ(*archive, folder / "analyes.zip");
    auto [status, listing] = peer::run("unzip -Z1 '" + archive->string() + "'");
    EXPECT_EQ(status, 0);
    // unzip -Z1 lists names only, so the entries are stored flat, without their folder.
    EXPECT_EQ(listing, "a.plist\nb.plist\n");
    // unzip -p extracts to standard output; the entry is byte-identical to the plist that was
    // written.
    EXPECT_EQ(peer::run("unzip -p '" + archive->string() + "' a.plist").second, plist(Value::dict({{"launch", 3}})));

    // Packed again: the earlier archive is no analysis and is not packed into the new one.
    archive = store().appAliveAnalyesCompressedFile("com.a");
    ASSERT_TRUE(archive);
    // The earlier analyes.zip, which sits in the same folder, is neither a plist nor packed into
    // the new archive.
    EXPECT_EQ(peer::run("unzip -Z1 '" + archive->string() + "'").second, "a.plist\nb.plist\n");
    EXPECT_TRUE(fs::exists(folder / "a.plist")) << "the analyses stay until cleared";

    // An empty folder gives an archive without entries.
    auto empty = QZAppUtil::appNetworkFlowCompressedFile("com.a");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, log("com.a") / "netanalyes1" / "analyes.zip");
    // The network-flow folder holds no files, so unzip reports an empty zipfile.
    EXPECT_NE(peer::run("unzip -l '" + empty->string() + "' 2>&1").second.find("zipfile is empty"), std::string::npos);
    EXPECT_EQ(store().appNetworkFlow("com.a"), Value::array());

    // Clearing removes the folder; the next read creates it again, empty.
    QZAppUtil::clearAppAliveAnalyses("com.a");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(store().appAliveAnalyes("com.a"), Value::array());
    EXPECT_TRUE(fs::is_directory(folder)) << "made empty by the next use";
    EXPECT_EQ(store().appAnalysesUrl(std::nullopt), Value::array());
    // Without an identifier there are no analyses and no archive.
    EXPECT_FALSE(store().appAnalysesCompressedFileUrl(std::nullopt));
}

TEST_F(EngineRecordsTest, MonitorTimesOfAnApplication) {
    // The foreground-monitor database lives under common/policy, not under the application's
    // folder.
    fs::path monitor = dir() / "common" / "policy" / "foregroundmonitor.db";
    EXPECT_TRUE(QZAppUtil::appMonitorTimeAnalyses("com.a.b").isNothing()) << "no monitor database";
    fs::create_directories(monitor.parent_path());
    ASSERT_EQ(sqlite::exec(monitor, R"(
        create table com_a_b (id integer primary key autoincrement, PACKAGE text, APP_NAME text, APP_TYPE text,
                              START_TIME text, END_TIME text, VERSION_NAME text, VERSION_CODE text);
        insert into com_a_b values (1, 'com.a.b', 'A', '1', '100', '200', '', '');)")
                  .first,
              0);
    Value exported = QZAppUtil::appMonitorTimeAnalyses("com.a.b");
    EXPECT_EQ(exported["content"]["column"], *Value::fromJson(R"([[1,"com.a.b","A","1","100","200"]])"));
    // A "-" cannot become part of a table name, so nothing is read.
    EXPECT_TRUE(store().appMonitorTimeAnalyses("com-a").isNothing()) << "a name that is no SQL name";

    // Clearing drops the table entirely, unlike an export, which only empties it.
    QZAppUtil::clearAppMonitorTimeTableAnalyses("com.a.b");
    EXPECT_EQ(sqlite::query(monitor, "select count(*) as n from sqlite_master where name = 'com_a_b'")[0]["n"],
              Value(0));
}

TEST_F(EngineRecordsTest, AuditRowsAreHandedOutOnce) {
    fs::path folder = dir() / "Trendex";
    fs::path mark = folder / "tavrix_TrendexRead.plist";
    EXPECT_TRUE(QZSandboxSDK::getAppActionAuditContent().isNothing()) << "no audit database";
    fs::create_directories(folder);
    fs::path audit = folder / "tavrix_Trendex.db";
    ASSERT_EQ(sqlite::exec(audit, R"(
        create table ruletable (id integer primary key autoincrement, pkgName text, gType integer, cType integer,
                                ts text, desc text);
        insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.a', 1, 2, '1700000000123', 'copy');
        insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.b', 3, 4, '1700000000456', 'print');)")
                  .first,
              0);
    // plistutil converts the mark, possibly binary, to XML; a failed conversion or parse gives an
    // empty Value.
    auto markValue = [&] {
        auto [status, xml] = peer::run("plistutil -f xml -i '" + mark.string() + "' -o -");
        auto value = Value::fromPlist(xml);
        return status == 0 && value ? (*value)["appActionRecord"] : Value();
    };
    // Each step may add rows, then checks the export and the mark, which holds the highest id
    // handed out: 2, still 2 with no new rows, then 3.
    const struct {
        const char* newRows;
        const char* column;
        long long markAfter;
    } steps[] = {
        {"", R"([["com.a",1,2,1700000000123,"copy"],["com.b",3,4,1700000000456,"print"]])", 2},
        {"", "[]", 2},
        {"insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.c', 5, 6, '7', 'mail');",
         R"([["com.c",5,6,7,"mail"]])", 3},
    };
    for (const auto& step : steps) {
        if (*step.newRows) {
            ASSERT_EQ(sqlite::exec(audit, step.newRows).first, 0);
        }
        Value exported = QZSandboxSDK::getAppActionAuditContent();
        // Exported rows drop the id, and ts is exported as a number, as the LONG schema says.
        EXPECT_EQ(exported["content"]["column"], *Value::fromJson(step.column)) << step.newRows;
        EXPECT_EQ(exported["content"]["schema"], Value("pkgName TEXT, gType INT, cType INT, ts LONG, desc TEXT"));
        EXPECT_EQ(markValue(), Value(step.markAfter));
    }

    // A database cut short gives nothing and leaves the mark.
    std::string whole = peer::readFile(audit);
    // A database cut to 3000 bytes gives nothing and the mark stays 3, so no row counts as handed
    // out.
    std::ofstream(audit, std::ios::binary | std::ios::trunc) << whole.substr(0, 3000);
    EXPECT_TRUE(store().getAppActionAuditContent().isNothing());
    EXPECT_EQ(markValue(), Value(3));
}

TEST_F(EngineRecordsTest, FirstAuditExportWritesTheMarkWithZero) {
    fs::path folder = dir() / "Trendex";
    fs::create_directories(folder);
    ASSERT_EQ(
        sqlite::exec(folder / "tavrix_Trendex.db",
                     "create table ruletable (id integer primary key, pkgName text, gType integer, cType integer, "
                     "ts text, desc text);")
            .first,
        0);
    // An empty table exports no rows, but the mark file is still written, with 0.
    EXPECT_EQ(store().getAppActionAuditContent()["content"]["column"], Value::array());
    auto stored = Value::fromPlist(peer::readFile(folder / "tavrix_TrendexRead.plist"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, Value::dict({{"appActionRecord", 0}}));
}

}  // namespace
}  // namespace veskit::test
