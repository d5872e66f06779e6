// The SQL layer: the serial database queue, the statement builder and the
// checks on names that come from data.

#include <filesystem>
#include <fstream>

#include "tests/veskit/SqlitePeer.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/database/JsonDBer.h"
#include "veskit/database/QZSqlIdentifier.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// store() opens the database lazily on first use and keeps it in store_, so every call in a test
// shares one JsonDBer on store.sqlite.
class SqlStoreTest : public VeskitTest {
protected:
    fs::path database() const { return root() / "store.sqlite"; }
    JsonDBer& store() {
        if (!store_) store_ = JsonDBer::initWithDatabase(database());
        return *store_;
    }
    std::shared_ptr<JsonDBer> store_;
};

TEST(SqlIdentifier, NamesAndColumnLists) {
    const struct {
        std::string_view schema;
        std::optional<std::string> canonical;
    } cases[] = {
        {"ver integer, bw integer, count integer, desc text", "ver integer,bw integer,count integer,desc text"},
        {"key text", "key text"},
        {"p_i TEXT,k_h TEXT,t TEXT,t_s INTEGER", "p_i TEXT,k_h TEXT,t TEXT,t_s INTEGER"},
        {"  a  Blob ,b REAL", "a Blob,b REAL"},
        {"", std::nullopt},
        {"a", std::nullopt},                   // no type
        {"a text,", std::nullopt},             // empty entry
        {"a varchar(10)", std::nullopt},       // type outside the allow-list
        {"a text primary key", std::nullopt},  // constraints are not taken
        {"a text); drop table content; --", std::nullopt},
        {"a-b text", std::nullopt},
    };
    // A parsed list prints canonically: spaces around entries and between name and type collapse
    // to one, and the type keeps its case. Anything without a type, with an empty entry, a type
    // outside the allow-list, a constraint or stray punctuation gives nothing.
    for (const auto& c : cases) {
        auto columns = qzParseColumnList(c.schema);
        EXPECT_EQ(columns ? std::optional(qzColumnListText(*columns)) : std::nullopt, c.canonical) << c.schema;
    }
    // The accepted names use only ASCII letters, digits and underscores; empty, punctuated, spaced
    // or non-ASCII names fail.
    for (std::string_view name : {"info", "com_a_b", "KeywordContent", "x1"}) EXPECT_TRUE(qzIsSafeSqlIdentifier(name));
    for (std::string_view name : {"", "x; drop table content", "a.b", "a-b", "naïve", "a b"})
        EXPECT_FALSE(qzIsSafeSqlIdentifier(name)) << name;
}

TEST_F(SqlStoreTest, StatementsStoreWhatTheQuotedTextWouldHave) {
    ASSERT_TRUE(store().createTableName("t", Value::dict({{"a", "text"}})));
    // Schema and rows are read with the sqlite3 tool, independently of the store.
    auto schema = sqlite::query(database(), "select sql from sqlite_master where name = 't'");
    // A table made from a dictionary gets an autoincrement id column ahead of the given columns.
    EXPECT_EQ(schema[0]["sql"], Value("CREATE TABLE t (id integer primary key autoincrement,a text)"));

    ASSERT_TRUE(store().createTable("content", "key text, n integer"));
    ASSERT_TRUE(store().insertIntoTableName("content", Value::dict({{"key", "abc"}})));
    ASSERT_TRUE(store().insertIntoTableName("content", Value::dict({{"key", "O'Brien"}, {"n", 7}})));
    // 12 lands as the text "12" in the text column, and "8" as the integer 8 in the integer
    // column, because values are bound as text and take the column's affinity. The apostrophe in
    // O'Brien survives.
    ASSERT_TRUE(store().insertIntoTableName("content", Value::dict({{"key", 12}, {"n", "8"}})));
    // Values went in as text and took the column's affinity, as quoted text would.
    EXPECT_EQ(
        sqlite::query(database(), "select id, key, typeof(key) as k, n, typeof(n) as nt from content order by id"),
        *Value::fromJson(R"([{"id":1,"key":"abc","k":"text","n":null,"nt":"null"},
                                   {"id":2,"key":"O'Brien","k":"text","n":7,"nt":"integer"},
                                   {"id":3,"key":"12","k":"text","n":8,"nt":"integer"}])"));

    // The last pair of each dictionary (in key order) selects and sets.
    ASSERT_TRUE(store().updateTableName("content", Value::dict({{"a_unused", "zzz"}, {"key", "O'Brien"}}),
                                        Value::dict({{"key", "ignored"}, {"n", 70}})));
    EXPECT_EQ(sqlite::query(database(), "select n from content where id = 2")[0]["n"], Value(70));

    auto rows = store().selectAllFromTableName("content");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 3u);
    // next() moves to the first row; column lookup ignores case, and an unknown column reads as
    // null.
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->stringForColumn("KEY"), "abc") << "column names match in any case";
    EXPECT_TRUE(rows->columnIsNull("n"));
    EXPECT_TRUE(rows->columnIsNull("no_such_column"));

    EXPECT_TRUE(store().deleAllDatasFromTable("content"));
    EXPECT_EQ(sqlite::query(database(), "select count(*) as n from content")[0]["n"], Value(0));
    EXPECT_TRUE(store().dropTable("content"));
    EXPECT_TRUE(store().dropTable("content")) << "drop uses if exists";
}

