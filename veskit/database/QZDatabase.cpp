#include "veskit/database/QZDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <system_error>

#include "veskit/QZConsoleLog.h"

namespace veskit {

namespace {

using foundation::Value;

// Only blanks and semicolons may follow the one statement.
bool onlyBlanksLeft(std::string_view rest) {
    for (char c : rest)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') return false;
    return true;
}

Value columnValue(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
        case SQLITE_INTEGER:
            return Value(static_cast<long long>(sqlite3_column_int64(statement, index)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(statement, index));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            return Value(
                std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, index))));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
            int size = sqlite3_column_bytes(statement, index);
            return Value(foundation::Data(bytes, bytes + (bytes ? size : 0)));
        }
        default:
            return Value::null();
    }
}

}  // namespace

struct QZDatabase::Statement {
    sqlite3_stmt* handle = nullptr;
    explicit Statement(sqlite3_stmt* h) : handle(h) {}
    Statement(Statement&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Statement& operator=(Statement&&) = delete;
    ~Statement() {
        if (handle) sqlite3_finalize(handle);
    }
};

QZDatabase::~QZDatabase() {
    if (db_) sqlite3_close_v2(db_);
}

bool QZDatabase::open(const std::filesystem::path& path, int busyTimeoutMs) {
    std::error_code ec;
    bool existed = std::filesystem::exists(path, ec);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return false;
    }
    if (!existed)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ec);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);
    db_ = db;
    succeed();
    return true;
}

void QZDatabase::fail(int code, std::string message) {
    lastCode_ = code;
    lastError_ = std::move(message);
    VESKIT_LOG(2, "sqlite error " + std::to_string(code) + ": " + lastError_);
}

void QZDatabase::succeed() {
    lastCode_ = SQLITE_OK;
    lastError_ = "not an error";
}

std::optional<QZDatabase::Statement> QZDatabase::prepare(std::string_view sql, const Arguments& arguments) {
    if (!db_) {
        fail(SQLITE_MISUSE, "database not open");
        return std::nullopt;
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        fail(rc, sqlite3_errmsg(db_));
        return std::nullopt;
    }
    std::string_view rest;
    if (tail) rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
    if (!raw || !onlyBlanksLeft(rest)) {
        fail(SQLITE_MISUSE, raw ? "more than one statement refused" : "no statement");
        return std::nullopt;
    }
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(arguments.size())) {
        fail(SQLITE_RANGE, "expected " + std::to_string(sqlite3_bind_parameter_count(raw)) + " values, got " +
                               std::to_string(arguments.size()));
        return std::nullopt;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        int at = static_cast<int>(i) + 1;
        const Value& value = arguments[i];
        switch (value.type()) {
            case Value::Type::Nothing:
            case Value::Type::Null:
                rc = sqlite3_bind_null(raw, at);
                break;
            case Value::Type::Bool:
            case Value::Type::Integer:
                rc = sqlite3_bind_int64(raw, at, value.intValue());
                break;
            case Value::Type::Real:
                rc = sqlite3_bind_double(raw, at, value.doubleValue());
                break;
            case Value::Type::String: {
                const std::string& text = *value.asString();
                rc = sqlite3_bind_text64(raw, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case Value::Type::Data: {
                const foundation::Data& data = *value.asData();
                rc = sqlite3_bind_blob64(raw, at, data.data(), data.size(), SQLITE_TRANSIENT);
                break;
            }
            default:
                fail(SQLITE_MISMATCH, "value of an unsupported type for parameter " + std::to_string(at));
                return std::nullopt;
        }
        if (rc != SQLITE_OK) {
            fail(rc, sqlite3_errmsg(db_));
            return std::nullopt;
        }
    }
    return statement;
}

bool QZDatabase::executeUpdate(std::string_view sql, const Arguments& arguments) {
    auto statement = prepare(sql, arguments);
    if (!statement) return false;
    int rc;
    while ((rc = sqlite3_step(statement->handle)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        fail(rc, sqlite3_errmsg(db_));
        return false;
    }
    succeed();
    return true;
}

std::optional<QZResultSet> QZDatabase::executeQuery(std::string_view sql, const Arguments& arguments) {
    auto statement = prepare(sql, arguments);
    if (!statement) return std::nullopt;
    int count = sqlite3_column_count(statement->handle);
    std::vector<std::string> columns;
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement->handle, i);
        columns.emplace_back(name ? name : "");
    }
    std::vector<std::vector<Value>> rows;
    int rc;
    while ((rc = sqlite3_step(statement->handle)) == SQLITE_ROW) {
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) row.push_back(columnValue(statement->handle, i));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        fail(rc, sqlite3_errmsg(db_));
        return std::nullopt;
    }
    succeed();
    return QZResultSet(std::move(columns), std::move(rows));
}

bool QZDatabase::lastErrorIsBusy() const { return lastCode_ == SQLITE_BUSY || lastCode_ == SQLITE_LOCKED; }

bool QZDatabase::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

}  // namespace veskit
