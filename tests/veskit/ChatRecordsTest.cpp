// Hand-over of chat records, screenshots, crash logs and marker files at their
// places in the shared container.

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "tests/veskit/SqlitePeer.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/database/QZDatabase.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

constexpr const char* kGroup = "group.test.veskit";
constexpr const char* kApp = "com.tavrix.demo";
constexpr const char* kTable = "comtavrixdemo";

std::string chatTable(const std::string& table, std::initializer_list<const char*> contents) {
    std::string sql = "create table " + table +
                      " (id integer primary key autoincrement, isSend integer, createTime integer, talker text, "
                      "content text, type integer, talkerId text, groupId text, groupName text, imgKey text, "
                      "msg_status integer);";
    for (const char* content : contents)
        sql += "insert into " + table +
               " (isSend, createTime, talker, content, type, talkerId, groupId, groupName, "
               "imgKey, msg_status) values (0, 5, 'bob', '" +
               content + "', 1, 'b', '', '', '', 1);";
    return sql;
}

Value rowsOf(std::initializer_list<const char*> contents) {
    Value rows = Value::array();
    for (const char* content : contents) rows.append(Value::array({0, 5, "bob", content, 1, "b", "", "", "", 1}));
    return rows;
}

class ChatRecordsTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        QZFileManager::shared().setAppGroupIdentifier(kGroup);
    }
    QZFileManager& store() { return QZFileManager::shared(); }
    fs::path group() { return groupContainer(kGroup) / "group"; }
    fs::path chat(const std::string& id = kApp) { return group() / "chat" / id / "chat"; }
    fs::path database(const char* suffix) { return chat() / (std::string(kTable) + suffix); }
    void makeDatabase(const fs::path& path, std::initializer_list<const char*> contents) {
        fs::create_directories(path.parent_path());
        ASSERT_EQ(sqlite::exec(path, chatTable(kTable, contents)).first, 0);
    }
    void makeFile(const fs::path& path, const std::string& text = "x") {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    Value exportOf(const fs::path& backup, const std::string& id = kApp) {
        auto parsed = Value::fromJson(peer::readFile(backup / (id + "-chat.json")));
        return parsed ? *parsed : Value();
    }
    std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ChatRecordsTest, ExportMovesTheFirstDatabaseAndMediaFolder) {
    makeDatabase(database("_A.sqlite"), {"first", "second"});
    makeDatabase(database("_B.sqlite"), {"later"});
    makeFile(chat() / "media_A" / "pic.jpg", "jpeg");
    makeFile(chat() / "media_B" / "other.jpg");

    auto path = QZSandboxSDK::getRecordChatFilePath(kApp);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (chat() / "chatbak").string());
    // The export is named with the dots kept; the moved database (dots dropped) is gone again.
    EXPECT_EQ(namesIn(*path), (std::vector<std::string>{"com.tavrix.demo-chat.json", "media"}));
    EXPECT_EQ(exportOf(*path), Value::dict({{"content", Value::dict({{"column", rowsOf({"first", "second"})}})}}));
    EXPECT_EQ(peer::readFile(fs::path(*path) / "media" / "pic.jpg"), "jpeg");
    EXPECT_EQ(namesIn(chat()), (std::vector<std::string>{"chatbak", "comtavrixdemo_B.sqlite", "media_B"}))
        << "the second database and media folder stay; no lock file is left";
    EXPECT_EQ(sqlite::query(database("_B.sqlite"), "select content from comtavrixdemo"),
              *Value::fromJson(R"([{"content":"later"}])"));

    // The next export starts from a new folder and takes the second database.
    makeFile(chat() / "chatbak" / "left-over");
    ASSERT_TRUE(store().getRecordChatFilePath(kApp));
    EXPECT_EQ(namesIn(chat() / "chatbak"), (std::vector<std::string>{"com.tavrix.demo-chat.json", "media"}));
    EXPECT_EQ(exportOf(chat() / "chatbak")["content"]["column"], rowsOf({"later"}));

    EXPECT_TRUE(QZSandboxSDK::clearRecordChatFile(kApp));
    EXPECT_FALSE(fs::exists(chat() / "chatbak"));
    EXPECT_FALSE(store().clearChatFile(kApp));
}

