// The database layer: bound values of every type, refused statements and
// names, transactions and savepoints, the schema version, locks held by
// another process, statements reset on every path, and files that must not
// be opened (left byte for byte as they were).

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

// The spawned shell gets this process's environment, including the PATH it uses to find sqlite3.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using db::SqlValue;
using db::Status;
using namespace std::chrono_literals;

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates and rewrites the file, creating it if needed; with an empty string this just makes an
// empty file.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Keeps only the permission bits (07777) and drops the file-type bits; 0 also stands for a failed
// stat.
unsigned fileMode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }
#pragma GCC diagnostic pop

// The sqlite3 tool, an independent reader of the file.
std::string peer(const fs::path& database, const std::string& sql) {
    // The path is in single quotes and the SQL in double quotes, and stderr is merged into the
    // output. A non-zero status adds the "sqlite3 failed: " prefix, so any comparison with the
    // expected output fails and shows the tool's message.
    auto [status, out] = test::runCommand("sqlite3 -batch " + quoted(database) + " \"" + sql + "\" 2>&1");
    return status == 0 ? out : "sqlite3 failed: " + out;
}

// Each test gets its own temporary directory, and every file named through file() lives inside it.
class DatabaseTest : public ::testing::Test {
protected:
    fs::path file(const std::string& name = "test.sqlite") const { return dir_.path() / name; }
    // An open connection on `name`; fails the test when it cannot be opened.
    std::unique_ptr<db::Connection> open(const std::string& name = "test.sqlite", db::OpenOptions options = {}) {
        auto connection = std::make_unique<db::Connection>(file(name));
        auto opened = connection->open(options);
        // The message is read only when opening failed. The connection is returned either way, so
        // the test goes on with an unopened connection after the failure is recorded.
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
        return connection;
    }
    // Collects the first column of every row as a 64-bit integer; a query that fails to prepare
    // gives an empty vector.
    std::vector<std::int64_t> column(db::Connection& c, const std::string& sql) {
        std::vector<std::int64_t> out;
        auto rows = c.query(sql);
        while (rows && rows->next()) out.push_back(rows->columnInt64(0));
        return out;
    }

    test::TempDir dir_{"db-test"};
};

