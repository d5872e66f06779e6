#include "platform/dispatch/Clock.h"

#include <vector>

#include "platform/dispatch/RunLoopInternal.h"
#include "platform/foundation/Log.h"

namespace dispatch {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();  // guarded by mutex
    // Clocks replaced so far: kept so that references handed out by current() stay valid.
    std::vector<std::shared_ptr<Clock>> retired;                      // guarded by mutex
};

Installed& installed() {
    static Installed* i = new Installed;  // never destroyed: used until the process ends
    return *i;
}

// The steady time a manual clock starts from; any fixed point will do.
constexpr std::chrono::steady_clock::time_point kManualSteadyStart{std::chrono::hours(24)};

}  // namespace

Clock& Clock::current() { return *currentShared(); }

std::shared_ptr<Clock> Clock::currentShared() {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    return i.clock;
}

void Clock::install(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    auto& i = installed();
    {
        std::lock_guard lock(i.mutex);
        if (i.clock == clock) return;
        i.retired.push_back(std::move(i.clock));
        i.clock = std::move(clock);
    }
    mainloop::detail::wake();  // a waiting loop recomputes its wait under the new clock
}

ManualClock::ManualClock(std::chrono::system_clock::time_point wallStart)
    : steady_(kManualSteadyStart), wall_(wallStart) {}

std::chrono::steady_clock::time_point ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return steady_;
}

std::chrono::system_clock::time_point ManualClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

void ManualClock::setWallNow(std::chrono::system_clock::time_point t) {
    std::lock_guard lock(mutex_);
    wall_ = t;
}

void ManualClock::moveTo(std::chrono::steady_clock::time_point t) {
    std::lock_guard lock(mutex_);
    if (t <= steady_) return;  // time never runs backwards
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(t - steady_);
    steady_ = t;
}

void ManualClock::advance(std::chrono::nanoseconds by) {
    if (by.count() < 0) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "ManualClock::advance: negative step ignored");
        return;
    }
    const auto target = now() + by;
    if (Clock::currentShared().get() == this) {
        // Each item runs at its own due time, so what it schedules is timed from there.
        while (mainloop::detail::runNextDue(target, [this](auto due) { moveTo(due); })) {
        }
    }
    moveTo(target);
    mainloop::detail::wake();
}

}  // namespace dispatch
