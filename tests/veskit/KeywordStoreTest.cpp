// The keyword store: keyword documents in and out of "keyword.sqlite", and the
// hand-over of the engine's keyword hits.

#include <filesystem>
#include <fstream>

#include "platform/foundation/SharedInstances.h"
#include "tests/veskit/SqlitePeer.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZFileManager.h"
#include "veskit/database/JsonDBHelper.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// The group whose container holds the shared store's keyword.sqlite.
constexpr const char* kGroup = "group.test.veskit";

// A keyword document of one version with the given keywords.
std::string document(int version, std::initializer_list<const char*> keywords, const char* extra = "") {
    // For example, document(2, {"a","b"}) gives info [[2,1,2,"v2"]] and content ["a","b"].
    // Keywords are quoted but not escaped. `extra` is pasted before the final brace to add more
    // tables.
    std::string column;
    for (const char* keyword : keywords) column += std::string(column.empty() ? "" : ",") + "\"" + keyword + "\"";
    return std::string(R"({"info":{"schema":"ver integer, bw integer, count integer, desc text","column":[[)") +
           std::to_string(version) + R"(,1,)" + std::to_string(keywords.size()) + R"(,"v)" + std::to_string(version) +
           R"("]]},"content":{"schema":"key text","column":[)" + column + "]}" + extra + "}";
}

class KeywordStoreTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        // The shared store resolves its database inside this group's container.
        QZFileManager::shared().setAppGroupIdentifier(kGroup);
    }
    JsonDBHelper& store() { return JsonDBHelper::sharedInstance(); }
    fs::path database() {
        return groupContainer(kGroup) / "group" / "dir" / "common" / "policy" / "keyword" / "keyword.sqlite";
    }
    // Overwrites any earlier file of the same name; the import test reuses "keyword.json" for each
    // step.
    fs::path writeFile(const std::string& name, const std::string& text) {
        std::ofstream(root() / name, std::ios::binary) << text;
        return root() / name;
    }
    // Ordered by id, so rows come back in insertion order.
    Value keywords() { return sqlite::query(database(), "select key from content order by id"); }
    Value versions() { return sqlite::query(database(), "select ver from info order by id"); }
};

