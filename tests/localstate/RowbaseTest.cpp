// The model-to-table layer over the application database: table layouts as
// the sqlite3 tool reads them, rows written and read back, batch failures,
// refused names, transactions on the serial queue, and damaged files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "library/Rowbase/Rowbase.h"
#include "model/reflection/ModelRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/Queue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

// Base model with one property; the layout test expects no column for it in tables made from
// RowRecord, and the round trip reads it back as none.
class RowRecordBase : public ReflectiveObject {
public:
    std::optional<std::string> inheritedNote;

    static const ModelClass& reflection() {
        // Built once on the first call and reused afterwards; it has no parent, and RowRecord
        // names it as its parent.
        static const ModelClass cls = ModelClass::make<RowRecordBase>("RowRecordBase", nullptr, {
            modelProperty("inheritedNote", &RowRecordBase::inheritedNote),
        });
        return cls;
    }
    // Answers the static description, so code holding only a ReflectiveObject still reaches this
    // class's properties.
    const ModelClass& modelClass() const override { return reflection(); }
};

// An application row: texts, numbers of several kinds, bytes, and properties
// that have no column (array, dictionary, date).
class RowRecord : public RowRecordBase {
public:
    std::optional<std::string> pkgName;
    std::optional<std::string> appName;
    // Plain numbers have no none state, so a default-made record still writes them; for example,
    // the empty record in the batch test writes appId 0.
    int appId = 0;
    std::int64_t timestamp = 0;
    bool appGuard = false;
    unsigned short appStatus = 0;
    double score = 0;
    float ratio = 0;
    // Optional, yet the sparse round trip expects a NULL INTEGER column to read back as 0 and not
    // as none.
    std::optional<std::int64_t> count;
    std::optional<foundation::Data> icon;
    // tags and extra are given the Array and Dictionary types below, and modified is a date; the
    // layout test shows that none of the three gets a column.
    Value tags;
    Value extra;
    foundation::Date modified;

