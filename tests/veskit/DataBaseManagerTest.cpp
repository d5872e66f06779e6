// The chat export with its failed-file database, and the monitor-time export.

#include <filesystem>
#include <fstream>

#include "tests/veskit/SqlitePeer.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/database/QZDataBaseManager.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// The chat table and the failed-file table share this column list, so rows can move between them
// unchanged; id and thumb are stored but never appear in the exported rows.
constexpr const char* kChatColumns =
    "(id integer primary key autoincrement, isSend integer, createTime integer, talker text, content text, "
    "type integer, talkerId text, groupId text, groupName text, imgKey text, msg_status integer, thumb blob)";

// One chat row as the engine writes it.
std::string chatInsert(const std::string& table, int type, int status, const std::string& content,
                       const std::string& imgKey, const std::string& thumb = "null") {
    // Values are spliced in as text, so content and imgKey must hold no quote; thumb is a SQL
    // literal, either null or a blob such as x'00ff10'.
    return "insert into " + table +
           " (isSend, createTime, talker, content, type, talkerId, groupId, groupName, imgKey, msg_status, thumb) "
           "values (1, 1700000000123, 'ann', '" +
           content + "', " + std::to_string(type) + ", 't1', 'g1', 'group', '" + imgKey + "', " +
           std::to_string(status) + ", " + thumb + ");";
}

// The chat row the export gives for such an insert.
Value chatRow(int type, int status, const std::string& content, const std::string& imgKey) {
    // The export order is isSend, createTime, talker, content, type, talkerId, groupId, groupName,
    // imgKey, msg_status; createTime needs LL because it exceeds 32 bits.
    return Value::array({1, 1700000000123LL, "ann", content, type, "t1", "g1", "group", imgKey, status});
}

class DataBaseManagerTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        // The chat database lives in chat/chatbak, while the failed-file database sits one level
        // up in chat.
        fs::create_directories(chat() / "chatbak");
    }
    fs::path chat() const { return root() / "chat"; }
    fs::path chatDb() const { return chat() / "chatbak" / "coma.sqlite"; }
    fs::path failDb() const { return chat() / "rcd_fileFail.db"; }
    // The optional inserts run in the same script right after the create statement; the first
    // member of the result is the status, and 0 means success.
    void makeFailDb(const std::string& rows = "") {
        ASSERT_EQ(sqlite::exec(failDb(), std::string("create table fileFailTable ") + kChatColumns + ";" + rows).first,
                  0);
    }
    // The same manager instance serves every test.
    QZDataBaseManager& manager() { return QZDataBaseManager::shareManger(); }
};

TEST_F(DataBaseManagerTest, ChatExportPutsArrivedFilesFirstAndRemembersPendingMedia) {
    // The failed-file rows are: an image with status 1 and a key, an image with status 0 and a
    // key, and a type-2 row with status 2 and no key.
    makeFailDb(chatInsert("fileFailTable", 3, 1, "arrived", "k1") + chatInsert("fileFailTable", 3, 0, "waiting", "k0") +
               chatInsert("fileFailTable", 2, 2, "no key", ""));
    ASSERT_EQ(sqlite::exec(chatDb(), std::string("create table coma ") + kChatColumns + ";" +
                                         chatInsert("coma", 1, 0, "text", "") +
                                         chatInsert("coma", 3, 0, "image pending", "k2", "x'00ff10'") +
                                         chatInsert("coma", 3, 1, "image ok", "k3"))
                  .first,
              0);

    // Failed-file rows with a nonzero msg_status come first, in id order, followed by every chat
    // row in insert order; the waiting row (status 0) is held back.
    Value exported = manager().createJsonWithDbName(chatDb(), std::string("coma"));
    EXPECT_EQ(
        exported,
        Value::dict(
            {{"content",
              Value::dict({{"column", Value::array({chatRow(3, 1, "arrived", "k1"), chatRow(2, 2, "no key", ""),
                                                    chatRow(1, 0, "text", ""), chatRow(3, 0, "image pending", "k2"),
                                                    chatRow(3, 1, "image ok", "k3")})}})}}));
    // The arrived row left the failed-file database; the pending image came in, its thumbnail still a blob.
    EXPECT_EQ(sqlite::query(failDb(),
                            "select content, imgKey, msg_status, typeof(thumb) as tt, hex(thumb) as th "
                            "from fileFailTable order by id"),
              *Value::fromJson(R"([{"content":"waiting","imgKey":"k0","msg_status":0,"tt":"null","th":""},
                                   {"content":"no key","imgKey":"","msg_status":2,"tt":"null","th":""},
                                   {"content":"image pending","imgKey":"k2","msg_status":0,"tt":"blob","th":"00FF10"}])"));

    // With the failed-file table itself only its complete rows come out.
    EXPECT_EQ(manager().createJsonWithDbName(failDb(), std::string(kFileFailTable))["content"]["column"],
              Value::array({chatRow(2, 2, "no key", "")}));
}

