#pragma once

// One SQLite connection, reached only inside a block of its QZDatabaseQueue.
// Every statement is one statement with bound values: text after the first
// statement (other than blanks and ";") is refused, so no value can turn into
// a second command. Failures give false or nothing, keep the error for
// lastErrorMessage() and write a log line.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "veskit/database/QZResultSet.h"

namespace db {
class Connection;
class Error;
class Statement;
}  // namespace db

namespace veskit {

class QZDatabase {
public:
    using Arguments = std::vector<foundation::Value>;

    QZDatabase();
    ~QZDatabase();
    QZDatabase(const QZDatabase&) = delete;
    QZDatabase& operator=(const QZDatabase&) = delete;

    // Opens (creating when missing, mode 0600) the file read-write; false when
    // it cannot be opened. A file that is no SQLite database opens, and its
    // statements then fail. Waits up to `busyTimeoutMs` for a lock that
    // another connection holds.
    [[nodiscard]] bool open(const std::filesystem::path& path, int busyTimeoutMs);
    bool isOpen() const;

    // Binds integer, bool, real, text, data (no bytes as null), null (and
    // nothing as null); arrays, dictionaries and dates are refused. True when
    // the statement ran to its end.
    [[nodiscard]] bool executeUpdate(std::string_view sql, const Arguments& arguments = {});
    // All rows of a query, or nothing when it fails.
    [[nodiscard]] std::optional<QZResultSet> executeQuery(std::string_view sql, const Arguments& arguments = {});

    // The message of the last failure ("not an error" after a success).
    const std::string& lastErrorMessage() const { return lastError_; }
    int lastErrorCode() const { return lastCode_; }
    // True when the last failure was a lock held by another connection.
    bool lastErrorIsBusy() const;
    // True while a transaction is open on this connection.
    bool inTransaction() const;

private:
    [[nodiscard]] std::optional<db::Statement> prepare(std::string_view sql, const Arguments& arguments);
    void fail(int code, std::string message);
    void fail(const db::Error& error);
    void succeed();

    std::unique_ptr<db::Connection> connection_;
    std::string lastError_ = "not an error";
    int lastCode_ = 0;
};

}  // namespace veskit
