#include "tests/support/GlobalQueueHold.h"

#include <chrono>

#include "platform/dispatch/Queue.h"

namespace test {

namespace {

// More than the global queue has workers.
constexpr int kHeldTasks = 16;
// A hold that a failing test never releases still ends.
constexpr auto kLongestHold = std::chrono::minutes(2);

}  // namespace

GlobalQueueHold::GlobalQueueHold() {
    for (int i = 0; i < kHeldTasks; ++i) {
        dispatch::Queue::global().async([state = state_] {
            std::unique_lock lock(state->mutex);
            state->released.wait_for(lock, kLongestHold, [&] { return state->done; });
        });
    }
}

GlobalQueueHold::~GlobalQueueHold() { release(); }

void GlobalQueueHold::release() {
    std::lock_guard lock(state_->mutex);
    state_->done = true;
    state_->released.notify_all();
}

}  // namespace test
