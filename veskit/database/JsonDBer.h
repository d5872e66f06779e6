#pragma once

// The framework's small SQL layer over one SQLite file: builds the statements
// that create, fill, read, change, empty and drop tables from table names and
// dictionaries, and runs each in one block on the file's serial database
// queue. Every table it creates starts with the column
// "id integer primary key autoincrement".
//
// Values are always bound, as their text form (so a column stores what the
// quoted text would have stored); table and column names must be one or more
// of [A-Za-z0-9_] and column types come from an allow-list (QZSqlIdentifier):
// anything else is refused with a log line and false. Failures give false (or
// nothing for the query) and log the operation's line with the database's last
// error. Safe from any thread; each operation waits for its statement.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "veskit/database/QZDatabaseQueue.h"
#include "veskit/database/QZResultSet.h"

namespace veskit {

class JsonDBer {
public:
    // Opens its queue on the file through createDatabase (no queue when it cannot).
    explicit JsonDBer(const std::filesystem::path& databasePath);
    [[nodiscard]] static std::shared_ptr<JsonDBer> initWithDatabase(const std::filesystem::path& databasePath);

    // 0 when a queue could be made on the path (it replaces the object's
    // queue), -1 when not (the old queue stays).
    [[nodiscard]] int createDatabase(const std::filesystem::path& databasePath);

    // "create table if not exists <table> (id integer primary key
    // autoincrement,<columns>)"; `sqlString` is a column list "name type, ...".
    [[nodiscard]] bool createTable(const std::string& table, const std::string& sqlString);
    // The same from a dictionary of column name to type (in key order).
    [[nodiscard]] bool createTableName(const std::string& table, const foundation::Value& keyField);
    // As above; `primaryKey` is accepted and not used (the id column is the key).
    [[nodiscard]] bool createTableName(const std::string& table, const foundation::Value& keyField,
                                       const std::string& primaryKey);
    // "insert into <table> (<names>) values (<values>)" in key order; false
    // for an empty dictionary.
    [[nodiscard]] bool insertIntoTableName(const std::string& table, const foundation::Value& values);
    // "update <table> set <new key> = <new value> where <old key> = <old
    // value>", each from the last pair of its dictionary; false when either is empty.
    [[nodiscard]] bool updateTableName(const std::string& table, const foundation::Value& aOldDict,
                                       const foundation::Value& aNewDict);
    // One complete statement, with values bound to its "?" parameters.
    [[nodiscard]] bool updateWithSql(const std::string& sql, const QZDatabase::Arguments& arguments = {});
    // All rows of "select * from <table>", or nothing.
    [[nodiscard]] std::optional<QZResultSet> selectAllFromTableName(const std::string& table);
    // "drop table if exists <table>".
    [[nodiscard]] bool dropTable(const std::string& table);
    // "delete from <table>".
    [[nodiscard]] bool deleAllDatasFromTable(const std::string& table);

    // Runs the operations that `body` calls as one transaction on this
    // object's queue: all of their changes stay when `body` gives true, none
    // otherwise. Nested calls nest. False without a queue.
    [[nodiscard]] bool inTransaction(const std::function<bool()>& body);

    std::shared_ptr<QZDatabaseQueue> queue() const;
    void setQueue(std::shared_ptr<QZDatabaseQueue> queue);

private:
    // Runs one statement; on failure logs `failureLine` + the last error.
    [[nodiscard]] bool update(const std::string& sql, const QZDatabase::Arguments& arguments,
                              const std::string& failureLine);
    bool refuseName(const std::string& name, const char* what) const;
    // The create statement of a dictionary of column name to type; nothing when refused.
    [[nodiscard]] std::optional<std::string> createStatement(const std::string& table,
                                                             const foundation::Value& keyField) const;

    mutable std::mutex mutex_;
    std::shared_ptr<QZDatabaseQueue> queue_;  // guarded by mutex_
};

}  // namespace veskit
