#pragma once

// The repeating timer behind every screen that refreshes install states while
// it is shown (the app-center list and detail, the home screens).
//
// Its life follows the owner's appearance:
//   viewWillAppear     an existing timer fires at once (fire date in the
//                      distant past); 0.5 s later the timer is made when
//                      missing: every 5 s, on the main run loop in the mode
//                      given ("common" or "default"), fire date in the
//                      distant past so that it ticks at once
//   viewWillDisappear  the timer is invalidated and dropped; a start still
//                      waiting for its 0.5 s is called off
// and the application's state:
//   did enter background  fire date in the distant future (no ticks)
//   did become active     fire date in the distant past (one tick at once)
//
// The active/background observers are registered either for the life of this
// object (`ObserveWhile::Alive`: make it when the view loads) or from
// will-appear to will-disappear (`ObserveWhile::Shown`). An owner that does
// more on those notifications gives its own handler, which then runs in place
// of becomeActive()/enterBackground() and calls them itself.
//
// The tick callback runs on the main run loop. The owner's screen is not held:
// capture it weakly in the callback. Destroying this object invalidates the
// timer and ends its observations. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace dispatch {
class Timer;
}

class QZInstallStateTimer {
public:
    using Tick = std::function<void()>;
    using Handler = std::function<void()>;

    enum class ObserveWhile { Alive, Shown };

    struct Options {
        // Run-loop mode of the timer: "common" keeps ticking while a table
        // scrolls, "default" pauses then.
        std::string mode = "common";
        ObserveWhile observe = ObserveWhile::Alive;
        // Replace the default handling of the two notifications when set.
        Handler onBecomeActive;
        Handler onEnterBackground;
    };

    static constexpr std::chrono::milliseconds kStartDelay{500};
    static constexpr std::chrono::seconds kInterval{5};

    // Mode "common", observers for the life of this object, default handlers.
    explicit QZInstallStateTimer(Tick tick);
    QZInstallStateTimer(Tick tick, Options options);
    ~QZInstallStateTimer();
    QZInstallStateTimer(const QZInstallStateTimer&) = delete;
    QZInstallStateTimer& operator=(const QZInstallStateTimer&) = delete;

    // A timer whose tick and handlers are members of `screen`, which is held
    // weakly. A null handler keeps the default.
    template <class Screen>
    static std::unique_ptr<QZInstallStateTimer> forScreen(const std::shared_ptr<Screen>& screen,
                                                          void (Screen::*tick)(), std::string mode,
                                                          ObserveWhile observe, void (Screen::*onActive)() = nullptr,
                                                          void (Screen::*onBackground)() = nullptr) {
        std::weak_ptr<Screen> weak = screen;
        auto call = [weak](void (Screen::*member)()) -> Handler {
            if (!member) return {};
            return [weak, member] {
                if (auto self = weak.lock()) ((*self).*member)();
            };
        };
        Options options;
        options.mode = std::move(mode);
        options.observe = observe;
        options.onBecomeActive = call(onActive);
        options.onEnterBackground = call(onBackground);
        return std::make_unique<QZInstallStateTimer>(call(tick), std::move(options));
    }

    void viewWillAppear();
    void viewWillDisappear();

    // Makes the timer when there is none; either way it fires at once.
    void start();
    // Invalidates and drops the timer (a pending start stays pending).
    void invalidate();
    // Fire date to the distant past / future; nothing without a timer.
    void becomeActive();
    void enterBackground();

    // The running timer, or null.
    std::shared_ptr<dispatch::Timer> timer() const;
    const std::string& mode() const;
    // Whether the active/background observers are registered now.
    bool isObserving() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
