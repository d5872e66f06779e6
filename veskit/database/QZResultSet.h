#pragma once

// The rows of one query, read whole while the statement ran on its database
// queue, so that the caller can step through them on its own thread after the
// queue's block has ended. Values keep their SQLite storage class: integer,
// real, text, data (blob) or null.
//
// A result set starts before its first row; next() moves to the next one.
// Column names are matched without regard to letter case, as SQLite does; a
// column that does not exist reads as null. Not safe to share between threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace veskit {

class QZResultSet {
public:
    enum class StorageClass { Integer, Float, Text, Blob, Null };

    QZResultSet() = default;
    QZResultSet(std::vector<std::string> columns, std::vector<std::vector<foundation::Value>> rows);

    // Moves to the next row; false when there is none.
    [[nodiscard]] bool next();
    std::size_t rowCount() const { return rows_.size(); }

    int columnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& columnNameForIndex(int index) const;
    // -1 when there is no such column.
    int columnIndexForName(std::string_view name) const;

    // The current row's value: Integer, Real, String, Data or Null; nothing
    // for a missing column or before the first row.
    const foundation::Value& objectForColumnIndex(int index) const;
    const foundation::Value& objectForColumn(std::string_view name) const;
    StorageClass typeOfColumnIndex(int index) const;
    bool columnIsNull(std::string_view name) const;

    // SQLite's conversions: a text gives its leading number, a real is
    // truncated, null gives 0.
    std::int32_t intForColumn(std::string_view name) const;
    std::int64_t longLongIntForColumn(std::string_view name) const;
    double doubleForColumn(std::string_view name) const;
    // Text as stored, a number as its decimal text, a blob's bytes; nothing for null.
    [[nodiscard]] std::optional<std::string> stringForColumn(std::string_view name) const;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<foundation::Value>> rows_;
    std::size_t next_ = 0;  // index of the row after the current one
};

}  // namespace veskit
