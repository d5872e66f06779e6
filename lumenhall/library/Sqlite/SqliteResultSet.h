#pragma once

// The cursor over the rows of a query of SqliteConnection::executeQuery.
// Start with next(); read the current row's columns by index (0-based) or by
// name (compared without case). A column that is missing reads like NULL.
// Use it on the thread that runs the connection's work; destroy it (or call
// close()) before the connection's next use of the same statement text
// matters, which the connection handles by preparing a fresh statement.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

struct SqliteStatement;

class SqliteResultSet {
public:
    SqliteResultSet(std::shared_ptr<SqliteStatement> statement, std::string sql);
    ~SqliteResultSet();
    SqliteResultSet(const SqliteResultSet&) = delete;
    SqliteResultSet& operator=(const SqliteResultSet&) = delete;

    // Moves to the next row. False at the end, after close(), and on an error
    // (logged; failed() then answers true).
    bool next();
    bool failed() const { return failed_; }
    // Releases the statement; next() answers false afterwards.
    void close();

    int columnCount() const;
    std::string columnName(int index) const;
    // -1 when the result has no column of that name.
    int columnIndexForName(std::string_view name) const;

    bool columnIsNull(int index) const;
    // nullopt for NULL.
    std::optional<std::string> stringForColumnIndex(int index) const;
    std::optional<foundation::Data> dataForColumnIndex(int index) const;
    // 0 for NULL.
    std::int64_t longLongIntForColumnIndex(int index) const;
    int intForColumnIndex(int index) const;
    double doubleForColumnIndex(int index) const;

    bool columnIsNull(std::string_view name) const { return columnIsNull(columnIndexForName(name)); }
    std::optional<std::string> stringForColumn(std::string_view name) const {
        return stringForColumnIndex(columnIndexForName(name));
    }
    std::optional<foundation::Data> dataForColumn(std::string_view name) const {
        return dataForColumnIndex(columnIndexForName(name));
    }
    std::int64_t longLongIntForColumn(std::string_view name) const {
        return longLongIntForColumnIndex(columnIndexForName(name));
    }
    int intForColumn(std::string_view name) const { return intForColumnIndex(columnIndexForName(name)); }
    double doubleForColumn(std::string_view name) const { return doubleForColumnIndex(columnIndexForName(name)); }

private:
    bool hasColumn(int index) const;

    std::shared_ptr<SqliteStatement> statement_;
    std::string sql_;
    bool onRow_ = false;
    bool failed_ = false;
    mutable std::map<std::string, int, std::less<>> columnIndexes_;  // lower-case name -> index, built on first use
    mutable bool indexesBuilt_ = false;
};
