/*
 * Implements the dispatch queues. The global queue is a lazily started pool of four detached
 * workers sharing one task list, the main queue forwards to the main run loop, and each serial
 * queue has one detached thread of its own. Every async on a global or serial queue raises a
 * process-wide pending count, and the worker lowers it only after the task and its captures are
 * gone; waitForBackgroundWork waits for that count to reach zero. Groups count enters and leaves,
 * and hand their parked notify tasks to the given queues when the count drops back to zero.
 */
#include "platform/dispatch/Queue.h"

#include <deque>
#include <thread>

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/RunLoopInternal.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/Log.h"

namespace dispatch {

namespace {

// The pool never grows or shrinks, and its workers never exit.
constexpr int kGlobalWorkers = 4;

// Counts queued background work until it has run, for waitForBackgroundWork().
struct Pending {
    std::mutex mutex;
    std::condition_variable idle;
    long count = 0;  // guarded by mutex
};

Pending& pending() {
    static Pending* p = new Pending;  // never destroyed: workers outlive static destruction
    return *p;
}

void beginWork() {
    auto& p = pending();
    std::lock_guard lock(p.mutex);
    ++p.count;
}

void endWork() {
    auto& p = pending();
    bool idle;
    {
        std::lock_guard lock(p.mutex);
        // Each task is counted once by beginWork, so reaching zero means every queued global or
        // serial task has run or been dropped.
        idle = --p.count == 0;
        if (idle) p.idle.notify_all();
    }
    // The loop is woken after the lock is released: a main thread waiting runs the run loop and
    // rechecks backgroundIdle, rather than waiting on p.idle.
    if (idle) mainloop::detail::wake();  // a main thread waiting in waitForBackgroundWork
}

bool backgroundIdle() {
    auto& p = pending();
    std::lock_guard lock(p.mutex);
    return p.count == 0;
}

// The global queue: a fixed pool of detached workers sharing one list of tasks.
class GlobalQueue final : public Queue {
public:
    void async(Task task) override {
        // The task is counted before it is queued, so the count cannot read zero while the task
        // sits in the list.
        beginWork();
        // call_once starts the workers on the first async only, and exactly once even when several
        // threads race here.
        std::call_once(started_, [this] {
            for (int i = 0; i < kGlobalWorkers; ++i) std::thread([this] { work(); }).detach();
        });
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ready_.notify_one();
    }
    // The task is not queued and not counted; it runs on the caller's thread.
    void sync(const Task& task) override { task(); }
    const std::string& label() const override { return label_; }

private:
    void work() {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            if (task) task();
            task = nullptr;  // captures go before the work counts as done
            endWork();
        }
    }

    const std::string label_ = "global";
    std::once_flag started_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;  // guarded by mutex_
};

class MainQueue final : public Queue {
public:
    void async(Task task) override { mainloop::post(std::move(task)); }
    void sync(const Task& task) override { mainloop::sync(task); }
    const std::string& label() const override { return label_; }

private:
    const std::string label_ = "main";
};

// What a serial queue's thread shares with the queue object; it outlives the
// object until the queued work is done.
struct SerialState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Task> tasks;  // guarded by mutex
    bool closing = false;    // guarded by mutex
};

// Set once per serial thread, so sync can tell it is being called from a task of its own queue.
thread_local const SerialState* tCurrentSerial = nullptr;

// The state is taken by value, so the thread keeps it alive after the SerialQueue object is gone.
void runSerial(std::shared_ptr<SerialState> state) {
    tCurrentSerial = state.get();
    for (;;) {
        Task task;
        {
            std::unique_lock lock(state->mutex);
            state->ready.wait(lock, [&] { return !state->tasks.empty() || state->closing; });
            // Closing does not discard work: tasks queued before closing still run, and the thread
            // returns only once the list is empty.
            if (state->tasks.empty()) return;  // closing, and nothing left
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        if (task) task();
        task = nullptr;
        endWork();
    }
}

class SerialQueue final : public Queue {
public:
    explicit SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<SerialState>()) {
        std::thread(runSerial, state_).detach();
    }
    // The thread is not joined; it finishes the queued tasks, sees closing and returns on its own.
    ~SerialQueue() override {
        std::lock_guard lock(state_->mutex);
        state_->closing = true;
        state_->ready.notify_one();
    }
    void async(Task task) override {
        beginWork();
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
        state_->ready.notify_one();
    }
    void sync(const Task& task) override {
        if (tCurrentSerial == state_.get()) {
            task();  // already on this queue
            return;
        }
        // Blocks until the queued closure has run or been dropped, which submitAndWait reports
        // when the closure is destroyed.
        detail::submitAndWait([this](Task t) { async(std::move(t)); }, task);
    }
    const std::string& label() const override { return label_; }

private:
    const std::string label_;
    std::shared_ptr<SerialState> state_;
};

}  // namespace

Queue& Queue::global() {
    static GlobalQueue* q = new GlobalQueue;  // never destroyed: its workers run until the process ends
    return *q;
}

Queue& Queue::main() {
    static MainQueue* q = new MainQueue;
    return *q;
}

std::shared_ptr<Queue> Queue::serial(std::string label) { return std::make_shared<SerialQueue>(std::move(label)); }

bool waitForBackgroundWork(std::chrono::milliseconds timeout) {
    // On the main thread, posted main-loop work keeps running while waiting, so a background task
    // blocked in mainloop::sync can finish.
    if (isMainThread()) return mainloop::runUntil(backgroundIdle, timeout);
    auto& p = pending();
    std::unique_lock lock(p.mutex);
    return p.idle.wait_for(lock, timeout, [&] { return p.count == 0; });
}

std::shared_ptr<Group> Group::create() { return std::make_shared<Group>(); }

void Group::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void Group::leave() {
    std::vector<std::pair<Queue*, Task>> ready;
    {
        std::lock_guard lock(mutex_);
        // An unmatched leave is logged and leaves the count unchanged, so it never goes negative.
        if (count_ == 0) {
            PLATFORM_LOG(foundation::LogLevel::Error, "dispatch::Group::leave without a matching enter; ignored");
            return;
        }
        if (--count_ > 0) return;
        // Parked tasks are taken under the lock but queued after it is released, so a queue's
        // async never runs while the group's mutex is held.
        ready.swap(waiting_);
        idle_.notify_all();
    }
    for (auto& [queue, task] : ready) queue->async(std::move(task));
}

void Group::notify(Queue& queue, Task task) {
    {
        std::lock_guard lock(mutex_);
        // While members are outstanding the task is parked with its queue; otherwise it is queued
        // immediately below.
        if (count_ > 0) {
            waiting_.emplace_back(&queue, std::move(task));
            return;
        }
    }
    queue.async(std::move(task));
}

bool Group::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return count_ == 0; });
}

void Group::async(Queue& queue, Task task) {
    // Leaves when the queued closure goes away, so a dropped task cannot hold the group.
    struct Leaver {
        explicit Leaver(std::shared_ptr<Group> g) : group(std::move(g)) {}
        Leaver(const Leaver&) = delete;
        Leaver& operator=(const Leaver&) = delete;
        ~Leaver() { group->leave(); }
        std::shared_ptr<Group> group;
    };
    enter();
    // The Leaver sits in a shared_ptr because the copies std::function may make all share it;
    // leave runs once, when the last copy is destroyed. shared_from_this requires the group to be
    // owned by a shared_ptr, as Group::create provides.
    auto leaver = std::make_shared<Leaver>(shared_from_this());
    queue.async([leaver = std::move(leaver), task = std::move(task)] {
        if (task) task();
    });
}

}  // namespace dispatch
