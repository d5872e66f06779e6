#pragma once

// db::Connection: one connection to one SQLite database file.
//
// Statements are one statement each, with every value bound as a parameter:
// text after the first statement (other than blanks and ";") is refused, so
// no value can turn into a second command. Prepared statements are kept per
// text while the connection is open and handed out again once their last user
// is done with them.
//
// Opening never deletes, truncates or rewrites what is at the path. A
// directory there, a missing folder, or a file that is not an SQLite database
// fails with a clear error (the last only when OpenOptions::checkFormat is
// set). A database file this layer creates gets mode 0600; SQLite gives its
// journal files the mode of the database file.
//
// Failures are values: each carries SQLite's result code and message (or a
// sentence for the layer's own refusals) for the caller's log line; this
// class writes no log. Use a connection from one thread at a time (db::Queue
// serialises callers); the SQLite handle itself is opened fully serialised.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Result.h"
#include "platform/db/SqlValue.h"
#include "platform/db/Statement.h"

struct sqlite3;

namespace db {

struct WriteCounts;

struct OpenOptions {
    // Create the file (mode 0600) when it is missing; otherwise a missing file fails.
    bool create = true;
    // Read the file's header now, so that a file that is no SQLite database
    // (or is damaged at its start) fails here rather than at the first
    // statement. A lock held by another connection does not fail the check.
    bool checkFormat = true;
    // How long a statement waits for a lock that another connection (of this
    // or another process) holds before it fails with Status::Busy.
    std::chrono::milliseconds busyTimeout{0};
};

class Connection {
public:
    explicit Connection(std::filesystem::path path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Opens the file read-write (read-only when the file allows no writing).
    // Succeeds at once when already open.
    [[nodiscard]] Result<void> open(const OpenOptions& options = {});
    // Closes the connection; statements still held are finished when their
    // handles go. True when it was open.
    [[nodiscard]] bool close();
    bool isOpen() const { return db_ != nullptr; }

    // A prepared statement for exactly one statement, before its first row.
    [[nodiscard]] Result<Statement> prepare(std::string_view sql);
    // Prepares, binds `values` in order and runs the statement to its end.
    [[nodiscard]] Result<void> execute(std::string_view sql, const SqlValues& values = {});
    // Prepares and binds a query; step through its rows with next()/step().
    [[nodiscard]] Result<Statement> query(std::string_view sql, const SqlValues& values = {});

    // "PRAGMA user_version": the schema version a program stores in the file.
    [[nodiscard]] Result<std::int32_t> userVersion();
    [[nodiscard]] Result<void> setUserVersion(std::int32_t version);

    // Changes the busy timeout of an open connection.
    void setBusyTimeout(std::chrono::milliseconds timeout);
    // True while a transaction is open on this connection.
    bool inTransaction() const;
    std::int64_t lastInsertRowId() const;
    int changes() const;

    // A savepoint name not yet used on this connection (db::Transaction).
    std::string nextSavepointName();

    // A number that moves whenever `table` (any letter case) of this database
    // file may have changed in this process: each run of a statement that
    // writes, creates or drops it, every rollback, an ALTER TABLE, and every
    // open and close of a connection to the file. Two equal answers mean no
    // write in between, so a caller may keep what it read.
    std::uint64_t writeCount(std::string_view table) const;
    // The names of `table`'s columns in their order, as "PRAGMA table_info"
    // lists them; empty for a missing table. Kept per table while the file's
    // schema version stays the same (any connection's schema change moves it).
    [[nodiscard]] Result<std::vector<std::string>> columnNames(std::string_view table);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    // Prepared statements by text; one that a handle still holds is not handed out again.
    std::unordered_map<std::string, std::shared_ptr<StatementCore>, TextHash, std::equal_to<>> cache_;
    std::uint64_t savepoints_ = 0;
    // columnNames' answers by lower-case table name, with the schema version they were read at.
    struct KeptColumns {
        std::int64_t schema = 0;
        std::vector<std::string> names;
    };
    std::unordered_map<std::string, KeptColumns> columns_;
    // The write counts of this file, shared by every connection to it.
    std::shared_ptr<WriteCounts> counts_;
    // While a statement is prepared: the tables it writes and whether it rolls back.
    struct Writes* preparing_ = nullptr;

    static int authorize(void* self, int action, const char* first, const char* second, const char*, const char*);
};

}  // namespace db
