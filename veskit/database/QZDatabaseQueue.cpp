/*
 * Owns one QZDatabase and serialises access to it with a recursive mutex, so a block may call back
 * into the same queue on the same thread without deadlock. inTransaction() picks between a
 * top-level transaction and a named savepoint by asking the connection whether a transaction is
 * already open.
 */
#include "veskit/database/QZDatabaseQueue.h"

#include "veskit/QZConsoleLog.h"

namespace veskit {

namespace {

// How long a statement waits for a lock that another connection holds.
constexpr int kBusyTimeoutMs = 1000;

}  // namespace

std::shared_ptr<QZDatabaseQueue> QZDatabaseQueue::databaseQueueWithPath(const std::filesystem::path& path) {
    // Built with new because the constructor is private, which std::make_shared cannot reach.
    std::shared_ptr<QZDatabaseQueue> queue(new QZDatabaseQueue(path));
    // An empty path is refused before any open attempt; both cases log and give null.
    if (path.empty() || !queue->database_.open(path, kBusyTimeoutMs)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "cannot open the database " + path.filename().string());
        return nullptr;
    }
    return queue;
}

void QZDatabaseQueue::inDatabase(const std::function<void(QZDatabase&)>& block) {
    std::lock_guard lock(mutex_);
    block(database_);
}

bool QZDatabaseQueue::inTransaction(const std::function<bool(QZDatabase&)>& block) {
    std::lock_guard lock(mutex_);
    QZDatabase& db = database_;
    // Nested case: the savepoint is released even after rolling back to it, so it does not stay
    // open; the result is true only when the block agreed and the release worked.
    if (db.inTransaction()) {
        if (!db.executeUpdate("savepoint qz_nested")) return false;
        bool kept = block(db);
        if (!kept) (void)db.executeUpdate("rollback to qz_nested");
        bool released = db.executeUpdate("release qz_nested");
        return kept && released;
    }
    if (!db.executeUpdate("begin immediate")) return false;
    bool kept = block(db);
    if (kept && db.executeUpdate("commit")) return true;
    // A failed commit may already have ended the transaction, so rollback is sent only while one
    // is still open.
    if (db.inTransaction()) (void)db.executeUpdate("rollback");
    return false;
}

}  // namespace veskit
