#pragma once

// Keeps every worker of the global queue busy until release(), so that work
// queued on it meanwhile has not run yet: a test looks at the state before it
// runs (a zip not yet made, a request not yet sent) without a timed wait.
// The queue runs its tasks in order on a small pool; the hold queues more
// waiting tasks than the pool has workers, so each worker takes one of them
// before it reaches anything queued later.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace test {

class GlobalQueueHold {
public:
    GlobalQueueHold();
    // Releases the workers.
    ~GlobalQueueHold();
    GlobalQueueHold(const GlobalQueueHold&) = delete;
    GlobalQueueHold& operator=(const GlobalQueueHold&) = delete;

    // Lets the workers go on; the work queued meanwhile then runs.
    void release();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool done = false;  // guarded by mutex
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace test