TEST_F(DataBaseManagerTest, WithoutFailedFileDatabaseOnlyTheChatTable) {
    ASSERT_EQ(sqlite::exec(chatDb(), std::string("create table coma ") + kChatColumns + ";" +
                                         chatInsert("coma", 3, 0, "image pending", "k2"))
                  .first,
              0);
    // No rcd_fileFail.db sits beside chatbak, so the lookup gives nothing.
    EXPECT_TRUE(manager().selectFileFailDBOkChatDatasWithPath(chatDb()).isNothing());
    EXPECT_EQ(manager().createJsonWithDbName(chatDb(), std::string("coma"))["content"]["column"],
              Value::array({chatRow(3, 0, "image pending", "k2")}));
    // The export did not create a failed-file database to hold the pending image.
    EXPECT_FALSE(fs::exists(failDb()));
    // Without a table name the export is an empty column list rather than an error.
    EXPECT_EQ(manager().createJsonWithDbName(chatDb(), std::nullopt), *Value::fromJson(R"({"content":{"column":[]}})"));
    // A table name that carries SQL gives no rows, and the count that follows shows the table was
    // not dropped.
    EXPECT_EQ(manager().createJsonWithDbName(chatDb(), std::string("coma; drop table coma"))["content"]["column"],
              Value::array());
    EXPECT_EQ(sqlite::query(chatDb(), "select count(*) as n from coma")[0]["n"], Value(1));
}

TEST(FileFailDatabase, SitsBesideTheExportFolder) {
    const struct {
        fs::path chat;
        fs::path failed;
    } cases[] = {
        {"/c/app/chat/chatbak/coma.sqlite", "/c/app/chat/rcd_fileFail.db"},
        {"/c/app/chat/rcd_fileFail.db", "/c/app/chat/rcd_fileFail.db"},
        {"/c/app/chat/coma_A.sqlite", "/c/app/chat"},  // a folder: no failed-file database
        {"/c/chatbak/x/coma.sqlite", "/c/chatbak/x"},
    };
    // A file inside a chatbak folder maps to rcd_fileFail.db in the folder above, and the
    // failed-file database maps to itself; any other path maps to its own parent folder, and that
    // holds even under a chatbak further up.
    for (const auto& c : cases) EXPECT_EQ(QZDataBaseManager::fileFailDatabasePath(c.chat), c.failed) << c.chat;
}