TEST_F(DatabaseTest, EveryTypeIsBoundAndReadBackAsStored) {
    auto c = open();
    ASSERT_TRUE(c->execute("create table t (id integer primary key, v)"));
    // Each case pairs a value with the name that SQLite's typeof() reports once it is stored. The
    // rows are inserted in this order and read back by id, so the nth row matches the nth case.
    const struct {
        SqlValue value;
        const char* storedType;
    } cases[] = {
        {SqlValue(), "null"},
        {SqlValue(0), "integer"},
        {SqlValue(LLONG_MIN), "integer"},
        {SqlValue(LLONG_MAX), "integer"},
        {SqlValue(-2.5), "real"},
        {SqlValue(""), "text"},                             // empty text stays text
        {SqlValue("O'Brien'); drop table t; --"), "text"},  // a value never becomes SQL
        {SqlValue(std::string("a\0b", 3)), "text"},         // embedded NUL kept
        {SqlValue("中文"), "text"},
        {SqlValue(foundation::Data{}), "blob"},  // no bytes stay an empty blob
        {SqlValue(foundation::Data{0x00, 0xff, 0x10}), "blob"},
    };
    // Every value goes in as a bound parameter, so the text that looks like SQL is stored as plain
    // text.
    for (const auto& c_ : cases) ASSERT_TRUE(c->execute("insert into t (v) values (?)", {c_.value}));

    auto rows = c->query("select v, typeof(v) from t order by id");
    ASSERT_TRUE(rows);
    for (const auto& c_ : cases) {
        ASSERT_TRUE(rows->next());
        // Reading a column back must give exactly what was bound, including the embedded NUL and
        // the empty blob.
        EXPECT_EQ(rows->columnValue(0), c_.value) << c_.storedType;
        EXPECT_EQ(rows->columnText(1), c_.storedType);
        // The views without a copy read what the copies read: null as nullopt, no bytes as empty.
        const auto text = rows->columnText(0);
        const auto view = rows->columnTextView(0);
        EXPECT_EQ(view.has_value(), text.has_value()) << c_.storedType;
        EXPECT_EQ(view.value_or("-"), text.value_or("-")) << c_.storedType;
        const auto blob = rows->columnBlob(0);
        const auto blobView = rows->columnBlobView(0);
        EXPECT_EQ(blobView.has_value(), blob.has_value()) << c_.storedType;
        // For a null, both sides fall back to "-". For an empty blob, both sides are the empty
        // string, so a view that reported nullopt for zero bytes would fail this check.
        const auto bytes = blob.value_or(foundation::Data{'-'});
        EXPECT_EQ(blobView.value_or("-"), std::string(bytes.begin(), bytes.end())) << c_.storedType;
    }
    EXPECT_FALSE(rows->next());
    EXPECT_FALSE(rows->error());
    // After next() has returned false there is no current row, and the views answer nullopt
    // instead of reading.
    EXPECT_EQ(rows->columnTextView(0), std::nullopt) << "past the last row";
    EXPECT_EQ(rows->columnBlobView(0), std::nullopt) << "past the last row";

    // The typed binders and readers, and SQLite's conversions between them.
    auto typed = c->prepare("select ?, ?, ?, ?, ?");
    ASSERT_TRUE(typed);
    // Parameters are numbered from 1, while columns are read from 0.
    ASSERT_TRUE(typed->bindInt64(1, 42));
    ASSERT_TRUE(typed->bindDouble(2, 1.5));
    ASSERT_TRUE(typed->bindText(3, "12abc"));
    ASSERT_TRUE(typed->bindBlob(4, foundation::Data{'h', 'i'}));
    ASSERT_TRUE(typed->bindNull(5));
    ASSERT_TRUE(typed->next());
    EXPECT_EQ(typed->columnText(0), "42");
    // These are SQLite's own conversions: 1.5 read as an int becomes 1, "12abc" read as int64
    // takes its leading digits (12), a blob read as text gives its bytes ("hi"), and null reads as
    // nullopt text or as 0.
    EXPECT_EQ(typed->columnInt(1), 1);
    EXPECT_EQ(typed->columnInt64(2), 12);
    EXPECT_EQ(typed->columnText(3), "hi");
    EXPECT_EQ(typed->columnText(4), std::nullopt);
    EXPECT_EQ(typed->columnInt64(4), 0);
    EXPECT_EQ(typed->columnValue(9), SqlValue()) << "a missing column reads as null";
    EXPECT_FALSE(typed->bindInt64(9, 1)) << "no such parameter";

    // The peer reads what was stored.
    EXPECT_EQ(peer(file(), "select hex(v) from t where id = 11"), "00FF10\n");
    EXPECT_EQ(peer(file(), "select v from t where id = 7"), "O'Brien'); drop table t; --\n");
}

TEST_F(DatabaseTest, StatementsThatAreNotOneWholeStatementAreRefused) {
    auto c = open();
    ASSERT_TRUE(c->execute("create table t (a)"));
    // Each case must fail with the given status and message. The last two messages come from
    // SQLite itself, while the first four come from the layer's own checks.
    const struct {
        std::string sql;
        db::SqlValues values;
        Status status;
        std::string message;
    } cases[] = {
        {"insert into t values (1); drop table t", {}, Status::Misuse, "more than one statement refused"},
        {"   ", {}, Status::Misuse, "no statement"},
        {"insert into t values (?)", {}, Status::Range, "expected 1 values, got 0"},
        {"insert into t values (?)", {1, 2}, Status::Range, "expected 1 values, got 2"},
        {"insert into nosuch values (1)", {}, Status::Error, "no such table: nosuch"},
        {"insret into t values (1)", {}, Status::Error, "near \"insret\": syntax error"},
    };
    for (const auto& c_ : cases) {
        auto done = c->execute(c_.sql, c_.values);
        ASSERT_FALSE(done) << c_.sql;
        EXPECT_EQ(done.error().status(), c_.status) << c_.sql;
        EXPECT_EQ(done.error().message(), c_.message) << c_.sql;
    }
    // None of the refused statements inserted anything, not even the first, whose insert part is
    // valid on its own.
    EXPECT_EQ(column(*c, "select count(*) from t"), std::vector<std::int64_t>{0});
    EXPECT_TRUE(c->execute("insert into t values (1);  ;\n")) << "trailing blanks and semicolons are no statement";

    // A connection that was constructed but never opened refuses work with its own message.
    db::Connection closed(file());
    auto refused = closed.execute("select 1");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "database not open");
}