    static const ModelClass& reflection() {
        // The parent is RowRecordBase, but only these own properties that have a column type
        // become columns, in this order, as the expected schema shows.
        static const ModelClass cls = ModelClass::make<RowRecord>("RowRecord", &RowRecordBase::reflection(), {
            modelProperty("pkgName", &RowRecord::pkgName),
            modelProperty("appName", &RowRecord::appName),
            modelProperty("appId", &RowRecord::appId),
            modelProperty("timestamp", &RowRecord::timestamp),
            modelProperty("appGuard", &RowRecord::appGuard),
            modelProperty("appStatus", &RowRecord::appStatus),
            modelProperty("score", &RowRecord::score),
            modelProperty("ratio", &RowRecord::ratio),
            modelProperty("count", &RowRecord::count),
            modelProperty("icon", &RowRecord::icon),
            modelProperty("tags", &RowRecord::tags, PropertyType::Array),
            modelProperty("extra", &RowRecord::extra, PropertyType::Dictionary),
            modelProperty("modified", &RowRecord::modified),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
};

// The class-name forms, such as vt_createTable(..., "RowRecord") and vt_lookupTable(...,
// "RowRecord"), are passed this name in the tests.
LUMENHALL_REGISTER_MODEL(RowRecord);

// A later version of the record with one more column.
class RowRecordV2 : public RowRecord {
public:
    std::optional<std::string> urlScheme;
    static const ModelClass& reflection() {
        // Declared with no parent and only three properties, so its tables hold pkid, pkgName,
        // appId and urlScheme, even though the C++ class derives from RowRecord.
        static const ModelClass cls = ModelClass::make<RowRecordV2>("RowRecordV2", nullptr, {
            modelProperty("pkgName", &RowRecordV2::pkgName),
            modelProperty("appId", &RowRecordV2::appId),
            modelProperty("urlScheme", &RowRecordV2::urlScheme),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
};

LUMENHALL_REGISTER_MODEL(RowRecordV2);

// Sets pkgName, appId and appName "App <appId>"; for example, record("a", 5) gives appName "App
// 5". Every other field keeps its default.
std::shared_ptr<RowRecord> record(std::string pkg, int appId) {
    auto r = std::make_shared<RowRecord>();
    r->pkgName = std::move(pkg);
    r->appName = "App " + std::to_string(appId);
    r->appId = appId;
    return r;
}

// Runs the sqlite3 tool on the database file and answers what it printed.
std::string sqliteTool(const fs::path& db, const std::string& command) {
    // The path goes inside single quotes and the command inside double quotes for the shell, and
    // stderr is merged in, so a tool error shows up in the answer and fails the comparison.
    std::string line = "sqlite3 -batch '" + db.string() + "' \"" + command + "\" 2>&1";
    std::string out;
    // If the tool cannot be started, the answer stays empty and the expectations fail instead of
    // crashing.
    if (FILE* p = ::popen(line.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class RowbaseTest : public test::LumenhallTest {
protected:
    // The test stops in SetUp if no shared instance can be had, so every test body may use db_
    // directly.
    void SetUp() override {
        test::LumenhallTest::SetUp();
        db_ = Rowbase::shareDatabase();
        ASSERT_TRUE(db_);
    }
    void TearDown() override {
        // Releases the fixture's reference before the base tear-down runs.
        db_.reset();
        test::LumenhallTest::TearDown();
    }
    std::shared_ptr<Rowbase> db_;
};

TEST_F(RowbaseTest, SharedInstanceLivesOnItsFirstFile) {
    EXPECT_EQ(db_->dbPath(), foundation::sandbox::documents() / "zid.sqlite");
    EXPECT_TRUE(fs::exists(db_->dbPath()));
    // A second call with another name and folder returns the same instance, still on its first
    // file, and never creates other.sqlite.
    auto again = Rowbase::shareDatabase("other.sqlite", root());
    EXPECT_EQ(again, db_);
    EXPECT_EQ(again->dbPath(), foundation::sandbox::documents() / "zid.sqlite");
    EXPECT_FALSE(fs::exists(root() / "other.sqlite"));

    // A closed connection fails every operation until the family opens it again.
    ASSERT_TRUE(db_->vt_createTable("t", {{"a", "TEXT"}}));
    // After close every operation fails. shareDatabase hands back the same object opened again,
    // and table t is still there because it lives in the file.
    EXPECT_TRUE(db_->close());
    EXPECT_FALSE(db_->vt_isExistTable("t"));
    EXPECT_FALSE(db_->vt_insertTable("t", Rowbase::Dictionary{{"a", "x"}}));
    EXPECT_EQ(Rowbase::shareDatabase(), db_);
    EXPECT_TRUE(db_->vt_isExistTable("t"));
}

// The database holds the user's rows: made readable by its owner only,
// whatever the process's file-creation mask allows.
TEST_F(RowbaseTest, DatabaseFileIsMadeForTheOwnerOnly) {
    // Drops every holder of the instance and deletes the file, so the next shareDatabase has to
    // create it afresh.
    db_.reset();
    foundation::SharedInstances::resetAll();
    const fs::path file = foundation::sandbox::documents() / "zid.sqlite";
    fs::remove(file);
    // With the mask at 0 the mask removes no permission bits, so the 0600 checked below has to
    // come from the database code itself; the old mask is put back right after.
    const mode_t mask = ::umask(0);
    auto db = Rowbase::shareDatabase();
    ::umask(mask);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->vt_createTable("t", {{"a", "TEXT"}}));
    ASSERT_TRUE(db->vt_insertTable("t", Rowbase::Dictionary{{"a", "x"}}));
    EXPECT_EQ(db->dbPath(), file);
    // Masking with perms::all leaves out the setuid, setgid and sticky bits, so only the owner,
    // group and other bits are compared.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RowbaseTest, UnopenableDatabaseGivesNothingAndALogLine) {
    // Without the reset an existing instance would be returned and no open would be attempted.
    foundation::SharedInstances::resetAll();
    test::LogCapture log(root() / "log");
    // A folder that does not exist, and a name that climbs out with "..", both give no instance,
    // and the log line is checked below.
    EXPECT_FALSE(Rowbase::shareDatabase("zid.sqlite", root() / "no" / "such" / "folder"));
    EXPECT_FALSE(Rowbase::shareDatabase("../escape.sqlite", std::nullopt));
    EXPECT_NE(log.text().find("database can not open !"), std::string::npos);
    // A later call tries again and succeeds.
    EXPECT_TRUE(Rowbase::shareDatabase());
    // initWithDBName makes a separate instance, so it fails on a missing folder and succeeds on
    // root() without replacing the shared one.
    EXPECT_FALSE(Rowbase::initWithDBName("zid.sqlite", root() / "missing"));
    auto own = Rowbase::initWithDBName("own.sqlite", root());
    ASSERT_TRUE(own);
    EXPECT_NE(own, Rowbase::shareDatabase());
}

TEST_F(RowbaseTest, TableLayoutsAsTheSqliteToolReadsThem) {
    // The class-name form; the expected schema has two blanks after "pkid", the same as the
    // dictionary builder.
    ASSERT_TRUE(db_->vt_createTable("appList42", "RowRecord"));
    // Own properties with a column type, in declaration order; none for the
    // array, dictionary, date or inherited properties.
    EXPECT_EQ(sqliteTool(db_->dbPath(), ".schema appList42"),
              "CREATE TABLE appList42 (pkid  INTEGER PRIMARY KEY, pkgName TEXT, appName TEXT, appId INTEGER, "
              "timestamp INTEGER, appGuard INTEGER, appStatus INTEGER, score REAL, ratio REAL, count INTEGER, "
              "icon BLOB);\n");

    // Dictionary form: "pkid" and excluded names are left out, the list still closes.
    ASSERT_TRUE(db_->vt_createTable("plain", {{"a", "TEXT"}, {"b", "INTEGER"}, {"pkid", "TEXT"}, {"z", "REAL"}}, {"z"}));
    // The excluded "z" and the given "pkid" are left out, and the caller's type for pkid is
    // replaced by the primary key.
    EXPECT_EQ(sqliteTool(db_->dbPath(), ".schema plain"), "CREATE TABLE plain (pkid  INTEGER PRIMARY KEY, a TEXT, b INTEGER);\n");
    // When every column is excluded or is pkid, creation is refused and no table is left behind.
    EXPECT_FALSE(db_->vt_createTable("empty", {{"pkid", "TEXT"}, {"a", "TEXT"}}, {"a"}));
    EXPECT_FALSE(db_->vt_isExistTable("empty"));
    EXPECT_FALSE(db_->vt_createTable("plain", {{"a", "TEXT"}}));  // exists already

    // The text-only builders; the model form has one blank after "pkid".
    EXPECT_EQ(Rowbase::createTable("x", RowRecordV2::reflection(), {"appId"}),
              "CREATE TABLE x (pkid INTEGER PRIMARY KEY, pkgName TEXT, urlScheme TEXT)");
    // The dictionary builder writes two blanks after "pkid", while the model builder above writes
    // one.
    EXPECT_EQ(Rowbase::createTable("x", Rowbase::Dictionary{{"a", "TEXT"}}), "CREATE TABLE x (pkid  INTEGER PRIMARY KEY, a TEXT)");
    // The names come in table order, with pkid first.
    EXPECT_EQ(db_->vt_columnNameArray("plain"), (std::vector<std::string>{"pkid", "a", "b"}));
}

TEST_F(RowbaseTest, ModelsRoundTripAndQuotesStayIntact) {
    ASSERT_TRUE(db_->vt_createTable("user7", RowRecord::reflection()));
    RowRecord r;
    r.pkgName = "com.example.o'brien";
    // Quotes, a semicolon and a comment marker are stored exactly as given; the sqlite3 tool reads
    // them back verbatim below, and the table survives.
    r.appName = "It's \"quoted\"; DROP TABLE user7; --";
    r.appId = 42;
    // 1700000000123 is larger than 32 bits, so the INTEGER column and the int64 property keep the
    // full value.
    r.timestamp = 1700000000123LL;
    r.appGuard = true;
    r.appStatus = 3;
    r.score = 2.25;
    r.ratio = 0.5f;
    r.count = 9;
    r.icon = foundation::Data{0, 1, 2, 255};
    r.inheritedNote = "not a column";
    r.tags = Value::array({"t"});
    ASSERT_TRUE(db_->vt_insertTable("user7", r));
    // The first row of a new table gets key 1.
    EXPECT_EQ(db_->lastInsertPrimaryKeyId("user7"), 1);

    // An independent reader sees the values as stored.
    EXPECT_EQ(sqliteTool(db_->dbPath(), "select pkgName, appName, appId, timestamp, appGuard, hex(icon) from user7"),
              "com.example.o'brien|It's \"quoted\"; DROP TABLE user7; --|42|1700000000123|1|000102FF\n");

    // The placeholder is filled from the argument list, so the quote in "o'brien" needs no
    // escaping.
    auto rows = db_->vt_lookupTable("user7", "RowRecord", "WHERE pkgName = ?", {*r.pkgName});
    ASSERT_EQ(rows.size(), 1u);
    auto* back = dynamic_cast<RowRecord*>(rows[0].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pkgName, r.pkgName);
    EXPECT_EQ(back->appName, r.appName);
    EXPECT_EQ(back->appId, 42);
    EXPECT_EQ(back->timestamp, 1700000000123LL);
    EXPECT_TRUE(back->appGuard);
    EXPECT_EQ(back->appStatus, 3);
    EXPECT_DOUBLE_EQ(back->score, 2.25);
    EXPECT_FLOAT_EQ(back->ratio, 0.5f);
    EXPECT_EQ(back->count, 9);
    EXPECT_EQ(back->icon, r.icon);
    EXPECT_FALSE(back->inheritedNote);  // inherited: no column
    // tags has no column, so the read-back record keeps its default nothing value.
    EXPECT_TRUE(back->tags.isNothing());

    // A text none stays NULL; a model with a none property reads it as none.
    RowRecord sparse;
    sparse.appId = 5;
    ASSERT_TRUE(db_->vt_insertTable("user7", sparse));
    // This lookup form takes the class from a model instance and not from a name.
    rows = db_->vt_lookupTable("user7", sparse, "WHERE appId = ?", {5});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(dynamic_cast<RowRecord&>(*rows[0]).pkgName);
    // The none count was written as NULL and reads back as 0.
    EXPECT_EQ(dynamic_cast<RowRecord&>(*rows[0]).count, 0);  // INTEGER NULL reads 0
    EXPECT_EQ(db_->vt_tableItemCount("user7"), 2);
}

TEST_F(RowbaseTest, BatchInsertKeepsGoingAndReportsFailedPositions) {
    // A column type may carry a constraint such as UNIQUE.
    ASSERT_TRUE(db_->vt_createTable("clicked", {{"pkgName", "TEXT UNIQUE"}, {"appId", "INTEGER"}}));
    std::vector<Value> items = {
        Value::dict({{"pkgName", "a"}, {"appId", 1}, {"notAColumn", "ignored"}}),
        Value::dict({{"pkgName", "a"}, {"appId", 2}}),  // breaks the UNIQUE constraint
        Value::dict({{"pkgName", "c"}, {"appId", 3}}),
    };
    // The result lists the zero-based positions of the items that failed, here position 1, the
    // second "a". The unknown key notAColumn is skipped and does not fail its item.
    EXPECT_EQ(db_->vt_insertTable("clicked", items), std::vector<int>{1});
    {
        auto rows = db_->vt_lookupTable("clicked", {{"pkgName", "TEXT"}, {"appId", "INTEGER"}});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], Value::dict({{"pkgName", "a"}, {"appId", 1}}));
        EXPECT_EQ(rows[1], Value::dict({{"pkgName", "c"}, {"appId", 3}}));
    }

    // Models: a duplicate and a null item fail; the rest go in.
    std::vector<std::shared_ptr<RowRecord>> models = {record("d", 4), record("a", 5), nullptr,
                                                      std::make_shared<RowRecord>(), record("e", 6)};
    // Position 1 repeats "a" and position 2 is null. The empty record has a NULL pkgName, which
    // SQLite's UNIQUE allows.
    EXPECT_EQ(db_->vt_insertTable("clicked", models), (std::vector<int>{1, 2}));
    // The 2 earlier rows plus d, the empty record and e make 5.
    EXPECT_EQ(db_->vt_tableItemCount("clicked"), 5);  // the empty record writes appId 0
    // On a missing table every position fails.
    EXPECT_EQ(db_->vt_insertTable("missingTable", items), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(db_->vt_insertTable("missingTable", *record("x", 1)));
    // A dictionary with no key that matches a column writes nothing and fails.
    EXPECT_FALSE(db_->vt_insertTable("clicked", Rowbase::Dictionary{{"nothing", "here"}}));

    // Models with keys of the caller's: each row takes its key; a key the
    // table holds fails its row, and keys that do not match the models fail all.
    ASSERT_TRUE(db_->vt_createTable("keyed", RowRecord::reflection()));
    const Rowbase::Models keyed = {record("k1", 1), record("k2", 2), record("k3", 3)};
    // k1 takes 1000 and k2 takes 10; k3 asks for 1000 again and fails at position 2.
    EXPECT_EQ(db_->vt_insertTable("keyed", keyed, {1000, 10, 1000}), std::vector<int>{2});
    // One key for three models fails every position and writes nothing.
    EXPECT_EQ(db_->vt_insertTable("keyed", keyed, {5}), (std::vector<int>{0, 1, 2}));
    // With no key given, SQLite picks one above the largest, so 1000 is followed by 1001.
    EXPECT_TRUE(db_->vt_insertTable("keyed", *record("k4", 4)));
    // Rows come back in key order: 10, 1000, 1001.
    const auto rows = db_->vt_lookupTable("keyed", {{"pkid", "INTEGER"}, {"pkgName", "TEXT"}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], Value::dict({{"pkid", 10}, {"pkgName", "k2"}}));
    EXPECT_EQ(rows[1], Value::dict({{"pkid", 1000}, {"pkgName", "k1"}}));
    EXPECT_EQ(rows[2], Value::dict({{"pkid", 1001}, {"pkgName", "k4"}}));
}

// Statements are kept per text on the connection; what they read and write
// must follow the table as it is now, not as it was when they were prepared.
TEST_F(RowbaseTest, KeptStatementsFollowTheTableAsItIsNow) {
    // The same texts before and after the table is dropped and made again with its columns in another order.
    const Rowbase::Dictionary columns = {{"pkgName", "TEXT"}, {"appName", "TEXT"}, {"appId", "INTEGER"}};
    // Runs raw SQL on the database queue through the connection that db() returns.
    auto execute = [&](const char* sql) {
        bool ok = false;
        db_->vt_inDatabase([&] { ok = db_->db().execute(sql).ok(); });
        return ok;
    };
    // The table is made by hand so that the test controls the column order.
    ASSERT_TRUE(execute("CREATE TABLE kept (pkid INTEGER PRIMARY KEY, pkgName TEXT, appName TEXT, appId INTEGER)"));
    ASSERT_TRUE(db_->vt_insertTable("kept", *record("first", 1)));
    // Both lookup forms run once against the first layout, before the table is dropped.
    ASSERT_EQ(db_->vt_lookupTable("kept", "RowRecord").size(), 1u);
    ASSERT_EQ(db_->vt_lookupTable("kept", columns).size(), 1u);
    ASSERT_TRUE(db_->vt_deleteTable("kept"));
    // Same table name, columns in reverse order; reads and writes have to match columns by name,
    // not by position.
    ASSERT_TRUE(execute("CREATE TABLE kept (pkid INTEGER PRIMARY KEY, appId INTEGER, appName TEXT, pkgName TEXT)"));
    ASSERT_TRUE(db_->vt_insertTable("kept", *record("second", 2)));
    auto models = db_->vt_lookupTable("kept", "RowRecord");
    ASSERT_EQ(models.size(), 1u);
    const auto& row = static_cast<const RowRecord&>(*models[0]);
    EXPECT_EQ(row.pkgName, "second");
    EXPECT_EQ(row.appName, "App 2");
    EXPECT_EQ(row.appId, 2);
    EXPECT_EQ(db_->vt_lookupTable("kept", columns),
              Value::Array{Value::dict({{"pkgName", "second"}, {"appName", "App 2"}, {"appId", 2}})});
    EXPECT_EQ(sqliteTool(db_->dbPath(), "SELECT appId, appName, pkgName FROM kept"), "2|App 2|second\n");

    // Two shapes of insert in turn (with and without a name), and a row that fails between them.
    ASSERT_TRUE(execute("CREATE UNIQUE INDEX keptApp ON kept (appId)"));
    auto nameless = record("third", 3);
    nameless->appName.reset();
    // Positions: 0 fourth, 1 nameless third, 2 appId 2 again (fails), 3 fifth, 4 the same nameless
    // object again with appId 3 (fails); hence {2, 4}.
    std::vector batch = {record("fourth", 4), nameless, record("duplicate", 2), record("fifth", 5), nameless};
    // Reassigning the local does not touch the pointers already in the batch; sixth is appended as
    // position 5.
    nameless = record("sixth", 6);
    nameless->appName.reset();
    batch.push_back(nameless);
    EXPECT_EQ(db_->vt_insertTable("kept", batch), (std::vector<int>{2, 4}));
    // appId 4 is taken by now, so this single insert fails.
    EXPECT_FALSE(db_->vt_insertTable("kept", *record("duplicate", 4)));
    EXPECT_TRUE(db_->vt_insertTable("kept", *record("seventh", 7)));
    // ifnull shows the nameless rows holding NULL names, after rows written with a name on either
    // side of them.
    EXPECT_EQ(sqliteTool(db_->dbPath(), "SELECT appId, ifnull(appName, '-'), pkgName FROM kept ORDER BY appId"),
              "2|App 2|second\n3|-|third\n4|App 4|fourth\n5|App 5|fifth\n6|-|sixth\n7|App 7|seventh\n");
    std::vector<std::string> names;
    for (const auto& m : db_->vt_lookupTable("kept", "RowRecord", "WHERE appId > ? ORDER BY appId", {2})) {
        const auto& r = static_cast<const RowRecord&>(*m);
        names.push_back(r.pkgName.value_or("?") + ":" + r.appName.value_or("-"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"third:-", "fourth:App 4", "fifth:App 5", "sixth:-", "seventh:App 7"}));
}

TEST_F(RowbaseTest, UpdateWritesOnlyPresentValues) {
    ASSERT_TRUE(db_->vt_createTable("user1", "RowRecord"));
    // An empty result means that no item failed.
    ASSERT_EQ(db_->vt_insertTable("user1", std::vector{record("p1", 1), record("p2", 2)}), std::vector<int>{});

    // appId and score are set; the none texts leave their columns as they were, as the first row
    // below shows.
    RowRecord change;  // pkgName and appName none: their columns keep their values
    change.appId = 10;
    change.score = 1.5;
    ASSERT_TRUE(db_->vt_updateTable("user1", change, "WHERE pkgName = ?", {"p1"}));
    // The dictionary form skips the unknown key and writes only appName; the value's quote needs
    // no escaping.
    ASSERT_TRUE(db_->vt_updateTable("user1", {{"appName", "x'y"}, {"notAColumn", 1}}, "WHERE appId = ?", {2}));

    auto rows = db_->vt_lookupTable("user1", {{"pkgName", "TEXT"}, {"appName", "TEXT"}, {"appId", "INTEGER"}, {"score", "REAL"}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], Value::dict({{"pkgName", "p1"}, {"appName", "App 1"}, {"appId", 10}, {"score", 1.5}}));
    // p2's score is the 0.0 that its insert wrote.
    EXPECT_EQ(rows[1], Value::dict({{"pkgName", "p2"}, {"appName", "x'y"}, {"appId", 2}, {"score", 0.0}}));

    // Without a where clause every row changes.
    ASSERT_TRUE(db_->vt_updateTable("user1", {{"appId", 7}}));
    EXPECT_EQ(db_->vt_lookupTable("user1", "RowRecord", "WHERE appId = ?", {7}).size(), 2u);
    // With only unknown keys nothing is written, and the call fails.
    EXPECT_FALSE(db_->vt_updateTable("user1", {{"notAColumn", 1}}));
}

TEST_F(RowbaseTest, LookupReadsNullsByColumnType) {
    ASSERT_TRUE(db_->vt_createTable("t", {{"name", "TEXT"}, {"count", "INTEGER"}, {"rate", "REAL"}, {"blob", "BLOB"}}));
    // Only name is given, and as an explicit null; the other columns stay NULL.
    ASSERT_TRUE(db_->vt_insertTable("t", Rowbase::Dictionary{{"name", Value::null()}}));
    ASSERT_TRUE(db_->vt_insertTable("t", Rowbase::Dictionary{{"name", "n"}, {"count", 3}, {"rate", 0.25}, {"blob", foundation::Data{7}}}));
    auto rows = db_->vt_lookupTable("t", {{"name", "TEXT"}, {"count", "INTEGER"}, {"rate", "REAL"}, {"blob", "BLOB"},
                                          {"absent", "INTEGER"}, {"odd", "VARCHAR"}});
    ASSERT_EQ(rows.size(), 2u);
    // NULL TEXT and BLOB leave their keys out, while NULL INTEGER and REAL read as 0. The INTEGER
    // "absent", which the table lacks, also reads 0, and "odd" with type VARCHAR never appears.
    EXPECT_EQ(rows[0], Value::dict({{"count", 0}, {"rate", 0.0}, {"absent", 0}}));
    EXPECT_EQ(rows[1], Value::dict({{"name", "n"}, {"count", 3}, {"rate", 0.25}, {"blob", foundation::Data{7}}, {"absent", 0}}));

    // An unknown class, an empty class name and a missing table each give an empty result.
    EXPECT_TRUE(db_->vt_lookupTable("t", "NoSuchModel").empty());
    EXPECT_TRUE(db_->vt_lookupTable("t", std::string("")).empty());
    EXPECT_TRUE(db_->vt_lookupTable("missing", "RowRecord").empty());
    // A clause that carries a second statement is refused whole.
    EXPECT_TRUE(db_->vt_lookupTable("t", {{"name", "TEXT"}}, "WHERE 1 = 1; DROP TABLE t").empty());
    EXPECT_TRUE(db_->vt_isExistTable("t"));
}

TEST_F(RowbaseTest, PlainStatementsOnPresentAndMissingTables) {
    // A missing table answers false, 0 or an empty list without failing the call.
    EXPECT_FALSE(db_->vt_isExistTable("appList"));
    EXPECT_EQ(db_->lastInsertPrimaryKeyId("appList"), 0);
    EXPECT_EQ(db_->vt_tableItemCount("appList"), 0);
    EXPECT_TRUE(db_->vt_columnNameArray("appList").empty());
    ASSERT_TRUE(db_->vt_createTable("appList", "RowRecord"));
    EXPECT_TRUE(db_->vt_isExistTable("appList"));
    // An empty table has no last key and reports 0.
    EXPECT_EQ(db_->lastInsertPrimaryKeyId("appList"), 0);
    ASSERT_TRUE(db_->vt_insertTable("appList", std::vector{record("a", 1), record("b", 2), record("c", 3)}).empty());
    EXPECT_EQ(db_->lastInsertPrimaryKeyId("appList"), 3);
    EXPECT_TRUE(db_->vt_deleteTable("appList", "WHERE pkgName = ?", {"b"}));
    // An empty clause is refused, which keeps an unconditional delete from running; 2 rows remain.
    EXPECT_FALSE(db_->vt_deleteTable("appList", ""));  // no clause: refused, nothing deleted
    EXPECT_EQ(db_->vt_tableItemCount("appList"), 2);
    // Empties the table but keeps it, unlike vt_deleteTable with no clause, which drops the table.
    EXPECT_TRUE(db_->vt_deleteAllDataFromTable("appList"));
    EXPECT_EQ(db_->vt_tableItemCount("appList"), 0);
    EXPECT_TRUE(db_->vt_deleteTable("appList"));
    EXPECT_FALSE(db_->vt_isExistTable("appList"));
    // Dropping a table that is already gone fails.
    EXPECT_FALSE(db_->vt_deleteTable("appList"));
}

TEST_F(RowbaseTest, AlterAddsMissingColumnsOrNothing) {
    // urlScheme is excluded at creation, so the alter below has a column to add.
    ASSERT_TRUE(db_->vt_createTable("v", "RowRecordV2", {"urlScheme"}));
    // The missing urlScheme is added at the end of the table.
    EXPECT_TRUE(db_->vt_alterTable("v", "RowRecordV2"));
    EXPECT_EQ(db_->vt_columnNameArray("v"), (std::vector<std::string>{"pkid", "pkgName", "appId", "urlScheme"}));
    // When nothing is missing, the alter still succeeds.
    EXPECT_TRUE(db_->vt_alterTable("v", "RowRecordV2"));  // nothing left to add

    // One entry names an existing column: the whole alter is rolled back.
    EXPECT_FALSE(db_->vt_alterTable("v", {{"aNew", "TEXT"}, {"appId", "INTEGER"}, {"zNew", "TEXT"}}));
    EXPECT_EQ(db_->vt_columnNameArray("v").size(), 4u);
    // Excluding the existing column lets the alter go through and add aNew last.
    EXPECT_TRUE(db_->vt_alterTable("v", {{"aNew", "TEXT"}, {"appId", "INTEGER"}}, {"appId"}));
    EXPECT_EQ(db_->vt_columnNameArray("v").back(), "aNew");
    EXPECT_FALSE(db_->vt_alterTable("missing", "RowRecordV2"));
    EXPECT_FALSE(db_->vt_alterTable("v", "NoSuchModel"));
}

TEST_F(RowbaseTest, NamesThatAreNoIdentifiersAreRefused) {
    test::LogCapture log(root() / "log");
    ASSERT_TRUE(db_->vt_createTable("victim", {{"a", "TEXT"}}));
    // The names are empty, dotted, spaced, multi-statement, quoted, non-ASCII or contain a comment
    // marker; each is refused by every call below.
    const char* badTables[] = {"", "user1.2", "a b", "x; DROP TABLE victim", "t'", "用户", "t--"};
    for (const char* table : badTables) {
        EXPECT_FALSE(db_->vt_createTable(table, {{"a", "TEXT"}})) << table;
        EXPECT_FALSE(db_->vt_insertTable(table, Rowbase::Dictionary{{"a", "x"}})) << table;
        EXPECT_FALSE(db_->vt_isExistTable(table)) << table;
        EXPECT_FALSE(db_->vt_deleteTable(table)) << table;
        EXPECT_TRUE(db_->vt_lookupTable(table, "RowRecord").empty()) << table;
        EXPECT_TRUE(Rowbase::createTable(table, Rowbase::Dictionary{{"a", "TEXT"}}).empty()) << table;
    }
    // Letters, digits and underscores are accepted.
    EXPECT_TRUE(db_->vt_createTable("user1_2", {{"a", "TEXT"}}));
    // Column names and types of a dictionary are checked as well.
    EXPECT_FALSE(db_->vt_createTable("c1", {{"a b", "TEXT"}}));
    // A type that closes the list, one with a quoted default and, in the alter, one ending in a
    // semicolon are refused.
    EXPECT_FALSE(db_->vt_createTable("c2", {{"a", "TEXT); DROP TABLE victim; --"}}));
    EXPECT_FALSE(db_->vt_createTable("c3", {{"a", "TEXT DEFAULT 'x'"}}));
    EXPECT_FALSE(db_->vt_alterTable("victim", {{"b", "TEXT;"}}));
    // A negative default and a parenthesised precision with a comma are accepted.
    EXPECT_TRUE(db_->vt_createTable("c4", {{"a", "INTEGER DEFAULT -1"}, {"b", "DECIMAL(10,2)"}}));
    EXPECT_TRUE(db_->vt_isExistTable("victim"));
    // The refused name is logged inside double quotes.
    EXPECT_NE(log.text().find("refused table name \"x; DROP TABLE victim\""), std::string::npos);
}

TEST_F(RowbaseTest, TransactionsCommitRollBackAndNest) {
    ASSERT_TRUE(db_->vt_createTable("t", {{"a", "INTEGER"}}));
    // The block gets a rollback flag; left false, the work is committed and the call returns true.
    EXPECT_TRUE(db_->vt_inTransaction([&](bool&) { db_->vt_insertTable("t", Rowbase::Dictionary{{"a", 1}}); }));
    // Setting the flag undoes the block's insert and makes the call return false.
    EXPECT_FALSE(db_->vt_inTransaction([&](bool& rollback) {
        db_->vt_insertTable("t", Rowbase::Dictionary{{"a", 2}});
        rollback = true;
    }));
    EXPECT_EQ(db_->vt_tableItemCount("t"), 1);

    // Calls from inside a block run inline; a nested transaction is a savepoint.
    bool inner = true;
    // Inner calls run inline on the queue instead of waiting for it. The inner transaction's
    // rollback undoes only its own insert of 4.
    EXPECT_TRUE(db_->vt_inTransaction([&](bool&) {
        db_->vt_insertTable("t", Rowbase::Dictionary{{"a", 3}});
        inner = db_->vt_inTransaction([&](bool& rollback) {
            db_->vt_insertTable("t", Rowbase::Dictionary{{"a", 4}});
            rollback = true;
        });
        db_->vt_inDatabase([&] { db_->vt_insertTable("t", Rowbase::Dictionary{{"a", 5}}); });
        EXPECT_TRUE(db_->dbQueue()->isCurrentQueue());
    }));
    EXPECT_FALSE(inner);
    auto rows = db_->vt_lookupTable("t", {{"a", "INTEGER"}});
    ASSERT_EQ(rows.size(), 3u);
    // The rows are 1, 3 and 5: 2 and 4 were rolled back.
    EXPECT_EQ(rows[1]["a"], Value(3));
    EXPECT_EQ(rows[2]["a"], Value(5));
    // Once the block has returned, the caller is no longer on the queue.
    EXPECT_FALSE(db_->dbQueue()->isCurrentQueue());
}

TEST_F(RowbaseTest, DirectCallsFromOtherThreadsNeverLandInSomeoneElsesRollback) {
    ASSERT_TRUE(db_->vt_createTable("t", {{"a", "INTEGER"}}));
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread rolls back when (i + t) is odd and inserts directly when it is even, so
        // exactly 10 of its 20 rounds insert.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kRounds; ++i) {
                if ((i + t) % 2) {
                    db_->vt_inTransaction([&](bool& rollback) {
                        db_->vt_insertTable("t", Rowbase::Dictionary{{"a", -1}});
                        rollback = true;
                    });
                } else {
                    db_->vt_insertTable("t", Rowbase::Dictionary{{"a", i}});
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    // 4 threads times 10 direct inserts gives 40; a direct insert that landed inside another
    // thread's rolled-back transaction would lower the count.
    EXPECT_EQ(db_->vt_tableItemCount("t"), kThreads * kRounds / 2);
    // No -1 row survives any rollback.
    EXPECT_TRUE(db_->vt_lookupTable("t", {{"a", "INTEGER"}}, "WHERE a = ?", {-1}).empty());
}

TEST_F(RowbaseTest, DamagedFileGivesEmptyResultsAndLogLines) {
    db_.reset();
    // The instance has to be recreated so that it opens the damaged file written below.
    foundation::SharedInstances::resetAll();
    fs::path file = foundation::sandbox::documents() / "zid.sqlite";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // The phrase is 28 bytes long, so the file holds 512 × 28 = 14336 bytes and has no valid
        // database header.
        for (int i = 0; i < 512; ++i) out << "this is not a database file ";
    }
    test::LogCapture log(root() / "log");
    auto db = Rowbase::shareDatabase();  // the file opens; its statements fail
    ASSERT_TRUE(db);
    {
        EXPECT_FALSE(db->vt_isExistTable("user1"));
        EXPECT_FALSE(db->vt_createTable("user1", "RowRecord"));
        EXPECT_FALSE(db->vt_insertTable("user1", *record("a", 1)));
        // The batch form reports the failed item's position instead of returning false.
        EXPECT_EQ(db->vt_insertTable("user1", std::vector{record("a", 1)}), std::vector<int>{0});
        EXPECT_TRUE(db->vt_lookupTable("user1", "RowRecord").empty());
        EXPECT_TRUE(db->vt_lookupTable("user1", {{"pkgName", "TEXT"}}).empty());
        EXPECT_EQ(db->vt_tableItemCount("user1"), 0);
        EXPECT_EQ(db->lastInsertPrimaryKeyId("user1"), 0);
        EXPECT_TRUE(db->vt_columnNameArray("user1").empty());
        // Even an empty transaction fails on this file.
        EXPECT_FALSE(db->vt_inTransaction([](bool&) {}));
    }
    EXPECT_NE(log.text().find("DB Error"), std::string::npos);
    // The damaged file is left as it was.
    EXPECT_EQ(fs::file_size(file), 512u * 28u);
}

TEST(DatabaseQueue, UnopenableFileLeavesAClosedConnection) {
    // The folder does not exist, so the queue's connection cannot open.
    auto queue = std::make_shared<db::Queue>("/nonexistent-folder/x.sqlite");
    bool ran = false;
    queue->inDatabase([&](db::Connection& db) {
        ran = true;
        // The block still runs, and every call on the closed connection fails.
        EXPECT_FALSE(db.open());
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.execute("create table t (a)"));
        EXPECT_FALSE(db.query("select 1"));
    });
    EXPECT_TRUE(ran);
    // Opening never creates the missing folder.
    EXPECT_FALSE(fs::exists("/nonexistent-folder"));
}

}  // namespace
