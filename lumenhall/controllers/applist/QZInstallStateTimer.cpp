/*
 * Keeps the timer and its observation flags in a shared State that the timer block, the delayed
 * start and the notification handlers reach only weakly, so none of them keeps State alive after
 * the owner goes. The public methods forward to State. viewWillAppear schedules a delayed start
 * guarded by the showing count, and viewWillDisappear bumps that count and drops the timer. Moving
 * the fire date to the distant past or future makes the timer tick at once or pause.
 */
#include "controllers/applist/QZInstallStateTimer.h"

#include <cstdint>
#include <utility>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

struct QZInstallStateTimer::State : std::enable_shared_from_this<State> {
    Tick tick;
    Options options;
    std::shared_ptr<dispatch::Timer> timer;
    // Bumped on will-disappear, so that a start scheduled before it is dropped.
    std::uint64_t showing = 0;
    bool observing = false;

    void setFireDate(std::chrono::steady_clock::time_point due) const {
        if (timer) timer->setFireDate(due);
    }
    // The distant past makes the timer due at once, so it ticks on the next run-loop pass; the
    // distant future keeps it silent until the date is moved back.
    void becomeActive() const { setFireDate(std::chrono::steady_clock::time_point::min()); }
    void enterBackground() const { setFireDate(std::chrono::steady_clock::time_point::max()); }

    void start() {
        if (!timer) {
            // The run loop holds the timer block, so a strong capture here would keep State alive;
            // a tick after the owner is gone does nothing.
            std::weak_ptr<State> weak = weak_from_this();
            timer = dispatch::Timer::scheduled(
                kInterval, true,
                [weak](dispatch::Timer&) {
                    auto self = weak.lock();
                    if (self && self->tick) self->tick();
                },
                options.mode);
        }
        // Made while the application is in the background (the start was
        // already scheduled), it waits for the application to become active.
        if (ui::Application::shared().applicationState() == ui::ApplicationState::Background)
            enterBackground();
        else
            becomeActive();
    }

    void invalidate() {
        // Invalidate before the reference goes, or the run loop keeps it firing.
        if (timer) timer->invalidate();
        timer.reset();
    }

    void observe() {
        if (observing) return;
        observing = true;
        auto& center = foundation::NotificationCenter::defaultCenter();
        // The observers are registered under State's address, the same pointer that
        // stopObserving() later removes them by.
        auto owner = std::static_pointer_cast<const void>(shared_from_this());
        std::weak_ptr<State> weak = weak_from_this();
        // The owner's handler when it gave one, else the default.
        auto on = [&](const char* name, Handler Options::*handler, void (State::*fallback)() const) {
            center.addObserver(owner, name, [weak, handler, fallback](const foundation::Notification&) {
                auto self = weak.lock();
                if (!self) return;
                if (const Handler& own = self->options.*handler)
                    own();
                else
                    ((*self).*fallback)();
            });
        };
        on(ui::Application::DidBecomeActiveNotification, &Options::onBecomeActive, &State::becomeActive);
        on(ui::Application::DidEnterBackgroundNotification, &Options::onEnterBackground, &State::enterBackground);
    }

    void stopObserving() {
        if (!observing) return;
        observing = false;
        auto& center = foundation::NotificationCenter::defaultCenter();
        center.removeObserver(this, ui::Application::DidBecomeActiveNotification);
        center.removeObserver(this, ui::Application::DidEnterBackgroundNotification);
    }
};

QZInstallStateTimer::QZInstallStateTimer(Tick tick) : QZInstallStateTimer(std::move(tick), Options{}) {}

QZInstallStateTimer::QZInstallStateTimer(Tick tick, Options options) : state_(std::make_shared<State>()) {
    state_->tick = std::move(tick);
    state_->options = std::move(options);
    // Alive observation starts here and lasts until the destructor; Shown observation waits for
    // viewWillAppear.
    if (state_->options.observe == ObserveWhile::Alive) state_->observe();
}

QZInstallStateTimer::~QZInstallStateTimer() {
    state_->invalidate();
    state_->stopObserving();
    // A delayed start that still finds State sees a different count and does nothing.
    ++state_->showing;
}

void QZInstallStateTimer::viewWillAppear() {
    if (state_->options.observe == ObserveWhile::Shown) state_->observe();
    // An existing timer ticks at once on reappearing; without a timer this does nothing until the
    // delayed start makes one.
    state_->becomeActive();
    std::weak_ptr<State> weak = state_;
    // The count captured now is compared when the delay ends, so a will-disappear in between
    // cancels the start. For example, appear captures 0, disappear bumps the count to 1, and the
    // start sees 1 ≠ 0 and is dropped.
    const auto showing = state_->showing;
    dispatch::mainloop::after(kStartDelay, [weak, showing] {
        auto self = weak.lock();
        if (self && self->showing == showing) self->start();
    });
}

void QZInstallStateTimer::viewWillDisappear() {
    ++state_->showing;
    state_->invalidate();
    // Only Shown observation ends here; Alive observers stay registered, and without a timer their
    // default handlers do nothing.
    if (state_->options.observe == ObserveWhile::Shown) state_->stopObserving();
}

void QZInstallStateTimer::start() { state_->start(); }
void QZInstallStateTimer::invalidate() { state_->invalidate(); }
void QZInstallStateTimer::becomeActive() { state_->becomeActive(); }
void QZInstallStateTimer::enterBackground() { state_->enterBackground(); }
std::shared_ptr<dispatch::Timer> QZInstallStateTimer::timer() const { return state_->timer; }
const std::string& QZInstallStateTimer::mode() const { return state_->options.mode; }
bool QZInstallStateTimer::isObserving() const { return state_->observing; }
