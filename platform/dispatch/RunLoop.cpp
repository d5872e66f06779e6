#include "platform/dispatch/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoopInternal.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/SharedInstances.h"

namespace dispatch {

namespace {

using TimePoint = std::chrono::steady_clock::time_point;
using Key = std::pair<TimePoint, std::uint64_t>;  // due time, then order of scheduling

// A delayed block or a scheduled timer.
struct Item {
    mainloop::Task task;
    std::shared_ptr<Timer> timer;  // keeps a scheduled timer alive
};

struct Loop {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<mainloop::Task> posted;  // guarded by mutex
    std::map<Key, Item> timed;          // guarded by mutex
    std::uint64_t seq = 0;              // guarded by mutex
    std::uint64_t generation = 0;       // guarded by mutex; bumped on every change
    bool stopRequested = false;         // guarded by mutex
    int tracking = 0;                   // guarded by mutex; interactions under way
};

Loop& loop() {
    static Loop* l = new Loop;  // never destroyed: background threads may post until the process ends
    return *l;
}

// Requires loop().mutex.
void signalLocked(Loop& l) {
    ++l.generation;
    l.changed.notify_all();
}

constexpr std::chrono::nanoseconds kMinRepeatInterval = std::chrono::microseconds(100);

// Requires loop().mutex. Whether the item may run in the loop's mode now.
bool runsNowLocked(const Loop& l, const Item& item) {
    if (!item.timer || l.tracking == 0) return true;
    const std::string& mode = item.timer->mode();
    return mode == mainloop::kCommonModes || mode == mainloop::kTrackingMode;
}

// Requires loop().mutex. The first timed item that may run now (by due time), or end().
std::map<Key, Item>::iterator firstRunnableLocked(Loop& l) {
    auto it = l.timed.begin();
    while (it != l.timed.end() && !runsNowLocked(l, it->second)) ++it;
    return it;
}

}  // namespace

struct TimerAccess {
    // Requires loop().mutex. Puts the timer into the schedule unless it was invalidated.
    static void scheduleLocked(Loop& l, const std::shared_ptr<Timer>& timer, TimePoint due) {
        if (timer->scheduled_ || !timer->isValid()) return;
        timer->due_ = due;
        timer->seq_ = ++l.seq;
        timer->scheduled_ = true;
        l.timed.emplace(Key{due, timer->seq_}, Item{nullptr, timer});
        signalLocked(l);
    }

    // Requires loop().mutex. Takes the timer out of the schedule; the caller
    // destroys the returned item outside the lock.
    static std::optional<Item> unscheduleLocked(Loop& l, Timer& timer) {
        if (!timer.scheduled_) return std::nullopt;
        timer.scheduled_ = false;
        auto node = l.timed.extract(Key{timer.due_, timer.seq_});
        if (node.empty()) return std::nullopt;
        return std::move(node.mapped());
    }

    static void markTaken(Timer& timer) { timer.scheduled_ = false; }

    // Runs a timer that came due at `due`, then schedules its next fire.
    static void fireScheduled(const std::shared_ptr<Timer>& timer, TimePoint due) {
        Timer::Fire fire;
        {
            std::lock_guard lock(timer->mutex_);
            if (!timer->valid_) return;
            fire = timer->fire_;
        }
        if (fire) fire(*timer);
        if (!timer->repeats_) {
            timer->invalidate();
            return;
        }
        auto now = Clock::current().now();
        auto next = due + timer->interval_;
        if (next <= now) next += ((now - due) / timer->interval_) * timer->interval_;  // skip missed fires
        auto& l = loop();
        std::lock_guard lock(l.mutex);
        scheduleLocked(l, timer, next);
    }
};

Timer::Timer(std::chrono::nanoseconds interval, bool repeats, Fire fire, std::string mode)
    : interval_(repeats ? std::max(interval, kMinRepeatInterval) : std::max(interval, std::chrono::nanoseconds(0))),
      repeats_(repeats),
      mode_(std::move(mode)),
      fire_(std::move(fire)) {}

std::shared_ptr<Timer> Timer::scheduled(std::chrono::nanoseconds interval, bool repeats, Fire fire, std::string mode) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(fire), std::move(mode));
    auto due = Clock::current().now() + timer->interval_;
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    TimerAccess::scheduleLocked(l, timer, due);
    return timer;
}

void Timer::invalidate() {
    auto keepAlive = weak_from_this().lock();  // the loop's item may hold the last reference
    Fire released;
    {
        std::lock_guard lock(mutex_);
        valid_ = false;
        released = std::exchange(fire_, nullptr);  // a copy may still be running; this one goes
    }
    std::optional<Item> removed;
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    removed = TimerAccess::unscheduleLocked(l, *this);
}

void Timer::setFireDate(TimePoint due) {
    if (!isValid()) return;
    due = std::max(due, Clock::current().now());
    auto keepAlive = weak_from_this().lock();
    std::optional<Item> removed;
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    removed = TimerAccess::unscheduleLocked(l, *this);
    auto timer = keepAlive ? keepAlive : removed ? removed->timer : nullptr;
    if (timer) TimerAccess::scheduleLocked(l, timer, due);
}

std::chrono::steady_clock::time_point Timer::fireDate() const {
    std::lock_guard lock(loop().mutex);
    return due_;
}

bool Timer::isValid() const {
    std::lock_guard lock(mutex_);
    return valid_;
}

void Timer::fire() {
    auto keepAlive = weak_from_this().lock();
    Fire f;
    {
        std::lock_guard lock(mutex_);
        if (!valid_) return;
        f = fire_;
    }
    if (f) f(*this);
    if (!repeats_) invalidate();
}