TEST_F(KeywordStoreTest, DocumentGoesInAndComesBackOut) {
    // The apostrophe keyword checks quoting on insert. The extra table has a schema but no column,
    // so it is created empty.
    ASSERT_TRUE(store().jsonString2DB(document(1, {"alpha", "it's"}, R"(,"extra":{"schema":"a text, n integer"})")));
    // An independent reader finds the rows at the store's place in the container.
    EXPECT_EQ(keywords(), *Value::fromJson(R"([{"key":"alpha"},{"key":"it's"}])"));
    EXPECT_EQ(sqlite::query(database(), "select ver, bw, count, desc from info"),
              *Value::fromJson(R"([{"ver":1,"bw":1,"count":2,"desc":"v1"}])"));
    EXPECT_EQ(sqlite::query(database(), "select count(*) as n from extra")[0]["n"], Value(0));

    // The export covers only info and content; the empty extra table is not in it.
    auto exported = Value::fromJson(store().db2JsonString());
    ASSERT_TRUE(exported);
    EXPECT_EQ(*exported, *Value::fromJson(R"({
        "info":{"schema":"ver integer, bw integer, count integer, desc text","column":[[1,1,2,"v1"]]},
        "content":{"schema":"key text","column":["alpha","it's"]}})"));

    // Emptied and loaded with its own export: the same rows come back.
    const std::string text = store().db2JsonString();
    // The tables themselves are dropped, not just their rows, as the sqlite_master count shows.
    ASSERT_TRUE(store().removeAllFilterKeywords());
    EXPECT_EQ(
        sqlite::query(database(), "select count(*) as n from sqlite_master where name in ('info','content')")[0]["n"],
        Value(0));
    ASSERT_TRUE(store().jsonString2DB(text));
    EXPECT_EQ(*Value::fromJson(store().db2JsonString()), *exported);
    ASSERT_TRUE(store().db2JsonFile(root() / "out.json"));
    EXPECT_EQ(*Value::fromJson(peer::readFile(root() / "out.json")), *exported);
}

// Versions accumulate as rows, and a file is imported only when its version is above the stored
// one. An equal version (2 after 2) is refused.
TEST_F(KeywordStoreTest, FileIsImportedOnlyWhenNewer) {
    const struct {
        std::string file;
        bool imported;
        const char* versionsAfter;  // null: no table
    } steps[] = {
        {R"({"info":{"schema":"ver integer","column":[]},"content":{"schema":"key text","column":["x"]}})", false,
         nullptr},                                       // no info row: version 0, never newer
        {document(1, {"one"}), true, R"([{"ver":1}])"},  // empty database: stored version 0
        {document(2, {"two"}), true, R"([{"ver":1},{"ver":2}])"},
        {document(2, {"again"}), false, R"([{"ver":1},{"ver":2}])"},  // equal: nothing changes
        {document(3, {"three"}), true, R"([{"ver":1},{"ver":2},{"ver":3}])"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(store().jsonFile2DB(writeFile("keyword.json", step.file)), step.imported) << step.file;
        EXPECT_EQ(versions(), step.versionsAfter ? *Value::fromJson(step.versionsAfter) : Value()) << step.file;
    }
    // "again" never arrives because its version equalled the stored one.
    EXPECT_EQ(keywords(), *Value::fromJson(R"([{"key":"one"},{"key":"two"},{"key":"three"}])"));
    EXPECT_FALSE(store().jsonFile2DB(root() / "missing.json"));
    // A file that does not parse is refused like a missing one.
    EXPECT_FALSE(
        store().jsonFile2DB(writeFile("bad.json", std::string("{\"info\":{\"column\":[[9]]},\"x\":\"\xff\"}"))));
}

// Each case is tried through both the plain import and the replacement, and the export must stay
// exactly as before.
TEST_F(KeywordStoreTest, RefusedDocumentsLeaveTheStoredKeywords) {
    ASSERT_TRUE(store().jsonString2DB(document(1, {"kept"})));
    const std::string before = store().db2JsonString();
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"table name", document(2, {"new"}, R"(,"x; drop table content":{"schema":"a text"})")},
        {"column type", document(2, {"new"}, R"(,"extra":{"schema":"a text); drop table content; --"})")},
        {"type outside the list", document(2, {"new"}, R"x(,"extra":{"schema":"a varchar(8)"})x")},
        {"no schema", document(2, {"new"}, R"(,"extra":{"column":[]})")},
        {"short info row",
         R"({"info":{"schema":"ver integer, bw integer, count integer, desc text","column":[[2,1,1]]}})"},
        {"keyword no text", R"({"content":{"schema":"key text","column":[["nested"]]}})"},
        {"create fails after others", document(2, {"new"}, R"(,"extra":{"schema":"id integer"})")},
        {"not JSON", "{"},
        {"empty object", "{}"},
        {"array root", "[1]"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(store().jsonString2DB(c.text)) << c.why;
        EXPECT_FALSE(store().replaceFilterKeywords(c.text)) << c.why;
        EXPECT_EQ(store().db2JsonString(), before) << c.why;
    }
    // "x; drop table content" is 21 characters long.
    EXPECT_NE(logText().find("refused keyword document: a table name of length 21"), std::string::npos);
    EXPECT_NE(logText().find("create table:extra failed!!"), std::string::npos);
    // A replacement whose rows do not fit its tables: the earlier keywords stay.
    EXPECT_FALSE(store().replaceFilterKeywords(
        R"({"content":{"schema":"key text","column":["new"]},"info":{"schema":"ver integer","column":[[2,1,1,"d"]]}})"));
    EXPECT_NE(logText().find("insert into table:info failed!!"), std::string::npos);
    EXPECT_EQ(store().db2JsonString(), before);
    // Nothing from the refused "x…" table names was left behind.
    EXPECT_EQ(sqlite::query(database(), "select count(*) as n from sqlite_master where name like 'x%'")[0]["n"],
              Value(0));

    // A successful replacement swaps both tables wholesale, so only version 5 remains, unlike the
    // accumulating import.
    ASSERT_TRUE(store().replaceFilterKeywords(document(5, {"fresh"})));
    EXPECT_EQ(keywords(), *Value::fromJson(R"([{"key":"fresh"}])"));
    EXPECT_EQ(versions(), *Value::fromJson(R"([{"ver":5}])"));
}

TEST_F(KeywordStoreTest, HitsAreHandedOverOnce) {
    ASSERT_TRUE(store().jsonString2DB(document(1, {"k"})));  // makes the database file
    ASSERT_EQ(sqlite::exec(database(), R"(
        create table KeywordContent (id integer primary key autoincrement, p_i text, k_h text, t text, t_s integer);
        insert into KeywordContent (p_i, k_h, t, t_s) values ('com.a', 'secret', 'chat', 1700000000123);
        insert into KeywordContent (p_i, k_h, t, t_s) values ('com.b', null, 'mail', 5);)")
                  .first,
              0);
    // Hits come back with the declared types upper-cased. The second row stops at its null k_h, so
    // 'mail' and 5 are not returned.
    EXPECT_EQ(store().keywordPhraes(), *Value::fromJson(R"({"content":{
        "column":[["com.a","secret","chat",1700000000123],["com.b"]],
        "schema":"p_i TEXT,k_h TEXT,t TEXT,t_s INTEGER"}})"));
    // The hit table is dropped once read, so the second call returns an empty column.
    EXPECT_EQ(
        sqlite::query(database(), "select count(*) as n from sqlite_master where name = 'KeywordContent'")[0]["n"],
        Value(0));
    EXPECT_EQ(store().keywordPhraes()["content"]["column"], Value::array());
    // After this, the content table is expected to be empty.
    EXPECT_TRUE(store().deleteAllDatasFromTable());
    EXPECT_EQ(keywords(), Value::array());
}

