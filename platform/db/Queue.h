#pragma once

// db::Queue: a serial synchronous queue that owns one connection. A block runs
// on the calling thread, one block at a time; a caller on another thread waits
// until the running block is done. A block that calls inDatabase of the same
// queue again runs inline instead of waiting for itself, so that operations
// written as blocks can be used inside a transaction that a block opened.
// Safe from any thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/db/Connection.h"

namespace db {

class Queue {
public:
    using Block = std::function<void(Connection&)>;

    // A queue whose connection (on `path`) is not open yet; open it from a block.
    explicit Queue(std::filesystem::path path);
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    const std::filesystem::path& path() const { return connection_.path(); }
    // The queue's connection. Use it from blocks of this queue.
    Connection& connection() { return connection_; }

    // Runs `block` with the connection and returns when it has run.
    void inDatabase(const Block& block);
    // True on a thread that is running one of the queue's blocks.
    bool isCurrentQueue() const;

private:
    std::mutex serial_;  // held while a block runs
    Connection connection_;
};

}  // namespace db
