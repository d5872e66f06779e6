/*
 * Runs blocks one at a time against one owned connection. A mutex serialises threads, and a
 * thread-local stack records which queues the current thread is running blocks for, so a block can
 * call its own queue again without waiting on the lock it already holds.
 */
#include "platform/db/Queue.h"

#include <algorithm>
#include <vector>

namespace db {

namespace {

// The queues whose blocks the calling thread is running, innermost last.
thread_local std::vector<const Queue*> tRunningQueues;

class RunningScope {
public:
    explicit RunningScope(const Queue* queue) { tRunningQueues.push_back(queue); }
    ~RunningScope() { tRunningQueues.pop_back(); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

}  // namespace

Queue::Queue(std::filesystem::path path) : connection_(std::move(path)) {}

Queue::~Queue() { (void)connection_.close(); }

bool Queue::isCurrentQueue() const {
    return std::find(tRunningQueues.begin(), tRunningQueues.end(), this) != tRunningQueues.end();
}

void Queue::inDatabase(const Block& block) {
    // Re-entry skips the lock because std::mutex is not recursive and locking it again from the
    // same thread would block forever.
    if (isCurrentQueue()) {
        block(connection_);
        return;
    }
    std::lock_guard lock(serial_);
    // The scope is pushed after the lock is taken and popped when the block returns or throws.
    RunningScope scope(this);
    block(connection_);
}

}  // namespace db