// Accepts only ASCII letters, digits and underscore, with at least one character; a leading digit
// ("9") is allowed, but spaces, dots, quotes, brackets, non-ASCII letters and newlines are not.
TEST(DatabaseIdentifier, OnlyLettersDigitsAndUnderscore) {
    for (std::string_view name : {"a", "appList1001", "user_1", "_", "9", "KeywordContent"})
        EXPECT_TRUE(db::isSafeIdentifier(name)) << name;
    for (std::string_view name :
         {"", "a b", "a.b", "a-b", "a;", "t; drop table x", "'t'", "\"t\"", "[t]", "naïve", "a\nb"})
        EXPECT_FALSE(db::isSafeIdentifier(name)) << name;
    // This view holds three bytes and the last is a NUL, so the check is bounded by the view's
    // length and not by a terminator.
    EXPECT_FALSE(db::isSafeIdentifier(std::string_view("ab\0", 3)));
}

TEST_F(DatabaseTest, SavepointsUndoOnlyTheirOwnWorkAndGuardsRollBack) {
    auto c = open();
    ASSERT_TRUE(c->execute("create table t (a integer)"));
    {
        auto outer = db::Transaction::begin(*c, db::Transaction::Mode::Immediate);
        ASSERT_TRUE(outer);
        ASSERT_TRUE(c->execute("insert into t values (1)"));
        {
            auto inner = db::Transaction::savepoint(*c);
            ASSERT_TRUE(inner);
            ASSERT_TRUE(c->execute("insert into t values (2)"));
            // Rolling back the inner savepoint removes only row 2, and the outer transaction stays
            // open.
            ASSERT_TRUE(inner->rollback());
            EXPECT_FALSE(inner->active());
        }
        {
            auto kept = db::Transaction::savepoint(*c);
            ASSERT_TRUE(kept);
            ASSERT_TRUE(c->execute("insert into t values (3)"));
            ASSERT_TRUE(kept->commit());
        }
        {
            // A savepoint guard that goes out of scope without a commit is rolled back, so row 4
            // is lost as well.
            auto dropped = db::Transaction::savepoint(*c);  // goes without a commit
            ASSERT_TRUE(dropped);
            ASSERT_TRUE(c->execute("insert into t values (4)"));
        }
        // A second begin fails while a transaction is open; a savepoint is the way to nest work.
        EXPECT_FALSE(db::Transaction::begin(*c)) << "no transaction inside a transaction";
        ASSERT_TRUE(outer->commit());
    }
    EXPECT_FALSE(c->inTransaction());
    // Only rows 1 and 3 are left: 2 was rolled back by hand and 4 by the guard's destructor.
    EXPECT_EQ(column(*c, "select a from t order by a"), (std::vector<std::int64_t>{1, 3}));

    {
        auto lost = db::Transaction::begin(*c, db::Transaction::Mode::Exclusive);
        ASSERT_TRUE(lost);
        ASSERT_TRUE(c->execute("delete from t"));
    }  // not committed: rolled back
    EXPECT_FALSE(c->inTransaction());
    // The peer is a separate process, so this checks that the delete was rolled back in the file
    // itself and not only as this connection sees it.
    EXPECT_EQ(peer(file(), "select a from t order by a"), "1\n3\n");
}

