/*
 * Runs blocks one at a time on a single connection. inDatabase holds the serial_ mutex while a
 * block runs and pushes the queue onto a per-thread stack, so isCurrentQueue can spot a block that
 * calls back into its own queue and run that call inline instead of locking again. inTransaction
 * runs through inDatabase and picks an exclusive transaction or, when the connection already has
 * one open, a numbered savepoint. savepointDepth_ changes only inside a running block, so serial_
 * covers it.
 */
#include "library/Sqlite/SqliteQueue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "utility/log/LogHelper.h"

namespace {

// The queues whose blocks the calling thread is running, innermost last.
thread_local std::vector<const SqliteQueue*> tRunningQueues;

// Marks the calling thread as running a block of the queue.
class CurrentQueueScope {
public:
    // Each push is paired with a pop in the destructor, so nested scopes on one thread unwind
    // innermost first and the vector stays a stack.
    explicit CurrentQueueScope(const SqliteQueue* queue) { tRunningQueues.push_back(queue); }
    ~CurrentQueueScope() { tRunningQueues.pop_back(); }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;
};

}  // namespace

// Built with new rather than make_shared because the constructor is private.
std::shared_ptr<SqliteQueue> SqliteQueue::databaseQueueWithPath(const std::filesystem::path& path, int flags) {
    return std::shared_ptr<SqliteQueue>(new SqliteQueue(path, flags));
}

SqliteQueue::SqliteQueue(const std::filesystem::path& path, int flags)
    : connection_(std::make_unique<SqliteConnection>(path)) {
    // Construction goes on even when the open fails, so callers always get a queue back.
    if (!connection_->openWithFlags(flags)) QZLOG("database queue: the database file cannot be opened");
}

SqliteQueue::~SqliteQueue() { connection_->close(); }

bool SqliteQueue::isCurrentQueue() const {
    // The whole stack is searched, not only its top, so A calling B calling back into A still
    // finds A running and stays inline.
    return std::find(tRunningQueues.begin(), tRunningQueues.end(), this) != tRunningQueues.end();
}

void SqliteQueue::inDatabase(const Block& block) {
    // std::mutex is not recursive, so re-locking serial_ from a block of this queue would wait on
    // itself.
    if (isCurrentQueue()) {
        block(*connection_);
        return;
    }
    std::lock_guard lock(serial_);
    // The scope is declared after the lock, so it is popped before serial_ is released.
    CurrentQueueScope scope(this);
    block(*connection_);
}

bool SqliteQueue::inTransaction(const TransactionBlock& block) {
    bool committed = false;
    inDatabase([&](SqliteConnection& db) {
        bool rollback = false;
        if (db.isInTransaction()) {
            // Nested in a transaction of this queue: a savepoint of the outer one.
            std::string name = "rowbase_nested_" + std::to_string(++savepointDepth_);
            bool begun = db.executeUpdate("savepoint " + name);
            block(db, rollback);
            if (begun) {
                if (rollback) db.executeUpdate("rollback transaction to savepoint " + name);
                // Release runs after a rollback too, which takes the savepoint off the stack; the
                // answer is true only when release succeeded and the block did not ask to roll
                // back.
                committed = db.executeUpdate("release savepoint " + name) && !rollback;
            }
            --savepointDepth_;
            return;
        }
        bool begun = db.beginExclusiveTransaction();
        if (!begun) QZLOG("database queue: the transaction could not begin");
        block(db, rollback);
        if (!begun) return;
        if (rollback) {
            db.rollback();
            return;
        }
        // A failed commit is followed by a rollback, and the call still answers false.
        committed = db.commit();
        if (!committed) {
            QZLOG("database queue: the transaction could not be committed; rolled back");
            db.rollback();
        }
    });
    return committed;
}
