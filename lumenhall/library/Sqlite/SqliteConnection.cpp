/*
 * Wraps one SQLite handle behind a mutex. Every public method takes the lock, and prepare,
 * bindArguments and logError run only under it. Statements are cached by their SQL text:
 * executeUpdate binds the arguments, steps to the end and resets the cached statement, while
 * executeQuery hands the statement to a result set that steps it later. A cached statement is
 * reused only while no result set shares it. Calls made before open, or after close, are logged
 * and fail.
 */
#include "library/Sqlite/SqliteConnection.h"

#include <sqlite3.h>

#include <cctype>

#include "library/Sqlite/SqliteResultSet.h"
#include "library/Sqlite/SqliteStatement.h"
#include "utility/log/LogHelper.h"

namespace {

// Kept statements per connection; past this the cache starts over, so
// statement texts that differ by caller-written clauses cannot grow it without bound.
constexpr std::size_t kMaxCachedStatements = 64;

bool bindOne(sqlite3_stmt* stmt, int index, const foundation::Value& v, bool copyValues) {
    using T = foundation::Value::Type;
    // SQLITE_STATIC makes SQLite read the caller's buffers in place, so they must outlive the
    // binding. executeUpdate meets this by clearing bindings before returning. executeQuery copies
    // because its result set outlives the arguments.
    auto lifetime = copyValues ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (v.type()) {
    case T::Nothing:
    // An absent value and an explicit null both store SQL NULL.
    case T::Null: return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    // Stored as the integer 1 or 0.
    case T::Bool: return sqlite3_bind_int(stmt, index, v.boolValue() ? 1 : 0) == SQLITE_OK;
    case T::Integer: return sqlite3_bind_int64(stmt, index, v.intValue()) == SQLITE_OK;
    case T::Real: return sqlite3_bind_double(stmt, index, v.doubleValue()) == SQLITE_OK;
    case T::String: {
        const auto& s = *v.asString();
        return sqlite3_bind_text64(stmt, index, s.data(), s.size(), lifetime, SQLITE_UTF8) == SQLITE_OK;
    }
    case T::Data: {
        const auto& d = *v.asData();
        // An empty Data still binds a zero-length blob, so it is stored as a blob rather than as
        // NULL.
        if (d.empty()) return sqlite3_bind_zeroblob(stmt, index, 0) == SQLITE_OK;
        return sqlite3_bind_blob64(stmt, index, d.data(), d.size(), lifetime) == SQLITE_OK;
    }
    // Stored as a real number of seconds since 1970.
    case T::Date: return sqlite3_bind_double(stmt, index, v.asDate()->secondsSince1970) == SQLITE_OK;
    case T::Array:
    case T::Dictionary: {
        auto json = v.toJson();
        if (!json) return false;
        // Always copied, because the JSON text is a local that dies when this function returns. A
        // value that cannot be turned into JSON fails the bind.
        return sqlite3_bind_text64(stmt, index, json->data(), json->size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    }
    return false;
}

}  // namespace

SqliteConnection::SqliteConnection(std::filesystem::path path) : path_(std::move(path)) {}

SqliteConnection::~SqliteConnection() { close(); }

bool SqliteConnection::open() { return openWithFlags(kDefaultOpenFlags); }

bool SqliteConnection::openWithFlags(int flags) {
    std::lock_guard lock(mutex_);
    // An already open connection returns true and ignores the new flags.
    if (db_) return true;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QZLOGF("DB open error %d \"%s\" (%s)", rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), path_.filename().c_str());
        // The open may still have produced a handle, and it must be closed. Closing a null handle
        // does nothing.
        sqlite3_close_v2(db);
        return false;
    }
    // Turned off, so lastErrorCode reports primary result codes only.
    sqlite3_extended_result_codes(db, 0);
    db_ = db;
    return true;
}

bool SqliteConnection::close() {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    // The cache is dropped first. sqlite3_close_v2 defers the real close until statements still
    // held elsewhere are finalized.
    cache_.clear();  // statements held by a live cursor finish with it
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return true;
}

bool SqliteConnection::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

std::shared_ptr<SqliteStatement> SqliteConnection::prepare(std::string_view sql) {
    auto it = cache_.find(sql);
    // A kept statement is reused only when the cache holds its sole reference. A count above one
    // means a result set is still stepping it.
    if (it != cache_.end() && it->second.use_count() == 1) {
        return it->second;
    }
    std::string key(sql);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        logError("prepare", sql);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    auto statement = std::make_shared<SqliteStatement>(stmt);
    // One statement per call: text after the first statement is refused, not ignored.
    for (; tail && *tail; ++tail) {
        if (!std::isspace(static_cast<unsigned char>(*tail))) {
            QZLOGF("DB Error: more than one statement in one call: %s", key.c_str());
            return nullptr;
        }
    }
    // The busy kept statement stays in the cache. This fresh one serves just this call and is not
    // cached.
    if (it != cache_.end()) return statement;  // a cursor still steps through the kept one
    // At 64 kept statements the whole cache is emptied before the new one is added.
    if (cache_.size() >= kMaxCachedStatements) cache_.clear();
    cache_.emplace(std::move(key), statement);
    return statement;
}