// A new file starts at user_version 0. The scope closes the first connection, so the reopen below
// reads 7 back from the file.
TEST_F(DatabaseTest, UserVersionIsStoredInTheFile) {
    {
        auto c = open();
        auto fresh = c->userVersion();
        ASSERT_TRUE(fresh);
        EXPECT_EQ(*fresh, 0);
        ASSERT_TRUE(c->setUserVersion(7));
    }
    auto reopened = open();
    auto stored = reopened->userVersion();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, 7);
    EXPECT_EQ(peer(file(), "pragma user_version"), "7\n");
    // SQLite stores user_version as a signed 32-bit integer, so a negative value reads back
    // unchanged.
    ASSERT_TRUE(reopened->setUserVersion(-3));
    EXPECT_EQ(*reopened->userVersion(), -3);
}

TEST_F(DatabaseTest, DroppedAndFailedStatementsHoldNoLock) {
    auto c = open();
    ASSERT_TRUE(c->execute("create table t (a integer unique)"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(c->execute("insert into t values (?)", {i}));
    {
        auto rows = c->query("select a from t order by a");
        // The query is destroyed while still on a row, and the connection must reset it; otherwise
        // its read lock would outlive it.
        ASSERT_TRUE(rows && rows->next());  // left on its first row
    }
    // This insert fails on the unique constraint, because 1 is already in the table.
    auto failed = c->execute("insert into t values (?)", {1});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().status(), Status::Constraint);

    // Another connection gets the exclusive lock at once: nothing above still reads.
    auto other = open("test.sqlite", {.busyTimeout = 0ms});
    {
        // With no busy timeout, any lock still held by the statements above would make this begin
        // fail at once as busy.
        auto exclusive = db::Transaction::begin(*other, db::Transaction::Mode::Exclusive);
        ASSERT_TRUE(exclusive) << exclusive.error().message();
        ASSERT_TRUE(exclusive->commit());
    }
    // The kept statements run again with fresh bindings.
    ASSERT_TRUE(c->execute("insert into t values (?)", {7}));
    EXPECT_EQ(column(*c, "select a from t order by a"), (std::vector<std::int64_t>{0, 1, 2, 7}));
    // The same query runs twice and must give every row both times, so a statement that is reused
    // starts again from its first row.
    EXPECT_EQ(column(*c, "select a from t order by a"), (std::vector<std::int64_t>{0, 1, 2, 7}));
}

// The sqlite3 tool in a process of its own, holding an exclusive lock on the
// database (with one row written) until the file RELEASE appears.
class LockHolder {
public:
    // Spawns a shell that feeds sqlite3 these commands: BEGIN EXCLUSIVE, one insert, a touch of
    // LOCKED through .shell, then a check for RELEASE every 20 ms before COMMIT. If the spawn
    // fails, pid_ is -1 and the other methods do nothing.
    LockHolder(const fs::path& database, const fs::path& folder)
        : locked_(folder / "LOCKED"), release_(folder / "RELEASE") {
        std::string script = "{ echo 'BEGIN EXCLUSIVE;'; echo \"insert into t values ('helper');\"; echo '.shell touch " +
                             quoted(locked_) + "'; while [ ! -e " + quoted(release_) +
                             " ]; do sleep 0.02; done; echo 'COMMIT;'; } | sqlite3 -batch " + quoted(database);
        const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
        if (posix_spawnp(&pid_, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }
    // Releases and reaps any child still running, so a failed assertion does not leave the process
    // or its lock behind.
    ~LockHolder() { (void)finish(); }

    // Waits (bounded) until the lock is held.
    bool waitUntilLocked() const {
        // Checks up to 1000 times at 10 ms intervals, about 10 seconds in all, and not at all if
        // the spawn failed.
        for (int i = 0; i < 1000 && pid_ > 0; ++i) {
            if (fs::exists(locked_)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Creating the empty RELEASE file ends the child's wait loop, so it commits and exits.
    void release() const { writeBytes(release_, ""); }
    // Releases the lock and answers the tool's exit status.
    int finish() {
        // pid_ is set to -1 after the wait, so a second call returns -1 at once. The status
        // returned is the raw waitpid value, to be decoded with WIFEXITED and WEXITSTATUS.
        if (pid_ <= 0) return -1;
        release();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    fs::path locked_, release_;
    pid_t pid_ = -1;
};

TEST_F(DatabaseTest, LockOfAnotherProcessFailsAsBusyOrIsWaitedFor) {
    {
        auto c = open();
        ASSERT_TRUE(c->execute("create table t (v text)"));
    }
    LockHolder holder(file(), dir_.path());
    ASSERT_TRUE(holder.waitUntilLocked());

    // Opening checks the format; another's lock does not fail it.
    auto impatient = open("test.sqlite", {.busyTimeout = 0ms});
    auto refused = impatient->execute("insert into t values ('mine')");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().isBusy());
    EXPECT_EQ(refused.error().status(), Status::Busy);
    EXPECT_EQ(refused.error().message(), "database is locked");
    // A read fails too: at prepare (the schema cannot be read) or at its first step.
    auto read = impatient->query("select count(*) from t");
    std::optional<db::Error> readError;
    // The read may fail at prepare or at its first step, and either error is kept for the check
    // below.
    if (!read) readError = read.error();
    else if (!read->next()) readError = read->error();
    ASSERT_TRUE(readError);
    EXPECT_TRUE(readError->isBusy()) << readError->message();

    // With a busy timeout the write waits until the other process lets go.
    impatient->setBusyTimeout(60s);
    std::atomic<bool> started{false}, finished{false};
    // The result starts as a failure, so only the writer thread's own result can make the later
    // check pass.
    db::Result<void> waited = db::Error(Status::Error, "not run");
    // The insert runs on its own thread because it blocks while it waits for the lock.
    std::thread writer([&] {
        started = true;
        waited = impatient->execute("insert into t values ('waited')");
        finished = true;
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(50ms);  // let the write reach the lock
    EXPECT_FALSE(finished) << "the write cannot finish while the lock is held";
    // Releasing lets the child commit, and the waiting insert then goes ahead.
    holder.release();
    writer.join();
    EXPECT_TRUE(waited) << (waited ? "" : waited.error().message());
    int status = holder.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // In rowid order, the helper's row comes first because it was committed before the waiting
    // insert could run.
    EXPECT_EQ(peer(file(), "select v from t order by rowid"), "helper\nwaited\n");
}

TEST_F(DatabaseTest, NewFilesAreOwnerOnlyAndExistingModesStay) {
    auto created = open("new.sqlite");
    ASSERT_TRUE(created->execute("create table t (a)"));
    // A file created by open gets mode 0600.
    EXPECT_EQ(fileMode(file("new.sqlite")), 0600u);

    // The tool creates this file with its own mode, and empty output means success; the test then
    // sets 0644 itself.
    ASSERT_EQ(peer(file("shared.sqlite"), "create table t (a)"), "");
    fs::permissions(file("shared.sqlite"), fs::perms(0644));
    auto existing = open("shared.sqlite");
    ASSERT_TRUE(existing->execute("insert into t values (1)"));
    EXPECT_EQ(fileMode(file("shared.sqlite")), 0644u);
}

TEST_F(DatabaseTest, WhatIsNoDatabaseFailsClearlyAndStaysUntouched) {
    // 4096 'x' bytes followed by plain text: the file has the size of real content but no database
    // header.
    const std::string text = std::string(4096, 'x') + "this is a text file, not a database";
    writeBytes(file("notes.txt"), text);
    {
        auto c = open();
        ASSERT_TRUE(c->execute("create table t (a)"));
        // The 8000-byte blob makes the file much longer than the 60 bytes kept in the cut copy
        // below, which is expected to read as corrupt.
        ASSERT_TRUE(c->execute("insert into t values (zeroblob(8000))"));
    }
    writeBytes(file("cut.sqlite"), readBytes(file()).substr(0, 60));
    const std::string cut = readBytes(file("cut.sqlite"));
    fs::create_directory(file("folder.sqlite"));
    writeBytes(file("folder.sqlite") / "inside", "kept");
    writeBytes(file("plain"), "a regular file");

    // Each case names a path that must not open, the options to try it with, the expected status
    // and part of the expected message.
    const struct {
        fs::path path;
        db::OpenOptions options;
        Status status;
        std::string messagePart;
    } cases[] = {
        {file("notes.txt"), {}, Status::NotADatabase, "file is not a database"},
        {file("cut.sqlite"), {}, Status::Corrupt, "malformed"},
        {file("folder.sqlite"), {}, Status::CantOpen, "folder.sqlite: it is a directory"},
        {file("folder.sqlite"), {.checkFormat = false}, Status::CantOpen, "it is a directory"},
        {file("plain") / "x.sqlite", {}, Status::CantOpen, "x.sqlite"},
        {file("missing") / "x.sqlite", {}, Status::CantOpen, "No such file or directory"},
        {file("absent.sqlite"), {.create = false}, Status::CantOpen, "no such file"},
    };
    for (const auto& c_ : cases) {
        db::Connection c(c_.path);
        auto opened = c.open(c_.options);
        ASSERT_FALSE(opened) << c_.path;
        EXPECT_EQ(opened.error().status(), c_.status) << c_.path << ": " << opened.error().message();
        EXPECT_NE(opened.error().message().find(c_.messagePart), std::string::npos) << opened.error().message();
        // After a failed open the connection reports that it is not open.
        EXPECT_FALSE(c.isOpen());
    }
    // Every path is checked afterwards: contents byte for byte, and no folder, database file or
    // journal created by a failed open.
    EXPECT_EQ(readBytes(file("notes.txt")), text);
    EXPECT_EQ(readBytes(file("cut.sqlite")), cut);
    EXPECT_TRUE(fs::is_directory(file("folder.sqlite")));
    EXPECT_EQ(readBytes(file("folder.sqlite") / "inside"), "kept");
    EXPECT_EQ(readBytes(file("plain")), "a regular file");
    EXPECT_FALSE(fs::exists(file("missing")));
    EXPECT_FALSE(fs::exists(file("absent.sqlite")));
    EXPECT_FALSE(fs::exists(file("notes.txt-journal")));

    // Without the format check the file opens; every statement fails and writes nothing.
    db::Connection lenient(file("notes.txt"));
    // With the format check turned off, opening succeeds even on a text file, and the failure
    // moves to the first statement.
    ASSERT_TRUE(lenient.open({.checkFormat = false}));
    for (const char* sql : {"create table t (a)", "pragma user_version = 3", "vacuum"}) {
        auto done = lenient.execute(sql);
        ASSERT_FALSE(done) << sql;
        EXPECT_EQ(done.error().status(), Status::NotADatabase) << sql;
    }
    // Even an exclusive transaction cannot begin, so nothing is written to the file.
    EXPECT_FALSE(db::Transaction::begin(lenient, db::Transaction::Mode::Exclusive));
    EXPECT_EQ(readBytes(file("notes.txt")), text);
}

TEST_F(DatabaseTest, UnreadableFileFailsAndStays) {
    // The superuser is not bound by permission bits, so the open would succeed and the test would
    // show nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind the superuser";
    {
        auto c = open("locked.sqlite");
        ASSERT_TRUE(c->execute("create table t (a)"));
    }
    const std::string before = readBytes(file("locked.sqlite"));
    fs::permissions(file("locked.sqlite"), fs::perms::none);
    db::Connection c(file("locked.sqlite"));
    auto opened = c.open();
    EXPECT_FALSE(opened);
    // Read permission is given back before the bytes are compared.
    fs::permissions(file("locked.sqlite"), fs::perms(0600));
    EXPECT_EQ(readBytes(file("locked.sqlite")), before);
}

}  // namespace

TEST_F(DatabaseTest, WriteCountsMoveWithEveryWriteOfTheirTableOnEveryConnection) {
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first->execute("CREATE TABLE a (x INTEGER UNIQUE)"));
    ASSERT_TRUE(first->execute("CREATE TABLE b (x INTEGER)"));
    struct Counts {
        std::uint64_t a, b;
    };
    // Table names match regardless of case: "B" counts table b, and the insert below names table
    // "A".
    auto counts = [&](db::Connection& c) { return Counts{c.writeCount("a"), c.writeCount("B")}; };
    auto before = counts(*second);

    // Reads move nothing.
    EXPECT_EQ(column(*first, "SELECT count(*) FROM a").size(), 1u);
    // Reading table a leaves its count unchanged.
    EXPECT_EQ(counts(*second).a, before.a);

    // A write moves its own table only, seen from every connection to the file.
    ASSERT_TRUE(first->execute("INSERT INTO A VALUES (?)", {db::SqlValue(1)}));
    auto now = counts(*second);
    EXPECT_NE(now.a, before.a);
    EXPECT_EQ(now.b, before.b);
    // Both connections report the same count for table a.
    EXPECT_EQ(first->writeCount("a"), now.a);

    // Everything that may change a table moves its count.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"update", [&] { ASSERT_TRUE(second->execute("UPDATE a SET x = 2")); }},
        {"delete", [&] { ASSERT_TRUE(second->execute("DELETE FROM a")); }},
        {"failed insert", [&] {
             ASSERT_TRUE(first->execute("INSERT INTO a VALUES (5)"));
             // The second insert breaks the unique constraint and changes no row, yet it still
             // moves the count.
             EXPECT_FALSE(first->execute("INSERT INTO a VALUES (5)"));
         }},
        {"savepoint rolled back", [&] {
             auto tx = db::Transaction::savepoint(*first);
             ASSERT_TRUE(tx);
             // A savepoint rolled back with nothing inside it still moves the count.
             ASSERT_TRUE(tx->rollback());
         }},
        {"transaction rolled back", [&] {
             // The transaction is begun and then dropped without a commit, and the guard's
             // rollback alone moves the count.
             auto tx = db::Transaction::begin(*first);
             ASSERT_TRUE(tx);
         }},
        {"drop and create", [&] {
             ASSERT_TRUE(first->execute("DROP TABLE a"));
             ASSERT_TRUE(first->execute("CREATE TABLE a (x INTEGER UNIQUE)"));
         }},
        {"reopen", [&] {
             // Closing and reopening the first connection also moves the count that the second
             // connection sees.
             ASSERT_TRUE(first->close());
             ASSERT_TRUE(first->open());
         }},
    };
    for (const auto& [name, change] : changes) {
        const auto was = second->writeCount("a");
        change();
        EXPECT_NE(second->writeCount("a"), was) << name;
    }
}

TEST_F(DatabaseTest, ColumnNamesFollowEverySchemaChangeOfAnyWriter) {
    auto kept = open();
    auto other = open();
    using Names = std::vector<std::string>;
    auto names = [&](std::string_view table) {
        auto got = kept->columnNames(table);
        // A failure becomes a one-item list holding its message, so a failed comparison prints the
        // error.
        return got ? *got : Names{"failed: " + got.error().message()};
    };
    // A table that does not exist gives an empty list, not an error.
    EXPECT_EQ(names("t"), Names{});
    ASSERT_TRUE(kept->execute("CREATE TABLE t (a TEXT, b INTEGER)"));
    EXPECT_EQ(names("t"), (Names{"a", "b"}));
    EXPECT_EQ(names("T"), (Names{"a", "b"}));

    // Changes made by another connection, and by another program, are seen at the next question.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"other connection", [&] { ASSERT_TRUE(other->execute("ALTER TABLE t ADD COLUMN c TEXT")); }},
        {"other program", [&] { EXPECT_EQ(peer(file(), "ALTER TABLE t ADD COLUMN d REAL;"), ""); }},
        {"dropped and made again", [&] {
             ASSERT_TRUE(other->execute("DROP TABLE t"));
             ASSERT_TRUE(other->execute("CREATE TABLE t (z BLOB)"));
         }},
    };
    Names expected{"a", "b"};
    // The expected names grow with each change, c and then d, until the drop and re-create
    // replaces them all with z.
    for (const auto& [name, change] : changes) {
        change();
        if (name == "dropped and made again") expected = {"z"};
        else expected.push_back(name == "other connection" ? "c" : "d");
        EXPECT_EQ(names("t"), expected) << name;
    }
    // A name that would end the quoted text reads as a missing table.
    EXPECT_EQ(names("t') UNION SELECT 1 --"), Names{});
}
