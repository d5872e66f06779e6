// The install-state timer on the manual clock: the 0.5 s start after
// will-appear, the 5 s repeat, the application's background and active
// states, will-disappear, a start called off by an early disappearance, the
// observers' span and owners' own handlers.

#include <gtest/gtest.h>

#include <chrono>

#include "controllers/applist/QZInstallStateTimer.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "tests/support/LumenhallTest.h"

using namespace std::chrono_literals;

namespace {

class InstallStateTimerTest : public test::LumenhallTest {
protected:
    // Each tick the returned function makes only bumps ticks_, so the tests count fires by reading
    // ticks_; it captures the fixture, which outlives every timer made in a test.
    QZInstallStateTimer::Tick counter() {
        return [this] { ++ticks_; };
    }
    // Sends the named notification through the default center, as the application would on a state
    // change.
    static void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }
    int ticks_ = 0;
};

// The same schedule is checked in both run-loop modes; ticks_ is reset because one fixture serves
// both rounds.
TEST_F(InstallStateTimerTest, StartsHalfASecondAfterAppearingFiresAtOnceThenEveryFiveSeconds) {
    for (const char* mode : {"common", "default"}) {
        ticks_ = 0;
        QZInstallStateTimer::Options options;
        options.mode = mode;
        QZInstallStateTimer timer(counter(), options);
        timer.viewWillAppear();
        // At 499 ms no timer exists yet; the next 1 ms reaches the 0.5 s start, which makes the
        // timer and fires it once at once.
        advance(499ms);
        EXPECT_FALSE(timer.timer()) << mode;
        EXPECT_EQ(ticks_, 0) << mode;
        advance(1ms);
        ASSERT_TRUE(timer.timer()) << mode;
        EXPECT_EQ(timer.timer()->mode(), mode);
        EXPECT_TRUE(timer.timer()->repeats());
        EXPECT_EQ(timer.timer()->interval(), 5s);
        EXPECT_EQ(ticks_, 1) << mode << ": fires at once when made";
        // Counting from the start at 0.5 s: at 5.499 s still one tick, at 5.5 s the second, and 10
        // s more bring two more, 4 in all.
        advance(4999ms);
        EXPECT_EQ(ticks_, 1) << mode;
        advance(1ms);
        EXPECT_EQ(ticks_, 2) << mode;
        advance(10s);
        EXPECT_EQ(ticks_, 4) << mode;
        // Stops this mode's timer before the next round makes its own.
        timer.viewWillDisappear();
    }
}

TEST_F(InstallStateTimerTest, NoTicksInTheBackgroundOneAtOnceOnBecomingActive) {
    QZInstallStateTimer timer(counter());
    timer.viewWillAppear();
    advance(500ms);
    ASSERT_EQ(ticks_, 1);
    post(ui::Application::DidEnterBackgroundNotification);
    // Entering the background parks the fire date at the clock's maximum, which is why an hour
    // passes without a tick.
    EXPECT_EQ(timer.timer()->fireDate(), std::chrono::steady_clock::time_point::max());
    advance(3600s);
    EXPECT_EQ(ticks_, 1) << "paused in the background";
    post(ui::Application::DidBecomeActiveNotification);
    // A zero advance lets the run loop deliver the tick that becoming active asks for at once.
    advance(0s);
    EXPECT_EQ(ticks_, 2) << "one tick at once";
    advance(5s);
    EXPECT_EQ(ticks_, 3) << "then every 5 s again";
}