TEST_F(KeywordStoreTest, TruncatedOrMissingDatabase) {
    ASSERT_TRUE(store().jsonString2DB(document(1, {"k"})));
    std::string whole = peer::readFile(database());
    fs::path cut = root() / "cut.sqlite";
    // Only the first 100 bytes of a valid database are kept.
    std::ofstream(cut, std::ios::binary) << whole.substr(0, 100);
    auto helper = JsonDBHelper::initWithDatabaseName(cut);
    EXPECT_FALSE(helper->jsonString2DB(document(2, {"x"})));
    EXPECT_FALSE(helper->jsonFile2DB(writeFile("k.json", document(2, {"x"}))));
    EXPECT_EQ(helper->keywordPhraes()["content"]["column"], Value::array());
    // Failed operations must not rewrite the truncated file.
    EXPECT_EQ(peer::readFile(cut), whole.substr(0, 100));

    // Without a container the shared store has no database and every operation fails.
    foundation::SharedInstances::resetAll();
    QZFileManager::shared().setContainerURL(std::nullopt);
    // With no container URL, model type 7 leaves the shared store without a database.
    QZFileManager::shared().setModelType(7);
    EXPECT_FALSE(store().jsonString2DB(document(1, {"k"})));
    EXPECT_FALSE(store().removeAllFilterKeywords());
    // The first shared instance wins; a later name returns the same object and creates no
    // b.sqlite.
    JsonDBHelper* first = &JsonDBHelper::sharedWithDbName(root() / "a.sqlite");
    EXPECT_EQ(&JsonDBHelper::sharedWithDbName(root() / "b.sqlite"), first);
    EXPECT_FALSE(fs::exists(root() / "b.sqlite"));
}

}  // namespace
}  // namespace veskit::test