TEST_F(SqlStoreTest, FailuresAndHostileNamesChangeNothing) {
    ASSERT_TRUE(store().createTable("content", "key text"));
    ASSERT_TRUE(store().insertIntoTableName("content", Value::dict({{"key", "kept"}})));

    // Selecting from a missing table fails and logs sqlite's error text.
    EXPECT_FALSE(store().selectAllFromTableName("nosuch"));
    EXPECT_NE(logText().find("create table nosuch errmessage: no such table: nosuch"), std::string::npos);

    // Each of these carries a second statement or an unsafe name in a table, column or type, or
    // has nothing to insert or match. All are refused before they reach the table.
    EXPECT_FALSE(store().createTable("x; drop table content", "a text"));
    EXPECT_FALSE(store().createTable("x", "a text); drop table content; --"));
    EXPECT_FALSE(store().createTableName("x", Value::dict({{"a", "text); drop table content; --"}})));
    EXPECT_FALSE(store().createTableName("x", Value::dict({{"a b", "text"}}), "a"));
    EXPECT_FALSE(
        store().insertIntoTableName("content", Value::dict({{"key) values ('x'); drop table content; --", "v"}})));
    EXPECT_FALSE(store().dropTable("content; drop table content"));
    EXPECT_FALSE(store().updateWithSql("delete from content; drop table content"));
    EXPECT_FALSE(store().insertIntoTableName("content", Value::dict()));
    EXPECT_FALSE(store().updateTableName("content", Value::dict(), Value::dict({{"key", "x"}})));
    EXPECT_NE(logText().find("refused table name"), std::string::npos);
    EXPECT_NE(logText().find("more than one statement refused"), std::string::npos);

    // The kept row is still there and no table x was created.
    EXPECT_EQ(sqlite::query(database(), "select key from content"), *Value::fromJson(R"([{"key":"kept"}])"));
    EXPECT_EQ(sqlite::query(database(), "select count(*) as n from sqlite_master where name = 'x'")[0]["n"], Value(0));
}

TEST_F(SqlStoreTest, TransactionKeepsAllOrNothingAndNests) {
    ASSERT_TRUE(store().createTable("t", "v text"));
    // The second insert fails, so the first is rolled back and the transaction answers false.
    EXPECT_FALSE(store().inTransaction([&] {
        EXPECT_TRUE(store().insertIntoTableName("t", Value::dict({{"v", "a"}})));
        return store().insertIntoTableName("nosuch", Value::dict({{"v", "b"}}));
    }));
    EXPECT_TRUE(store().inTransaction([&] {
        EXPECT_TRUE(store().insertIntoTableName("t", Value::dict({{"v", "outer"}})));
        // The inner block answering false undoes only its own insert; the outer one still commits.
        EXPECT_FALSE(store().inTransaction([&] {
            EXPECT_TRUE(store().insertIntoTableName("t", Value::dict({{"v", "inner"}})));
            return false;
        }));
        return true;
    }));
    EXPECT_EQ(sqlite::query(database(), "select v from t"), *Value::fromJson(R"([{"v":"outer"}])"));
}

TEST_F(SqlStoreTest, UnopenableAndTruncatedFiles) {
    JsonDBer nowhere(root() / "no" / "folder" / "x.sqlite");
    // A path whose folder is missing gives no queue, createDatabase answers -1 and statements
    // fail. Pointing the same object at a usable file with createDatabase answers 0 and makes it
    // work.
    EXPECT_FALSE(nowhere.queue());
    EXPECT_EQ(nowhere.createDatabase(root() / "no" / "folder" / "x.sqlite"), -1);
    EXPECT_FALSE(nowhere.createTable("t", "a text"));
    EXPECT_FALSE(nowhere.selectAllFromTableName("t"));
    EXPECT_EQ(nowhere.createDatabase(database()), 0);
    EXPECT_TRUE(nowhere.createTable("t", "a text"));

    // A database cut short: statements fail with a log line; the file stays as it was.
    ASSERT_EQ(sqlite::exec(root() / "cut.sqlite", "create table t (a text); insert into t values ('x');").first, 0);
    std::string whole = peer::readFile(root() / "cut.sqlite");
    // Keeping only the first 60 bytes leaves a file sqlite reports as malformed. The check after
    // the failing calls shows the store does not rewrite it.
    std::ofstream(root() / "cut.sqlite", std::ios::binary | std::ios::trunc) << whole.substr(0, 60);
    JsonDBer cut(root() / "cut.sqlite");
    EXPECT_FALSE(cut.selectAllFromTableName("t"));
    EXPECT_FALSE(cut.insertIntoTableName("t", Value::dict({{"a", "y"}})));
    EXPECT_NE(logText().find("database disk image is malformed"), std::string::npos);
    EXPECT_EQ(peer::readFile(root() / "cut.sqlite"), whole.substr(0, 60));
}

}  // namespace
}  // namespace veskit::test