namespace mainloop {

namespace detail {

bool runNextDue(TimePoint limit, const std::function<void(TimePoint)>& beforeRun) {
    auto& l = loop();
    Item item;
    std::optional<TimePoint> due;
    {
        std::lock_guard lock(l.mutex);
        if (!l.posted.empty()) {
            item.task = std::move(l.posted.front());
            l.posted.pop_front();
        } else if (auto first = firstRunnableLocked(l); first != l.timed.end() && first->first.first <= limit) {
            auto node = l.timed.extract(first);
            due = node.key().first;
            item = std::move(node.mapped());
            if (item.timer) TimerAccess::markTaken(*item.timer);
        } else {
            return false;
        }
    }
    if (due && beforeRun) beforeRun(*due);
    if (item.timer) {
        TimerAccess::fireScheduled(item.timer, *due);
    } else if (item.task) {
        item.task();
    }
    return true;
}

void wake() {
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    signalLocked(l);
}

}  // namespace detail

namespace {

// Runs the loop until `done` or the real-time deadline (none: forever).
bool runLoop(const std::function<bool()>& done, std::optional<TimePoint> deadline) {
    auto& l = loop();
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lock(l.mutex);
            seen = l.generation;
        }
        if (done()) return true;
        auto clock = Clock::currentShared();
        if (detail::runNextDue(clock->now(), {})) continue;

        std::unique_lock lock(l.mutex);
        if (l.generation != seen) continue;  // something changed since we looked
        auto realNow = std::chrono::steady_clock::now();
        if (deadline && realNow >= *deadline) {
            lock.unlock();
            return done();
        }
        std::optional<TimePoint> wakeAt = deadline;
        if (auto first = firstRunnableLocked(l); !clock->isManual() && first != l.timed.end()) {
            auto nextDue = realNow + (first->first.first - clock->now());
            wakeAt = wakeAt ? std::min(*wakeAt, nextDue) : nextDue;
        }
        auto changed = [&] { return l.generation != seen; };
        if (wakeAt) {
            l.changed.wait_until(lock, *wakeAt, changed);
        } else {
            l.changed.wait(lock, changed);
        }
    }
}

}  // namespace

void post(Task task) {
    auto& l = loop();
    {
        std::lock_guard lock(l.mutex);
        l.posted.push_back(std::move(task));
        ++l.generation;
    }
    // Woken after the lock is released, so that the main thread does not wake
    // only to wait for the lock (the loop is never destroyed).
    l.changed.notify_all();
}

void after(std::chrono::nanoseconds delay, Task task) {
    auto due = Clock::current().now() + delay;
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    l.timed.emplace(Key{due, ++l.seq}, Item{std::move(task), nullptr});
    signalLocked(l);
}

void sync(const Task& task) {
    if (isMainThread()) {
        task();
        return;
    }
    dispatch::detail::submitAndWait([](Task t) { post(std::move(t)); }, task);
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto now = std::chrono::steady_clock::now();
    if (timeout >= std::chrono::duration_cast<std::chrono::milliseconds>(TimePoint::max() - now)) {
        return runLoop(done, std::nullopt);  // too far to name: no deadline
    }
    return runLoop(done, now + std::max(timeout, std::chrono::milliseconds(0)));
}

int drain() {
    int count = 0;
    auto limit = Clock::current().now();
    while (detail::runNextDue(limit, {})) ++count;
    return count;
}

void run() {
    auto& l = loop();
    runLoop(
        [&l] {
            std::lock_guard lock(l.mutex);
            return std::exchange(l.stopRequested, false);
        },
        std::nullopt);
}

void stop() {
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    l.stopRequested = true;
    signalLocked(l);
}

void reset() {
    auto& l = loop();
    // Destroying a dropped task may post again (a completion answering on
    // destruction); a few rounds clear those too.
    for (int round = 0; round < 8; ++round) {
        std::deque<Task> posted;
        std::map<Key, Item> timed;
        {
            std::lock_guard lock(l.mutex);
            posted.swap(l.posted);
            timed.swap(l.timed);
            for (auto& [key, item] : timed) {
                if (item.timer) TimerAccess::markTaken(*item.timer);
            }
            l.stopRequested = false;
            l.tracking = 0;
            signalLocked(l);
        }
        if (posted.empty() && timed.empty()) break;
        for (auto& [key, item] : timed) {
            if (item.timer) item.timer->invalidate();
        }
    }
}

std::string currentMode() {
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    return l.tracking > 0 ? kTrackingMode : kDefaultMode;
}

void beginTracking() {
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    ++l.tracking;
    signalLocked(l);
}

void endTracking() {
    auto& l = loop();
    std::lock_guard lock(l.mutex);
    if (l.tracking > 0) --l.tracking;
    signalLocked(l);  // timers that waited may run now
}

}  // namespace mainloop

namespace detail {

void submitAndWait(const std::function<void(std::function<void()>)>& submit, const std::function<void()>& task) {
    struct State {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;  // guarded by mutex
    };
    // Signals the waiter when the queued closure goes away, whether it ran or was dropped.
    struct Finisher {
        explicit Finisher(std::shared_ptr<State> s) : state(std::move(s)) {}
        Finisher(const Finisher&) = delete;
        Finisher& operator=(const Finisher&) = delete;
        ~Finisher() {
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->finished.notify_all();
        }
        std::shared_ptr<State> state;
    };
    auto state = std::make_shared<State>();
    auto finisher = std::make_shared<Finisher>(state);
    submit([finisher = std::move(finisher), &task] { task(); });
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done; });
}

}  // namespace detail

namespace {
[[maybe_unused]] const bool kResetHookRegistered = [] {
    foundation::SharedInstances::addResetHook(&mainloop::reset);
    return true;
}();
}  // namespace

}  // namespace dispatch