TEST_F(ChatRecordsTest, FailedFileDatabaseWhenThereIsNoChatDatabase) {
    fs::create_directories(chat());
    ASSERT_EQ(sqlite::exec(chat() / "rcd_fileFail.db",
                           chatTable("fileFailTable", {}) +
                               "insert into fileFailTable (content, type, imgKey, msg_status) values "
                               "('arrived', 3, 'a1', 1), ('pending', 3, 'k', 0);")
                  .first,
              0);
    auto backup = store().getRecordChatFilePath(kApp);
    ASSERT_TRUE(backup);
    EXPECT_EQ(exportOf(*backup)["content"]["column"],
              Value::array({Value::array({0, 0, "", "arrived", 3, "", "", "", "a1", 1})}));
    EXPECT_EQ(sqlite::query(chat() / "rcd_fileFail.db", "select content from fileFailTable"),
              *Value::fromJson(R"([{"content":"pending"}])"))
        << "the failed-file database stays with the rows still waiting";

    // The variant skips the failed-file export; an empty chat folder gives an empty export folder.
    auto demo = store().qzeDemoGetRecordChatFilePath(kApp);
    ASSERT_TRUE(demo);
    EXPECT_TRUE(namesIn(*demo).empty());
    EXPECT_FALSE(store().getRecordChatFilePath("com.other")) << "no chat folder";
    EXPECT_FALSE(store().getRecordChatFilePath("com.a-b")) << "its table would be no SQL name";
    EXPECT_FALSE(store().getRecordChatFilePath("..")) << "no single path component";
}

TEST_F(ChatRecordsTest, BusyOrDamagedDatabaseStaysWhereItIs) {
    enum class Trouble { LockFile, OpenTransaction, Truncated };
    const struct {
        Trouble trouble;
        const char* logged;
    } cases[] = {
        {Trouble::LockFile, "is locked by another writer; not moved"},
        {Trouble::OpenTransaction, "chat database in use by another writer; not moved"},
        {Trouble::Truncated, "chat database does not read whole; not moved"},
    };
    for (const auto& c : cases) {
        fs::remove_all(chat());
        makeDatabase(database("_A.sqlite"), {"precious"});
        QZDatabase writer;
        if (c.trouble == Trouble::LockFile) {
            makeFile(database("_A.sqlite.lock"), "1767225600");  // another writer's fresh lock
        } else if (c.trouble == Trouble::OpenTransaction) {
            ASSERT_TRUE(writer.open(database("_A.sqlite"), 0));
            ASSERT_TRUE(writer.executeUpdate("begin immediate"));
            ASSERT_TRUE(writer.executeUpdate("insert into comtavrixdemo (content) values ('in flight')"));
        } else {
            std::string whole = peer::readFile(database("_A.sqlite"));
            ASSERT_GT(whole.size(), 8192u);
            std::ofstream(database("_A.sqlite"), std::ios::binary | std::ios::trunc)
                << whole.substr(0, whole.size() - 4096);
        }
        std::string before = peer::readFile(database("_A.sqlite"));
        lockWaits_ = 0;

        auto backup = store().getRecordChatFilePath(kApp);
        ASSERT_TRUE(backup);
        EXPECT_TRUE(namesIn(*backup).empty()) << c.logged;
        EXPECT_EQ(peer::readFile(database("_A.sqlite")), before) << c.logged;
        EXPECT_NE(logText().find(c.logged), std::string::npos) << c.logged;
        EXPECT_EQ(lockWaits_, c.trouble == Trouble::LockFile ? 5 : 0);
        if (c.trouble == Trouble::OpenTransaction) {
            ASSERT_TRUE(writer.executeUpdate("commit"));
            EXPECT_EQ(sqlite::query(database("_A.sqlite"), "select content from comtavrixdemo order by id"),
                      *Value::fromJson(R"([{"content":"precious"},{"content":"in flight"}])"));
        }
        EXPECT_EQ(fs::exists(database("_A.sqlite.lock")), c.trouble == Trouble::LockFile) << c.logged;
    }
}

