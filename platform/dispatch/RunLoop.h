#pragma once

// The main run loop: everything that touches a screen runs here, on the main
// thread. Work is posted from any thread; delayed blocks and timers follow
// dispatch::Clock. Under a ManualClock nothing waits for time:
// ManualClock::advance() runs what came due, and runUntil() runs posted work.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace dispatch {

class Timer;

namespace mainloop {

using Task = std::function<void()>;

// Posts a task to run on the main thread, after the ones already posted. Any thread.
void post(Task task);
// Posts a task to run `delay` from now (by the clock); blocks due at the same
// time run in the order they were posted. Any thread.
void after(std::chrono::nanoseconds delay, Task task);
// Runs the task now when called on the main thread, else posts it and waits
// until it has run (or was dropped by reset()). The main loop must be running.
void sync(const Task& task);

// Runs the loop on the main thread until `done` returns true (checked first
// and after each task) or `timeout` of real time passes. Returns done(). For
// tests and for the program's main loop. Under the system clock it sleeps
// until the next due item or posted task; under a ManualClock it runs posted
// work (and blocks already due) only.
[[nodiscard]] bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Runs every task that is ready now, without waiting, including work those
// tasks post. Returns how many ran.
int drain();
// Runs until stop(). The program's main job.
void run();
// Makes run() return after the current task; any thread. A stop before run()
// makes the next run() return at once.
void stop();

// Drops every posted task, delayed block and timer (timers are invalidated).
// Tests, between cases; it also runs on SharedInstances::resetAll().
// The loop goes back to the default mode.
void reset();

// The loop's modes. The loop runs in "default", and in "tracking" while a
// scroll view is dragged or settles after a drag. A timer fires in the mode
// it was scheduled for; one scheduled for "common" fires in both. A timer
// that comes due in another mode waits and fires once the loop is back in
// its mode. Posted tasks and delayed blocks run in every mode.
inline constexpr const char* kDefaultMode = "default";
inline constexpr const char* kTrackingMode = "tracking";
inline constexpr const char* kCommonModes = "common";
// The mode the loop runs in now. Any thread.
std::string currentMode();
// Marks the start and the end of one tracking interaction; the loop is in
// "tracking" while any is under way. Each begin is matched by one end. Any thread.
void beginTracking();
void endTracking();

}  // namespace mainloop

// A run-loop timer on the main loop, scheduled for a mode ("default",
// "tracking" or "common"; see mainloop::currentMode). Fire callbacks run on
// the main loop.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Fire = std::function<void(Timer&)>;

    // Creates and schedules a timer: first fire `interval` from now, then every
    // `interval` when repeating (a repeating interval below 0.1 ms is taken as
    // 0.1 ms). Fires missed while the loop was busy are skipped, not bunched.
    // The loop keeps the timer alive until it is invalidated (or, when not
    // repeating, until it has fired). Any thread.
    static std::shared_ptr<Timer> scheduled(std::chrono::nanoseconds interval, bool repeats, Fire fire,
                                            std::string mode = "default");
    // Stops the timer; it never fires again, and its callback is released.
    // Safe from its own fire callback and from any thread.
    void invalidate();
    bool isValid() const;
    // Fires now (outside the schedule); a one-shot timer is then invalidated.
    // Does nothing on an invalid timer.
    void fire();
    // Moves the next fire to `due` on `Clock::now()`'s scale; a time already
    // past (a "distant past" included) fires on the next pass of the loop, and
    // a repeating timer goes on every interval from then. Any thread, also
    // from its own fire callback. Does nothing on an invalid timer.
    void setFireDate(std::chrono::steady_clock::time_point due);
    // When the timer fires next; meaningful only while it is valid and not firing.
    std::chrono::steady_clock::time_point fireDate() const;
    std::chrono::nanoseconds interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const std::string& mode() const { return mode_; }

    Timer(std::chrono::nanoseconds interval, bool repeats, Fire fire, std::string mode);

private:
    friend struct TimerAccess;
    std::chrono::nanoseconds interval_;
    bool repeats_;
    std::string mode_;
    mutable std::mutex mutex_;
    Fire fire_;          // guarded by mutex_
    bool valid_ = true;  // guarded by mutex_
    // Where the timer sits in the loop's schedule; guarded by the loop's lock.
    std::chrono::steady_clock::time_point due_{};
    std::uint64_t seq_ = 0;
    bool scheduled_ = false;
};

}  // namespace dispatch
