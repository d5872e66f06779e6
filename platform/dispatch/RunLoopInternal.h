#pragma once

// Between the main run loop and the clock/queues of this folder; not for callers.

#include <chrono>
#include <functional>

namespace dispatch::mainloop::detail {

// Runs the next main-loop item that is due at or before `limit`: posted work
// first, then the earliest delayed block or timer. `beforeRun` gets the due
// time of a delayed item before it runs (the manual clock moves to it).
// Returns false when nothing was due.
bool runNextDue(std::chrono::steady_clock::time_point limit,
                const std::function<void(std::chrono::steady_clock::time_point)>& beforeRun);

// Wakes a waiting runUntil so that it checks its predicate again.
void wake();

}  // namespace dispatch::mainloop::detail

namespace dispatch::detail {

// Hands `task` to `submit` (which queues it somewhere) and waits until it has
// run, or until what was queued is dropped without running. Not on the thread
// that would run it.
void submitAndWait(const std::function<void(std::function<void()>)>& submit, const std::function<void()>& task);

}  // namespace dispatch::detail
