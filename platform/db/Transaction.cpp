/*
 * Runs the SQL that opens a transaction or savepoint on the connection and returns a guard that
 * holds the connection pointer until a commit or rollback ends it. Any guard still active when
 * destroyed is rolled back, and a failed rollback is only logged. A savepoint guard keeps the name
 * the connection gave it, so its commit releases that savepoint and its rollback rolls back to it
 * and then releases it.
 */
#include "platform/db/Transaction.h"

#include <utility>

#include "platform/foundation/Log.h"

namespace db {

Result<Transaction> Transaction::begin(Connection& connection, Mode mode) {
    const char* sql = mode == Mode::Exclusive   ? "BEGIN EXCLUSIVE"
                      : mode == Mode::Immediate ? "BEGIN IMMEDIATE"
                                                : "BEGIN DEFERRED";
    if (auto begun = connection.execute(sql); !begun) return begun.error();
    // An empty name marks a whole transaction, so isSavepoint() is false.
    return Transaction(connection, std::string());
}

Result<Transaction> Transaction::savepoint(Connection& connection) {
    std::string name = connection.nextSavepointName();
    if (auto begun = connection.execute("SAVEPOINT " + name); !begun) return begun.error();
    return Transaction(connection, std::move(name));
}

// Nulling the source's connection leaves the moved-from guard inactive, so its destructor does not
// roll back the work.
Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), savepoint_(std::move(other.savepoint_)) {}

Transaction::~Transaction() {
    if (!active()) return;
    if (auto undone = rollback(); !undone)
        PLATFORM_LOG(foundation::LogLevel::Warning, "database: rollback failed: " + undone.error().message());
}

Result<void> Transaction::commit() {
    if (!active()) return Error(Status::Misuse, "transaction already ended");
    auto done = connection_->execute(isSavepoint() ? "RELEASE " + savepoint_ : std::string("COMMIT"));
    // Only a successful commit clears the connection; after a failure the guard stays active and
    // its destructor rolls back.
    if (done) connection_ = nullptr;
    return done;
}

Result<void> Transaction::rollback() {
    if (!active()) return Error(Status::Misuse, "transaction already ended");
    // The guard is ended before any statement runs, so it counts as done even when the rollback
    // below fails.
    Connection& connection = *std::exchange(connection_, nullptr);
    // SQLite may have ended the transaction itself after a failed statement.
    if (!connection.inTransaction()) return {};
    if (!isSavepoint()) return connection.execute("ROLLBACK");
    auto undone = connection.execute("ROLLBACK TO " + savepoint_);
    // RELEASE runs even when ROLLBACK TO failed; the first error found is the one returned.
    auto released = connection.execute("RELEASE " + savepoint_);
    if (!undone) return undone;
    return released;
}

}  // namespace db
