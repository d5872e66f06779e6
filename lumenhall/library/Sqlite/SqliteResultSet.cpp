/*
 * Steps through one shared prepared statement and reads the current row. next() calls
 * sqlite3_step; reaching the end or an error closes the cursor, which resets the statement, clears
 * its bindings and drops this cursor's share. Every column reader goes through hasColumn, so a
 * closed cursor, a cursor before its first row, or an index of -1 from a failed name lookup reads
 * as NULL, 0 or 0.0. The name-to-index map is built once, on the first lookup by name.
 */
#include "library/Sqlite/SqliteResultSet.h"

#include <cctype>

#include "library/Sqlite/SqliteStatement.h"
#include "utility/log/LogHelper.h"

namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    // Each char goes through unsigned char because std::tolower on a negative value is undefined.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

SqliteResultSet::SqliteResultSet(std::shared_ptr<SqliteStatement> statement, std::string sql)
    : statement_(std::move(statement)), sql_(std::move(sql)) {}

SqliteResultSet::~SqliteResultSet() { close(); }

void SqliteResultSet::close() {
    // Repeated calls do nothing, so the destructor after next() has already closed at the end is
    // harmless.
    if (!statement_) return;
    // Reset before letting go, so the connection may hand the kept statement out again.
    sqlite3_reset(statement_->stmt);
    // Cleared bindings mean a later reuse of the kept statement starts with every parameter NULL
    // rather than this query's arguments.
    sqlite3_clear_bindings(statement_->stmt);
    statement_.reset();
    onRow_ = false;
}

bool SqliteResultSet::next() {
    if (!statement_) return false;
    int rc = sqlite3_step(statement_->stmt);
    if (rc == SQLITE_ROW) {
        onRow_ = true;
        return true;
    }
    onRow_ = false;
    // failed_ is never reset, so after the cursor closes the caller can still tell an error from a
    // normal end.
    if (rc != SQLITE_DONE) {
        failed_ = true;
        sqlite3* db = sqlite3_db_handle(statement_->stmt);
        // The message comes from the connection when its handle is known, else from the code
        // alone; arguments are never logged.
        QZLOGF("DB Error: %d \"%s\" (step) DB Query: %s", rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), sql_.c_str());
    }
    close();
    return false;
}

int SqliteResultSet::columnCount() const { return statement_ ? sqlite3_column_count(statement_->stmt) : 0; }

std::string SqliteResultSet::columnName(int index) const {
    if (!statement_ || index < 0 || index >= columnCount()) return {};
    const char* name = sqlite3_column_name(statement_->stmt, index);
    return name ? name : "";
}

int SqliteResultSet::columnIndexForName(std::string_view name) const {
    if (!statement_) return -1;
    if (!indexesBuilt_) {
        int n = columnCount();
        // emplace keeps an existing key, so for two columns both named "id" the lookup answers the
        // first one's index.
        for (int i = 0; i < n; ++i) columnIndexes_.emplace(lowered(columnName(i)), i);  // first of a name wins
        indexesBuilt_ = true;
    }
    auto it = columnIndexes_.find(lowered(name));
    return it == columnIndexes_.end() ? -1 : it->second;
}

// Requiring onRow_ makes every read before the first next(), or after the end, answer like NULL.
bool SqliteResultSet::hasColumn(int index) const { return onRow_ && statement_ && index >= 0 && index < columnCount(); }

bool SqliteResultSet::columnIsNull(int index) const {
    return !hasColumn(index) || sqlite3_column_type(statement_->stmt, index) == SQLITE_NULL;
}

std::optional<std::string> SqliteResultSet::stringForColumnIndex(int index) const {
    if (columnIsNull(index)) return std::nullopt;
    const auto* text = sqlite3_column_text(statement_->stmt, index);
    // The size is taken after sqlite3_column_text, so it counts the bytes of the text conversion
    // just made.
    int size = sqlite3_column_bytes(statement_->stmt, index);
    // A null pointer on a non-NULL column gives an empty string, not nullopt.
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::optional<foundation::Data> SqliteResultSet::dataForColumnIndex(int index) const {
    if (columnIsNull(index)) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_->stmt, index));
    int size = sqlite3_column_bytes(statement_->stmt, index);
    // An empty blob gives empty Data, which is distinct from nullopt for NULL.
    if (!bytes || size <= 0) return foundation::Data();
    return foundation::Data(bytes, bytes + size);
}

std::int64_t SqliteResultSet::longLongIntForColumnIndex(int index) const {
    return hasColumn(index) ? sqlite3_column_int64(statement_->stmt, index) : 0;
}

int SqliteResultSet::intForColumnIndex(int index) const {
    return hasColumn(index) ? sqlite3_column_int(statement_->stmt, index) : 0;
}

double SqliteResultSet::doubleForColumnIndex(int index) const {
    return hasColumn(index) ? sqlite3_column_double(statement_->stmt, index) : 0.0;
}
