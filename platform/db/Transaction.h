#pragma once

// db::Transaction: a transaction or a savepoint of a db::Connection that is
// rolled back unless it was committed. The guard must not outlive its
// connection.
//
//   auto tx = db::Transaction::begin(connection, db::Transaction::Mode::Immediate);
//   if (!tx) return tx.error();
//   ... statements ...
//   return tx->commit();   // on any early return the work is rolled back
//
// A savepoint nests inside an open transaction: its rollback undoes only its
// own work, its commit releases it into the outer transaction.

#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Result.h"

namespace db {

class [[nodiscard]] Transaction {
public:
    // Deferred takes locks as statements need them; Immediate takes the
    // write lock at once; Exclusive also keeps readers of other connections out.
    enum class Mode { Deferred, Immediate, Exclusive };

    // "BEGIN <mode>"; fails when a transaction is already open on the connection.
    [[nodiscard]] static Result<Transaction> begin(Connection& connection, Mode mode = Mode::Deferred);
    // "SAVEPOINT <name>" with a name of the connection's own.
    [[nodiscard]] static Result<Transaction> savepoint(Connection& connection);

    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // "COMMIT" or "RELEASE". On failure the guard stays active, and rolls
    // back when it goes (unless committed again).
    [[nodiscard]] Result<void> commit();
    // "ROLLBACK", or "ROLLBACK TO" and "RELEASE" of a savepoint. The guard is
    // done afterwards, whatever the answer.
    [[nodiscard]] Result<void> rollback();
    // True until committed or rolled back.
    bool active() const { return connection_ != nullptr; }
    bool isSavepoint() const { return !savepoint_.empty(); }

private:
    Transaction(Connection& connection, std::string savepoint)
        : connection_(&connection), savepoint_(std::move(savepoint)) {}

    Connection* connection_;  // null once done
    std::string savepoint_;   // empty for a whole transaction
};

}  // namespace db
