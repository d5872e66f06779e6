/*
 * Wraps a shared StatementCore's SQLite statement with binders, stepping and column readers that
 * report failures as Results rather than throwing. The binders pass SQLite's return code through
 * checked(), and bind() and bindAll() route SqlValues onto them. step() is the only place that
 * runs the statement: it reports each run to the core and resets the statement at the end or on
 * failure, and run() and next() loop over it. onRow_ gates every column reader. The destructor and
 * move assignment reset the statement, which clears its bindings before another handle can be
 * given the same core.
 */
#include "platform/db/Statement.h"

#include <cctype>

#include "platform/db/StatementCore.h"

namespace db {

namespace {

// Folds case one byte at a time after a length check, so "Name" matches "NAME" but names of
// different lengths never match. The unsigned char cast keeps bytes above 127 from reaching
// tolower as negative values.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

Statement::Statement(std::shared_ptr<StatementCore> core) : core_(std::move(core)) {}

// Resetting here releases the statement's locks and clears its bindings, so an in-place binding
// never outlives this handle.
Statement::~Statement() { reset(); }

// A moved shared_ptr is left empty, so the moved-from handle has no core and its destructor's
// reset does nothing to the statement it gave away.
Statement::Statement(Statement&& other) noexcept
    : core_(std::move(other.core_)), onRow_(std::exchange(other.onRow_, false)), error_(std::move(other.error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement this handle held is reset before the other's core is taken, so the old
        // statement releases its locks and bindings.
        reset();
        core_ = std::move(other.core_);
        onRow_ = std::exchange(other.onRow_, false);
        error_ = std::move(other.error_);
    }
    return *this;
}

const std::string& Statement::sql() const {
    // The static empty string gives a moved-from handle something to return by reference.
    static const std::string kNone;
    return core_ ? core_->sql : kNone;
}

// SQLite reports the largest parameter index rather than the number of markers, so text using only
// "?3" counts 3.
int Statement::parameterCount() const { return core_ ? sqlite3_bind_parameter_count(core_->stmt) : 0; }

// An OK code passes through unchanged. Any other code becomes an Error built from the connection's
// message with the parameter number appended, for example "... (parameter 4)".
Result<void> Statement::checked(int rc, int index) const {
    if (rc == SQLITE_OK) return {};
    Error e = errorOf(rc, core_ ? sqlite3_db_handle(core_->stmt) : nullptr);
    return Error(e.status(), e.message() + " (parameter " + std::to_string(index) + ")");
}

Result<void> Statement::bindNull(int index) {
    // Each binder refuses a moved-from handle with Misuse before it calls into SQLite.
    if (!core_) return Error(Status::Misuse, "no statement");
    return checked(sqlite3_bind_null(core_->stmt, index), index);
}

Result<void> Statement::bindInt64(int index, std::int64_t value) {
    if (!core_) return Error(Status::Misuse, "no statement");
    return checked(sqlite3_bind_int64(core_->stmt, index, value), index);
}

Result<void> Statement::bindDouble(int index, double value) {
    if (!core_) return Error(Status::Misuse, "no statement");
    return checked(sqlite3_bind_double(core_->stmt, index, value), index);
}

Result<void> Statement::bindText(int index, std::string_view value) {
    if (!core_) return Error(Status::Misuse, "no statement");
    // A null pointer would bind NULL; empty text stays text.
    const char* bytes = value.data() ? value.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's string may go
    // as soon as the call returns.
    return checked(sqlite3_bind_text64(core_->stmt, index, bytes, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8), index);
}

Result<void> Statement::bindBlob(int index, const foundation::Data& value) {
    if (!core_) return Error(Status::Misuse, "no statement");
    // A null pointer would bind NULL; no bytes stay an empty blob.
    if (value.empty()) return checked(sqlite3_bind_zeroblob(core_->stmt, index, 0), index);
    return checked(sqlite3_bind_blob64(core_->stmt, index, value.data(), value.size(), SQLITE_TRANSIENT), index);
}

Result<void> Statement::bindBlob(int index, std::string_view bytes) {
    if (!core_) return Error(Status::Misuse, "no statement");
    if (bytes.empty()) return checked(sqlite3_bind_zeroblob(core_->stmt, index, 0), index);
    return checked(sqlite3_bind_blob64(core_->stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT), index);
}

Result<void> Statement::bindTextInPlace(int index, std::string_view value) {
    if (!core_) return Error(Status::Misuse, "no statement");
    const char* bytes = value.data() ? value.data() : "";
    // SQLITE_STATIC makes SQLite keep the pointer without copying.
    return checked(sqlite3_bind_text64(core_->stmt, index, bytes, value.size(), SQLITE_STATIC, SQLITE_UTF8), index);
}

Result<void> Statement::bindBlobInPlace(int index, std::string_view bytes) {
    if (!core_) return Error(Status::Misuse, "no statement");
    // An empty value binds as a zero-length zeroblob, which points at none of the caller's memory.
    if (bytes.empty()) return checked(sqlite3_bind_zeroblob(core_->stmt, index, 0), index);
    return checked(sqlite3_bind_blob64(core_->stmt, index, bytes.data(), bytes.size(), SQLITE_STATIC), index);
}

// Dispatches on the variant's type. Each case dereferences its getter, which cannot be null
// because type() comes from the same variant index.
Result<void> Statement::bind(int index, const SqlValue& value) {
    switch (value.type()) {
        case SqlValue::Type::Null:
            return bindNull(index);
        case SqlValue::Type::Integer:
            return bindInt64(index, *value.integer());
        case SqlValue::Type::Real:
            return bindDouble(index, *value.real());
        case SqlValue::Type::Text:
            return bindText(index, *value.text());
        case SqlValue::Type::Blob:
            return bindBlob(index, *value.blob());
    }
    // Reached only with a Type value outside the five enumerators.
    return Error(Status::Mismatch, "value of an unknown type");
}

Result<void> Statement::bindAll(const SqlValues& values) {
    // The count is compared before anything is bound. For example, two values for "a = ? AND b =
    // ?3" fail as "expected 3 values, got 2".
    int expected = parameterCount();
    if (expected != static_cast<int>(values.size())) {
        return Error(Status::Range,
                     "expected " + std::to_string(expected) + " values, got " + std::to_string(values.size()));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto bound = bind(static_cast<int>(i) + 1, values[i]);
        if (!bound) {
            // A bind that fails part-way clears the earlier bindings, so no half-bound statement
            // is left, and the first failing bind's error is returned.
            reset();
            return bound;
        }
    }
    return {};
}

// onRow_ is cleared even without a core, so column readers see no row afterwards. The result of
// sqlite3_reset is not used here, because step() has already turned any failure into an Error.
void Statement::reset() {
    onRow_ = false;
    if (!core_) return;
    sqlite3_reset(core_->stmt);
    sqlite3_clear_bindings(core_->stmt);
}

Result<bool> Statement::step() {
    // Clearing the last error and the row flag first means a step that ends or fails leaves
    // nothing from the previous step.
    error_.reset();
    onRow_ = false;
    if (!core_) return Error(Status::Misuse, "no statement");
    int rc = sqlite3_step(core_->stmt);
    // Every step is reported to the core, with true when SQLite returned neither a row nor the
    // end.
    core_->countRun(rc != SQLITE_ROW && rc != SQLITE_DONE);
    if (rc == SQLITE_ROW) {
        onRow_ = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        sqlite3_reset(core_->stmt);  // releases its locks; the bindings stay for another run
        return false;
    }
    // The error is read from the connection before the reset that releases the statement's locks.
    Error failure = errorOf(rc, sqlite3_db_handle(core_->stmt));
    sqlite3_reset(core_->stmt);
    return failure;
}

// Discards rows until step() reports the end or a failure. A statement that returns N rows takes
// N+1 steps.
Result<void> Statement::run() {
    while (true) {
        auto row = step();
        if (!row) return row.error();
        if (!*row) return {};
    }
}

// A failure ends a while (next()) loop just as the end does. Only error() tells the two apart
// afterwards.
bool Statement::next() {
    auto row = step();
    if (!row) {
        error_ = row.error();
        return false;
    }
    return *row;
}

int Statement::columnCount() const { return core_ ? sqlite3_column_count(core_->stmt) : 0; }

std::string Statement::columnName(int index) const {
    if (!core_ || index < 0 || index >= columnCount()) return {};
    const char* name = sqlite3_column_name(core_->stmt, index);
    return name ? name : "";
}

// Scans from the left and returns the first match, so with two columns named "id" the earlier one
// wins. A moved-from handle counts zero columns, so the loop never touches the null core.
int Statement::columnIndex(std::string_view name) const {
    int count = columnCount();
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(core_->stmt, i);
        if (column && sameName(column, name)) return i;
    }
    return -1;
}

// This is the single gate for the row readers. It is false before the first step, after the end,
// after a failure and for indexes out of range, and the readers then give null or 0.
bool Statement::hasColumn(int index) const { return onRow_ && core_ && index >= 0 && index < columnCount(); }

SqlValue::Type Statement::columnType(int index) const {
    if (!hasColumn(index)) return SqlValue::Type::Null;
    switch (sqlite3_column_type(core_->stmt, index)) {
        case SQLITE_INTEGER:
            return SqlValue::Type::Integer;
        case SQLITE_FLOAT:
            return SqlValue::Type::Real;
        case SQLITE_TEXT:
            return SqlValue::Type::Text;
        case SQLITE_BLOB:
            return SqlValue::Type::Blob;
        default:
            // SQLITE_NULL lands here.
            return SqlValue::Type::Null;
    }
}

bool Statement::columnIsNull(int index) const { return columnType(index) == SqlValue::Type::Null; }

// Reads by the stored type, so an integer column stays an integer rather than being converted
// through text.
SqlValue Statement::columnValue(int index) const {
    switch (columnType(index)) {
        case SqlValue::Type::Integer:
            // The cast to long long selects one of SqlValue's integer constructors exactly.
            return SqlValue(static_cast<long long>(sqlite3_column_int64(core_->stmt, index)));
        case SqlValue::Type::Real:
            return SqlValue(sqlite3_column_double(core_->stmt, index));
        case SqlValue::Type::Text:
            return SqlValue(*columnText(index));
        case SqlValue::Type::Blob:
            return SqlValue(*columnBlob(index));
        case SqlValue::Type::Null:
            break;
    }
    return SqlValue();
}

std::optional<std::string> Statement::columnText(int index) const {
    // The null check comes first so a NULL column gives nullopt. The size is read after
    // sqlite3_column_text because that call may convert the value and change its byte count.
    if (columnIsNull(index)) return std::nullopt;
    const auto* text = sqlite3_column_text(core_->stmt, index);
    int size = sqlite3_column_bytes(core_->stmt, index);
    // A null pointer for a column that is not NULL means an empty value, which reads as empty
    // text.
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::optional<foundation::Data> Statement::columnBlob(int index) const {
    if (columnIsNull(index)) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(core_->stmt, index));
    int size = sqlite3_column_bytes(core_->stmt, index);
    // An empty blob and a missing pointer both give empty Data rather than nullopt.
    if (!bytes || size <= 0) return foundation::Data();
    return foundation::Data(bytes, bytes + size);
}

// The views read the bytes first and ask for the column's type only when
// there are none (NULL, or an empty blob): one call less a column on the
// lookup paths, where most columns hold something.
std::optional<std::string_view> Statement::columnTextView(int index) const {
    if (!hasColumn(index)) return std::nullopt;
    const auto* text = sqlite3_column_text(core_->stmt, index);
    if (!text) return columnIsNull(index) ? std::nullopt : std::optional<std::string_view>(std::string_view());
    int size = sqlite3_column_bytes(core_->stmt, index);
    // A non-null pointer with no bytes still gives an empty view, not nullopt.
    if (size <= 0) return std::string_view();
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::optional<std::string_view> Statement::columnBlobView(int index) const {
    if (!hasColumn(index)) return std::nullopt;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(core_->stmt, index));
    if (!bytes) return columnIsNull(index) ? std::nullopt : std::optional<std::string_view>(std::string_view());
    int size = sqlite3_column_bytes(core_->stmt, index);
    if (size <= 0) return std::string_view();
    return std::string_view(bytes, static_cast<std::size_t>(size));
}

// No row, a bad index and a NULL column all give 0, so only columnIsNull tells them apart.
std::int64_t Statement::columnInt64(int index) const {
    return hasColumn(index) ? sqlite3_column_int64(core_->stmt, index) : 0;
}

int Statement::columnInt(int index) const { return hasColumn(index) ? sqlite3_column_int(core_->stmt, index) : 0; }

double Statement::columnDouble(int index) const {
    return hasColumn(index) ? sqlite3_column_double(core_->stmt, index) : 0.0;
}

}  // namespace db