bool SqliteConnection::bindArguments(SqliteStatement& statement, std::string_view sql,
                                     const foundation::Value::Array& arguments, bool copyValues) {
    int expected = sqlite3_bind_parameter_count(statement.stmt);
    // The counts must match exactly. For example, text with two placeholders and one argument
    // fails before anything is bound.
    if (expected != static_cast<int>(arguments.size())) {
        QZLOGF("DB Error: the statement takes %d arguments, %zu given: %.*s", expected, arguments.size(),
               static_cast<int>(sql.size()), sql.data());
        return false;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // SQLite parameter indexes start at 1, so argument i binds to index i + 1.
        if (!bindOne(statement.stmt, static_cast<int>(i) + 1, arguments[i], copyValues)) {
            QZLOGF("DB Error: argument %zu cannot be bound: %.*s", i + 1, static_cast<int>(sql.size()), sql.data());
            return false;
        }
    }
    return true;
}

void SqliteConnection::logError(std::string_view what, std::string_view sql) const {
    // Called with mutex_ held; db_ is valid.
    QZLOGF("DB Error: %d \"%s\" (%.*s) DB Query: %.*s", sqlite3_errcode(db_), sqlite3_errmsg(db_),
           static_cast<int>(what.size()), what.data(), static_cast<int>(sql.size()), sql.data());
}

bool SqliteConnection::executeUpdate(std::string_view sql, const foundation::Value::Array& arguments) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        QZLOGF("DB Error: the database is not open: %.*s", static_cast<int>(sql.size()), sql.data());
        return false;
    }
    auto statement = prepare(sql);
    if (!statement) return false;
    bool ok = bindArguments(*statement, sql, arguments, false);
    if (ok) {
        int rc;
        // Rows that an update happens to return are stepped past and dropped. Any end other than
        // SQLITE_DONE is a failure.
        while ((rc = sqlite3_step(statement->stmt)) == SQLITE_ROW) {
        }
        ok = rc == SQLITE_DONE;
        if (!ok) logError("step", sql);
    }
    // Runs on success and failure alike, so the cached statement is ready for the next call and
    // holds no pointers into the caller's arguments.
    sqlite3_reset(statement->stmt);
    sqlite3_clear_bindings(statement->stmt);
    return ok;
}

std::unique_ptr<SqliteResultSet> SqliteConnection::executeQuery(std::string_view sql,
                                                                 const foundation::Value::Array& arguments) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        QZLOGF("DB Error: the database is not open: %.*s", static_cast<int>(sql.size()), sql.data());
        return nullptr;
    }
    auto statement = prepare(sql);
    if (!statement) return nullptr;
    if (!bindArguments(*statement, sql, arguments, true)) {
        // A failed bind leaves the statement reset and cleared, ready for the next caller of the
        // same text.
        sqlite3_reset(statement->stmt);
        sqlite3_clear_bindings(statement->stmt);
        return nullptr;
    }
    // The result set shares the statement, which raises its use count so prepare will not hand it
    // out again while the cursor lives.
    return std::make_unique<SqliteResultSet>(std::move(statement), std::string(sql));
}

std::unique_ptr<SqliteResultSet> SqliteConnection::getTableSchema(std::string_view tableName) {
    std::string sql = "pragma table_info('";
    // The name goes into the text between single quotes, so each table name is a separate cache
    // key.
    sql.append(tableName).append("')");
    return executeQuery(sql);
}

bool SqliteConnection::beginExclusiveTransaction() { return executeUpdate("begin exclusive transaction"); }
bool SqliteConnection::commit() { return executeUpdate("commit transaction"); }
bool SqliteConnection::rollback() { return executeUpdate("rollback transaction"); }

bool SqliteConnection::isInTransaction() const {
    std::lock_guard lock(mutex_);
    // SQLite leaves autocommit mode inside a transaction, so a value of 0 means a transaction is
    // open. A closed connection reports false.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

int SqliteConnection::lastErrorCode() const {
    std::lock_guard lock(mutex_);
    // A closed connection reports SQLITE_MISUSE rather than reading a handle it does not have.
    return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE;
}

std::string SqliteConnection::lastErrorMessage() const {
    std::lock_guard lock(mutex_);
    return db_ ? sqlite3_errmsg(db_) : "the database is not open";
}

std::int64_t SqliteConnection::lastInsertRowId() const {
    std::lock_guard lock(mutex_);
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int SqliteConnection::changes() const {
    std::lock_guard lock(mutex_);
    return db_ ? sqlite3_changes(db_) : 0;
}
