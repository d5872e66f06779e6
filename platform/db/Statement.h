#pragma once

// db::Statement: one prepared SQL statement of a db::Connection, its bound
// parameters and, while it steps, its current row.
//
// A statement comes from Connection::prepare or Connection::query. It is reset
// and its bindings cleared on every path: when it reaches its end, when a step
// fails, and when the handle goes (so a statement kept in the connection's
// cache never holds a lock or an old value). Stepping again after the end
// runs it anew with the same bindings.
//
// A statement kept in the cache is prepared again at its first step when the
// database's schema changed since (a table dropped and made anew, a column
// added): read column names and positions after the first step, not before.
//
// Parameters are numbered from 1, columns from 0. Reading a column that does
// not exist, or reading when there is no current row, gives null (and 0 from
// the number readers). Number readers use SQLite's conversions (a text gives
// its leading number). Use a statement from the thread that uses its
// connection; it may outlive the connection's close (it is then finished when
// the handle goes).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Result.h"
#include "platform/db/SqlValue.h"

namespace db {

struct StatementCore;

class Statement {
public:
    explicit Statement(std::shared_ptr<StatementCore> core);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The statement text as prepared.
    const std::string& sql() const;

    // ---- parameters
    int parameterCount() const;
    [[nodiscard]] Result<void> bindNull(int index);
    [[nodiscard]] Result<void> bindInt64(int index, std::int64_t value);
    [[nodiscard]] Result<void> bindDouble(int index, double value);
    // Text is copied; empty text binds as empty text, never as null.
    [[nodiscard]] Result<void> bindText(int index, std::string_view value);
    // Bytes are copied; no bytes bind as an empty blob, never as null.
    [[nodiscard]] Result<void> bindBlob(int index, const foundation::Data& value);
    [[nodiscard]] Result<void> bindBlob(int index, std::string_view bytes);
    // As bindText and bindBlob, without the copy, for rows bound and run in
    // one go: the bytes must stay as they are until the statement has run and
    // reset() has cleared its bindings.
    [[nodiscard]] Result<void> bindTextInPlace(int index, std::string_view value);
    [[nodiscard]] Result<void> bindBlobInPlace(int index, std::string_view bytes);
    [[nodiscard]] Result<void> bind(int index, const SqlValue& value);
    // Binds the values in order to parameters 1..n. A Range error, with
    // nothing bound, when n differs from parameterCount().
    [[nodiscard]] Result<void> bindAll(const SqlValues& values);
    // Resets the statement and clears its bindings.
    void reset();

    // ---- stepping
    // Moves to the next row: true on a row, false at the end (the statement
    // is then reset). On failure the statement is reset as well.
    [[nodiscard]] Result<bool> step();
    // Steps to the end, ignoring rows.
    [[nodiscard]] Result<void> run();
    // As step(), for loops: false at the end and on failure; the failure is
    // kept for error() until the next step.
    [[nodiscard]] bool next();
    const std::optional<Error>& error() const { return error_; }

    // ---- the current row
    int columnCount() const;
    std::string columnName(int index) const;
    // The first column of that name, compared without letter case; -1 when none.
    int columnIndex(std::string_view name) const;
    SqlValue::Type columnType(int index) const;
    bool columnIsNull(int index) const;
    // The column as SQLite stores it.
    SqlValue columnValue(int index) const;
    // Text (a number as its text, a blob's bytes); nullopt for null.
    std::optional<std::string> columnText(int index) const;
    // Bytes (text as its bytes); nullopt for null.
    std::optional<foundation::Data> columnBlob(int index) const;
    // As columnText and columnBlob, without a copy: the bytes stay valid
    // until the next step or reset, or another read of the same column.
    std::optional<std::string_view> columnTextView(int index) const;
    std::optional<std::string_view> columnBlobView(int index) const;
    std::int64_t columnInt64(int index) const;
    int columnInt(int index) const;
    double columnDouble(int index) const;

private:
    bool hasColumn(int index) const;
    Result<void> checked(int rc, int index) const;

    std::shared_ptr<StatementCore> core_;
    bool onRow_ = false;
    std::optional<Error> error_;
};

}  // namespace db
