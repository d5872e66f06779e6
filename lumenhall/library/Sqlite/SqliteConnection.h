#pragma once

// A connection to one SQLite database file: open, close, statements with
// bound arguments, queries with a cursor, the table schema and transactions.
// Statements are prepared once per text and kept while the connection is
// open. Every value is bound as an argument; the statement text itself is
// never built from values by this class.
//
// Failures are answers, never exceptions: a failed statement returns false
// (or no cursor) and writes its SQLite error to the log (the statement text
// and the error, never the arguments). Safe to call from several threads when
// opened with SQLITE_OPEN_FULLMUTEX; the application's database layer uses one
// connection from one serial queue (SqliteQueue).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/Value.h"

struct sqlite3;
struct SqliteStatement;
class SqliteResultSet;

class SqliteConnection {
public:
    // SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE.
    static constexpr int kDefaultOpenFlags = 0x00000006;
    // The same plus SQLITE_OPEN_FULLMUTEX.
    static constexpr int kFullMutexOpenFlags = 0x00010006;

    explicit SqliteConnection(std::filesystem::path path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Opens read-write, creating the file when missing. True at once when
    // already open. False, with a log line, when the file cannot be opened.
    bool open();
    bool openWithFlags(int flags);
    // Closes the connection (statements still held by a cursor are finished
    // when the cursor goes). True when it was open.
    bool close();
    bool isOpen() const;

    // Runs one statement with `arguments` bound in order (text, integer, real,
    // bool as 0/1, data as a blob, date as seconds since 1970, nothing/null as
    // NULL, an array or dictionary as its JSON text). False when the
    // connection is closed, the text does not prepare, the number of
    // arguments differs from the statement's, or the statement fails.
    bool executeUpdate(std::string_view sql, const foundation::Value::Array& arguments = {});
    // Runs a query; the cursor stands before the first row. Null on the same
    // failures as executeUpdate.
    std::unique_ptr<SqliteResultSet> executeQuery(std::string_view sql, const foundation::Value::Array& arguments = {});
    // "pragma table_info('<table>')": one row per column, with "name" and
    // "type". The caller passes a checked identifier.
    std::unique_ptr<SqliteResultSet> getTableSchema(std::string_view tableName);

    bool beginExclusiveTransaction();  // "begin exclusive transaction"
    bool commit();                     // "commit transaction"
    bool rollback();                   // "rollback transaction"
    // True while a transaction is open on this connection.
    bool isInTransaction() const;

    int lastErrorCode() const;
    std::string lastErrorMessage() const;
    std::int64_t lastInsertRowId() const;
    int changes() const;

private:
    std::shared_ptr<SqliteStatement> prepare(std::string_view sql);  // logs its failure
    bool bindArguments(SqliteStatement& statement, std::string_view sql, const foundation::Value::Array& arguments,
                       bool copyValues);
    void logError(std::string_view what, std::string_view sql) const;

    const std::filesystem::path path_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;  // guarded by mutex_
    // Prepared statements by text, guarded by mutex_. A statement that a live
    // cursor holds is not handed out again; a fresh one is prepared instead.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, std::shared_ptr<SqliteStatement>, TextHash, std::equal_to<>> cache_;
};
