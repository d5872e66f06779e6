#pragma once

// dispatch::Clock, the one source of time. Production uses the system clocks;
// tests install a ManualClock and advance it, so no test sleeps through a
// countdown. Timers and delayed blocks of the main run loop follow now();
// dates that are shown or stored follow wallNow().

#include <chrono>
#include <memory>
#include <mutex>

namespace dispatch {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
    // True for a clock that only moves when told (the run loop then never waits on it).
    virtual bool isManual() const { return false; }

    // The installed clock. Any thread. A reference stays valid for the life of
    // the process, also after another clock is installed.
    static Clock& current();
    static std::shared_ptr<Clock> currentShared();
    // Installs a clock; nullptr puts the system clock back. Any thread; tests
    // install before they schedule anything (delayed work keeps the due times
    // it was given under the previous clock).
    static void install(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
public:
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wallNow() const override { return std::chrono::system_clock::now(); }
};

// A clock that stands still until advanced. Advancing moves both times; the
// main run loop then runs the timers and delayed blocks that came due, in order.
class ManualClock : public Clock {
public:
    // Starts at the given wall time (default: 2026-01-01 00:00:00 UTC).
    explicit ManualClock(std::chrono::system_clock::time_point wallStart =
                             std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)));
    std::chrono::steady_clock::time_point now() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    bool isManual() const override { return true; }

    // Moves time forward and runs, on the calling (main) thread, every main
    // run-loop timer and delayed block that came due, in due order, together
    // with the work posted to the main loop; work they schedule runs too when
    // it comes due within the step. While an item runs, now() reads its due
    // time. Only the installed clock runs the loop; a negative step is ignored.
    void advance(std::chrono::nanoseconds by);
    // Sets the wall time alone (a user changing the device's clock).
    void setWallNow(std::chrono::system_clock::time_point t);

private:
    void moveTo(std::chrono::steady_clock::time_point t);

    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point steady_;         // guarded by mutex_
    std::chrono::system_clock::time_point wall_;           // guarded by mutex_
};

}  // namespace dispatch
