#pragma once

// The serial database queue of one SQLite file: blocks run one at a time, on
// the calling thread, each with the queue's one connection; a caller waits
// until the blocks before it have ended. A block may call the queue again
// from inside (the connection is the same), which is how a transaction spans
// several operations. Safe from any thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "veskit/database/QZDatabase.h"

namespace veskit {

class QZDatabaseQueue {
public:
    // A queue on the file (created when missing, mode 0600), or null when it
    // cannot be opened; the failure is logged.
    [[nodiscard]] static std::shared_ptr<QZDatabaseQueue> databaseQueueWithPath(const std::filesystem::path& path);

    // Runs the block with the connection and waits for it.
    void inDatabase(const std::function<void(QZDatabase&)>& block);
    // Runs the block inside a transaction (a savepoint when one is open
    // already): its changes stay when it gives true and are undone otherwise,
    // also when the commit fails. The outermost transaction takes the write
    // lock at once, so no other writer comes between its reads and writes.
    // Gives true when the block gave true and its changes were kept.
    [[nodiscard]] bool inTransaction(const std::function<bool(QZDatabase&)>& block);

    const std::filesystem::path& path() const { return path_; }

private:
    explicit QZDatabaseQueue(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
    std::recursive_mutex mutex_;  // held while a block runs; guards database_
    QZDatabase database_;
};

}  // namespace veskit
