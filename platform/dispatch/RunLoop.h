#pragma once

// The main run loop: everything that touches a screen runs here, on the main
// thread. Work is posted from any thread; delayed blocks and timers follow
// dispatch::Clock. Under a ManualClock nothing waits: ManualClock::advance()
// runs what came due, and runUntil() runs posted work.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace dispatch {

class Timer;

namespace mainloop {

using Task = std::function<void()>;

// Posts a task to run on the main thread, after the ones already posted. Any thread.
void post(Task task);
// Posts a task to run `delay` from now (by the clock). Any thread.
void after(std::chrono::nanoseconds delay, Task task);
// Runs the task now when called on the main thread, else posts it and waits for it.
void sync(const Task& task);

// Runs the loop on the main thread until `done` returns true (checked after
// each task) or `timeout` of real time passes. Returns done(). For tests and
// for the program's main loop.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Runs every task that is ready now, without waiting. Returns how many ran.
int drain();
// Runs forever (until stop()). The program's main job.
void run();
void stop();

// Drops every posted task, delayed block and timer (tests, between cases).
void reset();

}  // namespace mainloop

// A run-loop timer on the main loop. Modes are kept for the callers' sake
// ("default", "common"); the headless loop never leaves the default mode, so
// both fire alike.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Fire = std::function<void(Timer&)>;

    // Creates and schedules a timer: first fire `interval` from now, then every
    // `interval` when repeating. The loop keeps the timer alive until it is
    // invalidated (or, when not repeating, until it has fired).
    static std::shared_ptr<Timer> scheduled(std::chrono::nanoseconds interval, bool repeats, Fire fire,
                                            std::string mode = "default");
    // Stops the timer; it never fires again. Safe from its own fire callback.
    void invalidate();
    bool isValid() const;
    // Fires now (outside the schedule); a one-shot timer is then invalidated.
    void fire();
    std::chrono::nanoseconds interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const std::string& mode() const { return mode_; }

    Timer(std::chrono::nanoseconds interval, bool repeats, Fire fire, std::string mode);

private:
    friend struct TimerAccess;
    std::chrono::nanoseconds interval_;
    bool repeats_;
    Fire fire_;
    std::string mode_;
    bool valid_ = true;  // main thread only
    std::uint64_t id_ = 0;
};

}  // namespace dispatch
