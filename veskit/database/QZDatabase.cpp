/*
 * Wraps one db::Connection so that each open, update or query reports failure as false or an empty
 * optional, records a code and message in lastCode_ and lastError_, and logs it. open() must
 * succeed first: prepare() refuses with a misuse code while no connection is open. executeUpdate()
 * and executeQuery() both go through prepare(), which converts each foundation::Value argument to
 * a db::SqlValue and binds them all. executeQuery() then steps the statement to its end and copies
 * every row into a QZResultSet. Each success resets the recorded error through succeed(), so the
 * error state describes the latest open, update or query.
 */
#include "veskit/database/QZDatabase.h"

#include <chrono>

#include "platform/db/Connection.h"
#include "veskit/QZConsoleLog.h"

namespace veskit {

namespace {

using foundation::Value;

// Converts one fetched column to a Value of the matching kind, widening integers to long long; a
// Null column leaves the switch and becomes Value::null().
Value valueOf(const db::SqlValue& column) {
    switch (column.type()) {
        case db::SqlValue::Type::Integer:
            return Value(static_cast<long long>(*column.integer()));
        case db::SqlValue::Type::Real:
            return Value(*column.real());
        case db::SqlValue::Type::Text:
            return Value(*column.text());
        case db::SqlValue::Type::Blob:
            return Value(*column.blob());
        case db::SqlValue::Type::Null:
            break;
    }
    return Value::null();
}

}  // namespace

QZDatabase::QZDatabase() = default;

QZDatabase::~QZDatabase() = default;

bool QZDatabase::open(const std::filesystem::path& path, int busyTimeoutMs) {
    // The connection is built locally and moved into connection_ only after it opened, so a failed
    // open leaves any earlier connection in place.
    auto connection = std::make_unique<db::Connection>(path);
    // The header is read by the first statement, so that a damaged file gives
    // that statement's error (the callers log and act on it there).
    auto opened = connection->open(
        {.create = true, .checkFormat = false, .busyTimeout = std::chrono::milliseconds(busyTimeoutMs)});
    if (!opened) {
        fail(opened.error());
        return false;
    }
    connection_ = std::move(connection);
    // Clears whatever error an earlier failure recorded.
    succeed();
    return true;
}

// False before a successful open() and whenever the connection itself reports it is closed.
bool QZDatabase::isOpen() const { return connection_ && connection_->isOpen(); }

// Every failure path ends here; e.g. fail(1, "no such table: t") logs "sqlite error 1: no such
// table: t" at Info level.
void QZDatabase::fail(int code, std::string message) {
    lastCode_ = code;
    lastError_ = std::move(message);
    VESKIT_LOG(foundation::LogLevel::Info, "sqlite error " + std::to_string(code) + ": " + lastError_);
}

void QZDatabase::fail(const db::Error& error) { fail(error.code(), error.message()); }

// lastErrorIsBusy() compares against lastCode_, so a success also clears a recorded busy state.
void QZDatabase::succeed() {
    lastCode_ = static_cast<int>(db::Status::Ok);
    lastError_ = "not an error";
}

// Shared first step of both executes: checks the connection, prepares the text, then converts the
// arguments in order so the i-th argument is the i-th value given to bindAll().
std::optional<db::Statement> QZDatabase::prepare(std::string_view sql, const Arguments& arguments) {
    if (!isOpen()) {
        fail(static_cast<int>(db::Status::Misuse), "database not open");
        return std::nullopt;
    }
    auto statement = connection_->prepare(sql);
    if (!statement) {
        fail(statement.error());
        return std::nullopt;
    }
    db::SqlValues values;
    values.reserve(arguments.size());
    int unsupported = 0;  // the first parameter whose value has no SQL form
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Value& value = arguments[i];
        switch (value.type()) {
            case Value::Type::Nothing:
            case Value::Type::Null:
                // An empty SqlValue is the placeholder used here for null, nothing, empty data and
                // unsupported kinds alike.
                values.emplace_back();
                break;
            case Value::Type::Bool:
            case Value::Type::Integer:
                // Bool shares the integer path, so it is stored as whatever intValue() gives for
                // it.
                values.emplace_back(static_cast<long long>(value.intValue()));
                break;
            case Value::Type::Real:
                values.emplace_back(value.doubleValue());
                break;
            case Value::Type::String:
                values.emplace_back(*value.asString());
                break;
            case Value::Type::Data:
                // No bytes have always been stored as NULL here.
                if (value.asData()->empty())
                    values.emplace_back();
                else
                    values.emplace_back(*value.asData());
                break;
            default:
                // Kept one-based so that zero can mean none; e.g. an array at index 2 records 3,
                // the number the message reports.
                if (!unsupported) unsupported = static_cast<int>(i) + 1;
                // The placeholder keeps later values at their positions even though the statement
                // will be refused.
                values.emplace_back();
                break;
        }
    }
    // Binding runs before the unsupported check, so a bindAll() failure is recorded in preference
    // to the type error.
    if (auto bound = statement->bindAll(values); !bound) {
        fail(bound.error());
        return std::nullopt;
    }
    if (unsupported) {
        fail(static_cast<int>(db::Status::Mismatch),
             "value of an unsupported type for parameter " + std::to_string(unsupported));
        return std::nullopt;
    }
    return std::move(*statement);
}

bool QZDatabase::executeUpdate(std::string_view sql, const Arguments& arguments) {
    auto statement = prepare(sql, arguments);
    if (!statement) return false;
    // Any error from run() is recorded before returning false; success resets the recorded error.
    if (auto done = statement->run(); !done) {
        fail(done.error());
        return false;
    }
    succeed();
    return true;
}

std::optional<QZResultSet> QZDatabase::executeQuery(std::string_view sql, const Arguments& arguments) {
    auto statement = prepare(sql, arguments);
    if (!statement) return std::nullopt;
    // Column names are read before stepping, so the result set keeps them even when the query
    // returns no rows.
    int count = statement->columnCount();
    std::vector<std::string> columns;
    for (int i = 0; i < count; ++i) columns.push_back(statement->columnName(i));
    std::vector<std::vector<Value>> rows;
    while (true) {
        auto row = statement->step();
        // An error part-way discards the rows already read: the caller gets nothing, never a
        // partial set.
        if (!row) {
            fail(row.error());
            return std::nullopt;
        }
        // A false row value means the statement has no more rows.
        if (!*row) break;
        std::vector<Value> values;
        values.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) values.push_back(valueOf(statement->columnValue(i)));
        rows.push_back(std::move(values));
    }
    succeed();
    return QZResultSet(std::move(columns), std::move(rows));
}

bool QZDatabase::lastErrorIsBusy() const {
    // Both busy and locked codes count, so a caller can treat either as a lock held elsewhere.
    return lastCode_ == static_cast<int>(db::Status::Busy) || lastCode_ == static_cast<int>(db::Status::Locked);
}

// Asks the connection itself, so a transaction begun by plain SQL through executeUpdate() is seen
// too.
bool QZDatabase::inTransaction() const { return connection_ && connection_->inTransaction(); }

}  // namespace veskit
