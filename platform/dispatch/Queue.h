#pragma once

// Global (concurrent) queues on a small thread pool, serial queues, groups
// and once. Callbacks of a group's notify run on the queue given, or on the
// main loop.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dispatch {

using Task = std::function<void()>;

class Queue {
public:
    virtual ~Queue() = default;
    // Queues the task and returns at once. Any thread.
    virtual void async(Task task) = 0;
    // Runs the task on the queue and waits for it. Calling sync on a serial
    // queue from a task of that same queue runs it inline instead of deadlocking.
    // On the global queue the task runs on the calling thread (nothing orders
    // it against other work there). Syncing onto a queue whose work waits for
    // the caller deadlocks, as it would anywhere.
    virtual void sync(const Task& task) = 0;
    virtual const std::string& label() const = 0;

    // The global concurrent queue (a shared pool of four worker threads).
    static Queue& global();
    // The main queue: tasks run on the main run loop.
    static Queue& main();
    // A new serial queue: tasks run one at a time, in order, on the queue's own
    // thread (never the main thread). Work queued before the last reference
    // goes away still runs.
    static std::shared_ptr<Queue> serial(std::string label);
};

// Waits for all global-queue and serial-queue work queued so far, including
// work that it queues in turn (tests). On the main thread it runs main-loop
// work meanwhile, so a task waiting on mainloop::sync can finish. False on timeout.
[[nodiscard]] bool waitForBackgroundWork(std::chrono::milliseconds timeout = std::chrono::seconds(10));

class Group : public std::enable_shared_from_this<Group> {
public:
    static std::shared_ptr<Group> create();
    void enter();
    void leave();  // a leave without an enter is ignored and logged
    // Runs `task` on `queue` once the group is empty (at once when it is empty
    // now). The queue must outlive the wait.
    void notify(Queue& queue, Task task);
    // Waits until the group is empty; false on timeout.
    [[nodiscard]] bool wait(std::chrono::milliseconds timeout);
    // Enter, run on `queue`, leave (also when the queue drops the task unrun).
    void async(Queue& queue, Task task);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    long count_ = 0;                                // guarded by mutex_
    std::vector<std::pair<Queue*, Task>> waiting_;  // guarded by mutex_
};

// Runs `task` once per flag for the life of the process (or of the flag).
struct OnceFlag {
    std::once_flag flag;
};
inline void once(OnceFlag& flag, const Task& task) { std::call_once(flag.flag, task); }

}  // namespace dispatch