TEST_F(ChatRecordsTest, DemoApplicationKeepsCopiesInItsDocuments) {
    makeFile(bundle() / "Info.plist", *Value::dict({{"CFBundleIdentifier", "com.tavrix.DODUVIrud"}}).toXmlPlist());
    foundation::bundle::setMainBundlePath(bundle());
    const std::string id = "com.tavrix.DODUVIrud";
    fs::create_directories(chat(id));
    ASSERT_EQ(sqlite::exec(chat(id) / "comtavrixDODUVIrud_A.sqlite", chatTable("comtavrixDODUVIrud", {"hi"})).first, 0);
    makeFile(chat(id) / "media_B" / "v.mp4");
    ASSERT_TRUE(store().getRecordChatFilePath(id));
    fs::path documents = foundation::sandbox::documents();
    EXPECT_EQ(sqlite::query(documents / "comtavrixDODUVIrud1767225600.000000.sqlite",
                            "select content from comtavrixDODUVIrud"),
              *Value::fromJson(R"([{"content":"hi"}])"));
    EXPECT_TRUE(fs::exists(documents / "media" / "v.mp4"));
    EXPECT_EQ(exportOf(chat(id) / "chatbak", id)["content"]["column"], rowsOf({"hi"}));
}

TEST_F(ChatRecordsTest, ScreenshotsCrashLogsAndMarkers) {
    fs::path screens = group() / "dir" / "com.a" / "screenfile";
    EXPECT_EQ(QZSandboxSDK::screenshotFilePath("com.a"), screens.string());
    EXPECT_TRUE(QZSandboxSDK::cleanScreenshotFile("com.a"));
    EXPECT_FALSE(fs::exists(screens)) << "neither reading the path nor cleaning makes the folder";
    makeFile(screens / "1.png");
    makeFile(screens / "day" / "2.png");
    EXPECT_TRUE(store().cleanScreenFile("com.a"));
    EXPECT_TRUE(fs::is_directory(screens));
    EXPECT_TRUE(namesIn(screens).empty());

    fs::path crash = group() / "dir" / "tavrixCrash";
    EXPECT_EQ(QZSandboxSDK::getGroupPathTavrixCrashFolder(), crash.string());
    for (std::optional<std::string> none : {std::optional<std::string>(), std::optional<std::string>("")})
        EXPECT_FALSE(QZSandboxSDK::getGroupPathTavrixCrashFilePathWithBundleID(none));
    EXPECT_FALSE(store().getGroupPathTavrixCrashFilePathWithBundleID("../evil"));
    auto log = QZSandboxSDK::getGroupPathTavrixCrashFilePathWithBundleID("com.a");
    ASSERT_TRUE(log);
    EXPECT_EQ(*log, (crash / "qzcrash_com.a.log").string());
    EXPECT_EQ(peer::readFile(*log), "crashMessage:");
    makeFile(*log, "engine crash report");
    EXPECT_EQ(store().getGroupPathTavrixCrashFilePathWithBundleID("com.a"), log);
    EXPECT_EQ(peer::readFile(*log), "engine crash report") << "a crash log is never overwritten";

    const struct {
        std::optional<std::string> path;
        fs::path expected;
    } markers[] = {
        {QZSandboxSDK::getGateWayVersionFile(), group() / "dir" / "qzGateWayVersion"},
        {QZSandboxSDK::getAppControledListFilePath(), group() / "dir" / "common" / "policy" / "appControledList"},
    };
    for (const auto& marker : markers) {
        ASSERT_TRUE(marker.path) << marker.expected;
        EXPECT_EQ(*marker.path, marker.expected.string());
        EXPECT_EQ(peer::readFile(marker.expected), "");
        makeFile(marker.expected, "kept");
    }
    EXPECT_TRUE(store().getGateWayVersionFile());
    EXPECT_TRUE(store().getAppControledListFilePath());
    for (const auto& marker : markers) EXPECT_EQ(peer::readFile(marker.expected), "kept");

    // Without a container nothing is made.
    store().setContainerURL(std::nullopt);
    store().setModelType(7);
    EXPECT_FALSE(store().screenshotFilePath("com.a"));
    EXPECT_FALSE(store().getGroupPathTavrixCrashFolder());
    EXPECT_FALSE(store().getGateWayVersionFile());
    EXPECT_FALSE(store().getRecordChatFilePath(kApp));
    EXPECT_FALSE(store().clearChatFile(kApp));
    EXPECT_TRUE(store().cleanScreenFile("com.a"));
}

}  // namespace
}  // namespace veskit::test