TEST_F(InstallStateTimerTest, DisappearingInvalidatesAndReappearingMakesANewTimer) {
    QZInstallStateTimer timer(counter());
    timer.viewWillAppear();
    advance(500ms);
    auto first = timer.timer();
    ASSERT_TRUE(first);
    // A second appearance while running gives an immediate tick (2), and its own 0.5 s start fires
    // the same timer again (3) without making a new one.
    timer.viewWillAppear();  // shown again while it still runs: fires at once, no second timer
    advance(0s);
    EXPECT_EQ(ticks_, 2);
    advance(500ms);
    EXPECT_EQ(timer.timer(), first);
    EXPECT_EQ(ticks_, 3) << "the delayed start fires the running timer once more";

    timer.viewWillDisappear();
    EXPECT_FALSE(timer.timer());
    // Disappearing both drops and invalidates the timer, so the next appearance must build a
    // different one.
    EXPECT_FALSE(first->isValid());
    advance(60s);
    EXPECT_EQ(ticks_, 3) << "no ticks while not shown";

    timer.viewWillAppear();
    advance(500ms);
    ASSERT_TRUE(timer.timer());
    EXPECT_NE(timer.timer(), first);
    EXPECT_TRUE(timer.timer()->isValid());
    EXPECT_EQ(ticks_, 4);
}

TEST_F(InstallStateTimerTest, DisappearingBeforeTheStartCallsItOff) {
    QZInstallStateTimer timer(counter());
    timer.viewWillAppear();
    advance(200ms);
    // At 200 ms the 0.5 s start is still pending; disappearing now cancels it, so it never makes a
    // timer.
    timer.viewWillDisappear();
    advance(60s);
    EXPECT_FALSE(timer.timer()) << "a screen that went away within 0.5 s keeps no timer";
    EXPECT_EQ(ticks_, 0);
}

TEST_F(InstallStateTimerTest, AStartThatFallsInTheBackgroundWaitsForTheApplicationToBecomeActive) {
    QZInstallStateTimer timer(counter());
    timer.viewWillAppear();
    // The state is set directly, with no notification posted; the start still makes the timer but
    // it does not tick while in the background.
    ui::Application::shared().setApplicationState(ui::ApplicationState::Background);
    advance(60s);
    ASSERT_TRUE(timer.timer());
    EXPECT_EQ(ticks_, 0);
    ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
    advance(0s);
    EXPECT_EQ(ticks_, 1);
}

TEST_F(InstallStateTimerTest, ObserversLiveWithTheTimerOrWhileShownAndOwnHandlersReplaceTheDefault) {
    int active = 0, background = 0;
    QZInstallStateTimer::Options options;
    options.mode = "default";
    // With the Shown span, observers exist only between appearance and disappearance; default
    // options observe for the timer's whole life.
    options.observe = QZInstallStateTimer::ObserveWhile::Shown;
    options.onBecomeActive = [&] { ++active; };
    options.onEnterBackground = [&] { ++background; };
    auto shown = std::make_unique<QZInstallStateTimer>(counter(), options);
    // This timer keeps one observer of becoming active, the single one left in the final count.
    QZInstallStateTimer alive([] {});
    EXPECT_FALSE(shown->isObserving());
    EXPECT_TRUE(alive.isObserving());

    // Posted before appearance, so the Shown timer's handler is not called.
    post(ui::Application::DidBecomeActiveNotification);
    EXPECT_EQ(active, 0) << "not shown yet";
    shown->viewWillAppear();
    advance(500ms);
    ASSERT_EQ(ticks_, 1);
    post(ui::Application::DidEnterBackgroundNotification);
    EXPECT_EQ(background, 1);
    EXPECT_NE(shown->timer()->fireDate(), std::chrono::steady_clock::time_point::max())
        << "the owner's handler runs in place of the default";
    post(ui::Application::DidBecomeActiveNotification);
    EXPECT_EQ(active, 1);

    shown->viewWillDisappear();
    EXPECT_FALSE(shown->isObserving());
    post(ui::Application::DidBecomeActiveNotification);
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(alive.isObserving()) << "the other span is untouched by appearances";

    shown->viewWillAppear();
    advance(500ms);
    auto last = shown->timer();
    // Destroying the owner invalidates its last timer and removes its observers, leaving only the
    // observer kept by alive.
    shown.reset();
    EXPECT_FALSE(last->isValid()) << "destroyed with its owner";
    const int before = ticks_;
    advance(60s);
    EXPECT_EQ(ticks_, before);
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(
                  ui::Application::DidBecomeActiveNotification),
              1u);
}

}  // namespace