TEST_F(DataBaseManagerTest, MonitorRowsOfSixAndSevenValuesAndOnlyTheRowsReadLeave) {
    fs::path monitor = root() / "foregroundmonitor.db";
    // The rows cover a full version, an empty VERSION_NAME, null versions and a null APP_NAME;
    // old_engine has no version columns at all.
    ASSERT_EQ(sqlite::exec(monitor, R"(
        create table com_a_b (id integer primary key autoincrement, PACKAGE text, APP_NAME text, APP_TYPE text,
                              START_TIME text, END_TIME text, VERSION_NAME text, VERSION_CODE text);
        insert into com_a_b values (1, 'com.a.b', 'A', '1', '100', '200', '2.1', '21');
        insert into com_a_b values (2, 'com.a.b', 'A', '1', '300', '400', '', '21');
        insert into com_a_b values (3, 'com.a.b', 'A', '1', '500', '600', null, null);
        insert into com_a_b values (4, 'com.a.b', null, '1', '700', '800', '2.2', '22');
        create table old_engine (id integer primary key, PACKAGE text, APP_NAME text, APP_TYPE text,
                                 START_TIME text, END_TIME text);
        insert into old_engine values (9, 'p', 'n', 't', 's', 'e');)")
                  .first,
              0);
    // A row carries a seventh value, VERSION_NAME, only when that value is non-empty; a null
    // APP_NAME exports as "", and VERSION_CODE is never exported.
    const struct {
        std::string table;
        const char* column;
    } cases[] = {
        {"com_a_b", R"([[1,"com.a.b","A","1","100","200","2.1"],[2,"com.a.b","A","1","300","400"],
                        [3,"com.a.b","A","1","500","600"],[4,"com.a.b","","1","700","800","2.2"]])"},
        {"old_engine", R"([[9,"p","n","t","s","e"]])"},
        {"missing", "[]"},
        {"com.a.b", "[]"},  // refused name
    };
    for (const auto& c : cases) {
        // Each export also empties the table it read, so a table is exported only once in this
        // loop.
        Value exported = QZDataBaseManager::createMonitorTimeJsonWithDbPath(monitor, c.table);
        EXPECT_EQ(exported["content"]["column"], *Value::fromJson(c.column)) << c.table;
        // The schema is the same constant for every table, even a missing or refused one.
        EXPECT_EQ(exported["content"]["schema"], Value(kMonitorTimeSchema));
    }
    // The tables stay, emptied; a row the engine writes afterwards goes out with the next export.
    ASSERT_EQ(
        sqlite::exec(monitor, "insert into com_a_b values (5, 'com.a.b', 'A', '1', '900', '950', '3', '3');").first, 0);
    // The loop emptied com_a_b, so only row 5 comes out; the second export right after finds
    // nothing.
    EXPECT_EQ(QZDataBaseManager::createMonitorTimeJsonWithDbPath(monitor, "com_a_b")["content"]["column"],
              *Value::fromJson(R"([[5,"com.a.b","A","1","900","950","3"]])"));
    EXPECT_EQ(QZDataBaseManager::createMonitorTimeJsonWithDbPath(monitor, "com_a_b")["content"]["column"],
              Value::array());
    EXPECT_NE(logText().find("删除成功"), std::string::npos);

    // A database cut short gives an empty export and stays as it was.
    std::string whole = peer::readFile(monitor);
    // Cutting the database to its first 5000 bytes makes it unreadable; the export must neither
    // return rows nor rewrite the file.
    std::ofstream(monitor, std::ios::binary | std::ios::trunc) << whole.substr(0, 5000);
    EXPECT_EQ(QZDataBaseManager::createMonitorTimeJsonWithDbPath(monitor, "old_engine")["content"]["column"],
              Value::array());
    EXPECT_EQ(peer::readFile(monitor), whole.substr(0, 5000));
}

TEST_F(DataBaseManagerTest, GenericQueryAndUpdateBindTheirValues) {
    fs::path db = root() / "generic.db";
    ASSERT_TRUE(manager().updateFromDatabase(db, "create table t (id integer primary key, v text)"));
    // The value holds a quote and a drop statement, but it is bound to "?", so it is stored
    // literally and the table survives.
    ASSERT_TRUE(manager().updateFromDatabase(db, "insert into t (v) values (?)", {Value("x'); drop table t; --")}));
    auto rows = manager().queryFromDatabaseSqlStr(db, "select v from t where id > ?", {Value(0)});
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->stringForColumn("v"), "x'); drop table t; --");
    // A bare table name is accepted, and a name followed by a clause is refused.
    EXPECT_TRUE(manager().queryFromDatabaseTable(db, "t"));
    EXPECT_FALSE(manager().queryFromDatabaseTable(db, "t where 1"));
    // Failing SQL is reported as false rather than thrown.
    EXPECT_FALSE(manager().updateFromDatabase(db, "drop table nosuch"));
    // The manager's queue points at the database it last opened.
    EXPECT_EQ(manager().queue()->path(), db);
}

}  // namespace
}  // namespace veskit::test
