#pragma once

// A serial synchronous database queue: one connection, and blocks that run on
// it one at a time, optionally inside a transaction. A block runs on the
// calling thread, as a synchronous dispatch onto a serial queue does; a caller
// on another thread waits until the running block is done. A block that calls
// inDatabase or inTransaction of the same queue again runs inline instead of
// waiting for itself; a nested transaction becomes a savepoint of the outer
// one, so its rollback undoes only its own work.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "library/Sqlite/SqliteConnection.h"

class SqliteQueue {
public:
    using Block = std::function<void(SqliteConnection& db)>;
    using TransactionBlock = std::function<void(SqliteConnection& db, bool& rollback)>;

    // A queue whose connection is opened on `path` with `flags` (by default
    // read-write, create and full mutex). The queue exists also when the file
    // cannot be opened (logged); its connection then stays closed and every
    // statement on it fails.
    static std::shared_ptr<SqliteQueue> databaseQueueWithPath(const std::filesystem::path& path,
                                                              int flags = SqliteConnection::kFullMutexOpenFlags);
    ~SqliteQueue();
    SqliteQueue(const SqliteQueue&) = delete;
    SqliteQueue& operator=(const SqliteQueue&) = delete;

    const std::filesystem::path& path() const { return connection_->path(); }
    // The queue's connection. Use it from blocks of this queue.
    SqliteConnection& connection() { return *connection_; }

    // Runs `block` on the queue and returns when it has run. Any thread.
    void inDatabase(const Block& block);
    // Runs `block` inside "begin exclusive transaction"; ends it with "commit
    // transaction", or "rollback transaction" when the block set `rollback`.
    // Inside another transaction of this queue it uses a savepoint instead.
    // The block runs even when the transaction cannot begin (its statements
    // then fail or stand alone). True when the block's work was committed
    // (or released into the outer transaction).
    bool inTransaction(const TransactionBlock& block);
    // True on a thread that is running one of the queue's blocks.
    bool isCurrentQueue() const;

private:
    SqliteQueue(const std::filesystem::path& path, int flags);

    std::unique_ptr<SqliteConnection> connection_;
    std::mutex serial_;       // held while a block runs
    int savepointDepth_ = 0;  // guarded by serial_
};
