/*
 * Tests the main loop, its timers, the work queues, groups and the once flag. The fixture's manual
 * clock moves only when a test calls advance, and each advance runs the work that falls due in
 * order of due time. Delayed work and timers belong to the main loop, while background queues run
 * off the main thread and hand work back to the loop through post, after and sync. reset drops
 * posted work and invalidates timers, and anyone waiting on dropped work, such as a sync caller or
 * a group, is released. The last test installs the system clock, so there the loop sleeps in real
 * time until the next due item.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/LumenhallTest.h"

using namespace std::chrono_literals;
namespace mainloop = dispatch::mainloop;
using dispatch::Queue;
using dispatch::Timer;

namespace {

class DispatchTest : public test::LumenhallTest {};

TEST_F(DispatchTest, FixtureGivesFreshRootBundleAndManualClock) {
    // The fixture points the sandbox root at its own fresh directory and makes its manual clock
    // the current one.
    EXPECT_EQ(foundation::sandbox::root(), root());
    EXPECT_TRUE(std::filesystem::is_directory(root()));
    EXPECT_TRUE(std::filesystem::exists(foundation::bundle::mainBundlePath() / "Info.plist"));
    EXPECT_EQ(&dispatch::Clock::current(), &clock());
}

TEST_F(DispatchTest, DelayedWorkRunsInDueOrderAtItsDueTime) {
    std::vector<std::string> ran;
    const auto start = clock().now();
    // Gives the milliseconds passed since the test started, on the manual clock.
    auto at = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(clock().now() - start).count(); };
    mainloop::after(3s, [&] { ran.push_back("c@" + std::to_string(at())); });
    mainloop::after(1s, [&] {
        ran.push_back("a@" + std::to_string(at()));
        // Scheduled from inside the step and due within it: runs in the same advance, timed from 1 s.
        mainloop::after(1s, [&] { ran.push_back("a+1@" + std::to_string(at())); });
    });
    auto timer = Timer::scheduled(2s, false, [&](Timer&) { ran.push_back("b@" + std::to_string(at())); });
    // This item has the same due time as "a", and items due together run in the order they were
    // scheduled, so a2 follows a.
    mainloop::after(1s, [&] { ran.push_back("a2@" + std::to_string(at())); });

    // 999 ms is just short of the first due time, so nothing runs.
    advance(999ms);
    EXPECT_TRUE(ran.empty());
    advance(10s);
    // At 1000 "a" runs, schedules a+1 for 2000, and is followed by a2. At 2000 the timer b,
    // scheduled earlier, runs before a+1, and c runs at 3000.
    EXPECT_EQ(ran, (std::vector<std::string>{"a@1000", "a2@1000", "b@2000", "a+1@2000", "c@3000"}));
    EXPECT_FALSE(timer->isValid());  // a one-shot timer ends once it has fired
    // The advance moves the clock its full length: 999 + 10000 = 10999 ms.
    EXPECT_EQ(at(), 10999);
}

TEST_F(DispatchTest, ManualClockMovesWallTimeWithItAndAlone) {
    const auto wall = clock().wallNow();
    advance(90s);
    // Wall time moves together with steady time under advance.
    EXPECT_EQ(clock().wallNow() - wall, 90s);
    const auto steady = clock().now();
    clock().setWallNow(wall - 24h);
    EXPECT_EQ(clock().wallNow(), wall - 24h);
    EXPECT_EQ(clock().now(), steady);
    advance(-5s);  // ignored
    EXPECT_EQ(clock().now(), steady);
}

TEST_F(DispatchTest, RepeatingTimerFiresEachIntervalUntilInvalidated) {
    int fires = 0;
    auto timer = Timer::scheduled(1s, true, [&](Timer&) { ++fires; }, "common");
    advance(3500ms);
    // The timer fires at 1, 2 and 3 s; 3.5 s is short of a fourth fire.
    EXPECT_EQ(fires, 3);
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    advance(10s);
    EXPECT_EQ(fires, 3);
    timer->fire();  // an invalid timer never fires, not even by hand
    EXPECT_EQ(fires, 3);
}

TEST_F(DispatchTest, FireDateInThePastFiresOnTheNextPassThenKeepsTheInterval) {
    int fires = 0;
    auto timer = Timer::scheduled(1s, true, [&](Timer&) { ++fires; });
    timer->setFireDate(std::chrono::steady_clock::time_point::min());  // "distant past"
    // A date before now is stored as now.
    EXPECT_EQ(timer->fireDate(), clock().now());
    advance(0s);
    // A zero advance runs what is due now without moving time.
    EXPECT_EQ(fires, 1);
    // The next fire comes one full interval after the late fire, so 999 ms is not enough and 1 ms
    // more is.
    advance(999ms);
    EXPECT_EQ(fires, 1);
    advance(1ms);
    EXPECT_EQ(fires, 2);

    timer->setFireDate(clock().now() + 10s);  // pushed out: nothing until then
    advance(9s);
    EXPECT_EQ(fires, 2);
    advance(1s);
    EXPECT_EQ(fires, 3);

    timer->invalidate();
    timer->setFireDate(clock().now());  // an invalid timer stays out of the schedule
    advance(5s);
    EXPECT_EQ(fires, 3);
}

TEST_F(DispatchTest, LoopKeepsTimerAliveUntilItInvalidatesItselfFromItsFire) {
    int fires = 0;
    // Only a weak pointer is kept here, so the loop's own reference is what keeps the timer alive.
    std::weak_ptr<Timer> weak = Timer::scheduled(1s, true, [&](Timer& t) {
        if (++fires == 2) t.invalidate();
    });
    advance(1s);
    EXPECT_EQ(fires, 1);
    ASSERT_FALSE(weak.expired());  // nobody but the loop holds it
    advance(10s);
    EXPECT_EQ(fires, 2);
    // Invalidating from inside its own fire makes the loop let go, and with no other owner the
    // timer is destroyed.
    EXPECT_TRUE(weak.expired());
}

TEST_F(DispatchTest, ResetDropsPostedWorkAndInvalidatesTimers) {
    bool ran = false;
    mainloop::post([&] { ran = true; });
    mainloop::after(1s, [&] { ran = true; });
    auto timer = Timer::scheduled(1s, true, [&](Timer&) { ran = true; });
    mainloop::reset();
    EXPECT_FALSE(timer->isValid());
    // drain returns the number of tasks it ran; 0 shows the posted block was dropped.
    EXPECT_EQ(mainloop::drain(), 0);
    advance(5s);
    EXPECT_FALSE(ran);
}

TEST_F(DispatchTest, WorkFromBackgroundThreadsRunsOnTheMainLoop) {
    std::atomic<int> syncResult{0};
    bool postedOnMain = false, afterOnMain = false, afterRan = false;
    Queue::global().async([&] {
        mainloop::post([&] { postedOnMain = dispatch::isMainThread(); });
        mainloop::after(2s, [&] { afterRan = true; afterOnMain = dispatch::isMainThread(); });
        // sync from a background thread waits for the main loop to run it.
        int value = 0;
        // value belongs to the background task, so sync must not return before the block has run
        // on main.
        mainloop::sync([&] { value = dispatch::isMainThread() ? 42 : -1; });
        syncResult = value;
    });
    // runUntil turns the main loop until the condition holds, or gives up and returns false.
    ASSERT_TRUE(runUntil([&] { return syncResult != 0 && postedOnMain; }));
    EXPECT_EQ(syncResult, 42);
    EXPECT_FALSE(afterRan);  // time has not moved
    advance(2s);
    EXPECT_TRUE(afterRan);
    EXPECT_TRUE(afterOnMain);

    bool inline_ = false;
    mainloop::sync([&] { inline_ = true; });  // on the main thread it runs at once
    EXPECT_TRUE(inline_);
}

TEST_F(DispatchTest, SyncFromBackgroundReturnsWhenItsTaskIsDropped) {
    std::atomic<bool> returned{false}, ran{false};
    Queue::global().async([&] {
        mainloop::sync([&] { ran = true; });
        returned = true;
    });
    // Drop the block whenever it has been posted; the waiter must not hang on it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // reset is called over and over because the moment the block gets posted is not known. The 5 s
    // of real time bound the loop.
    while (!returned && std::chrono::steady_clock::now() < deadline) {
        mainloop::reset();
        std::this_thread::yield();
    }
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ran);
}

TEST_F(DispatchTest, StopEndsRunFromAnotherThread) {
    bool ran = false;
    Queue::global().async([&] {
        mainloop::post([&] {
            ran = true;
            // Calling stop from inside the posted block is what makes run return here.
            mainloop::stop();
        });
    });
    mainloop::run();
    EXPECT_TRUE(ran);
}

TEST_F(DispatchTest, SerialQueueRunsTasksInOrderOneAtATimeOffMain) {
    auto queue = Queue::serial("db");
    std::vector<int> order;  // touched only by the queue's tasks
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false}, onMain{false};
    for (int i = 0; i < 200; ++i) {
        // inside counts the tasks in progress; any value but 0 on entry means two tasks
        // overlapped.
        queue->async([&, i] {
            if (inside.fetch_add(1) != 0) overlap = true;
            if (dispatch::isMainThread()) onMain = true;
            order.push_back(i);
            inside.fetch_sub(1);
        });
    }
    std::size_t seen = 0;
    queue->sync([&] { seen = order.size(); });  // runs after everything queued before it
    EXPECT_EQ(seen, 200u);
    EXPECT_FALSE(overlap);
    EXPECT_FALSE(onMain);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(order[i], i);
}

TEST_F(DispatchTest, NestedSyncOnTheSameSerialQueueRunsInline) {
    auto queue = Queue::serial("nested");
    std::vector<std::string> steps;
    queue->async([&] {
        steps.push_back("outer");
        // The nested sync runs inline, without waiting behind the task that called it, so "inner"
        // comes between "outer" and "after".
        queue->sync([&] { steps.push_back("inner"); });
        steps.push_back("after");
    });
    // Returns false if background work is still going after 5 s.
    ASSERT_TRUE(dispatch::waitForBackgroundWork(5s));
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST_F(DispatchTest, WaitForBackgroundWorkIncludesWorkQueuedByWork) {
    std::atomic<bool> last{false};
    auto queue = Queue::serial("chain");
    Queue::global().async([&, queue] {
        // The work hops from the global queue to the serial queue and back to the global queue,
        // and the wait covers all three hops.
        queue->async([&] { Queue::global().async([&] { last = true; }); });
    });
    ASSERT_TRUE(dispatch::waitForBackgroundWork(5s));
    EXPECT_TRUE(last);
}

TEST_F(DispatchTest, GroupNotifiesOnceAllWorkHasLeft) {
    auto group = dispatch::Group::create();
    std::atomic<int> done{0};
    for (int i = 0; i < 3; ++i) group->async(Queue::global(), [&] { ++done; });
    int doneAtNotify = -1;
    bool onMain = false;
    // The notify block is queued on main, so it runs only when the loop turns inside runUntil.
    group->notify(Queue::main(), [&] {
        doneAtNotify = done;
        onMain = dispatch::isMainThread();
    });
    ASSERT_TRUE(runUntil([&] { return doneAtNotify >= 0; }));
    EXPECT_EQ(doneAtNotify, 3);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(group->wait(1s));
}

TEST_F(DispatchTest, GroupIgnoresUnmatchedLeave) {
    auto group = dispatch::Group::create();
    group->leave();  // ignored (and logged): the count must not go negative
    group->enter();
    bool notified = false;
    group->notify(Queue::main(), [&] { notified = true; });
    // The group still holds one entry, so the wait times out.
    EXPECT_FALSE(group->wait(1ms));
    mainloop::drain();
    EXPECT_FALSE(notified);
    group->leave();
    EXPECT_TRUE(group->wait(0ms));
    mainloop::drain();
    EXPECT_TRUE(notified);

    bool atOnce = false;  // an empty group notifies straight away
    group->notify(Queue::main(), [&] { atOnce = true; });
    mainloop::drain();
    EXPECT_TRUE(atOnce);
}

TEST_F(DispatchTest, GroupAsyncLeavesWhenItsTaskIsDropped) {
    auto group = dispatch::Group::create();
    bool ran = false;
    // Posting the task through the group enters the group, and dropping the task with reset makes
    // it leave again.
    group->async(Queue::main(), [&] { ran = true; });
    EXPECT_FALSE(group->wait(0ms));
    mainloop::reset();
    EXPECT_TRUE(group->wait(0ms));
    EXPECT_FALSE(ran);
}

TEST_F(DispatchTest, OnceRunsOnceAcrossThreads) {
    dispatch::OnceFlag flag;
    std::atomic<int> runs{0};
    // Eight tasks race for the same flag, and the block runs only once.
    for (int i = 0; i < 8; ++i) Queue::global().async([&] { dispatch::once(flag, [&] { ++runs; }); });
    ASSERT_TRUE(dispatch::waitForBackgroundWork(5s));
    EXPECT_EQ(runs, 1);
}

// Under the system clock the loop sleeps until the next due item instead of spinning.
TEST_F(DispatchTest, SystemClockRunUntilWakesForDelayedWork) {
    dispatch::Clock::install(nullptr);
    bool ran = false;
    int fires = 0;
    const auto start = std::chrono::steady_clock::now();
    mainloop::after(20ms, [&] { ran = true; });
    // With a 5 ms interval, the third fire at about 15 ms invalidates the timer, before the item
    // due at 20 ms.
    auto timer = Timer::scheduled(5ms, true, [&](Timer& t) {
        if (++fires == 3) t.invalidate();
    });
    ASSERT_TRUE(runUntil([&] { return ran && fires == 3; }, 5s));
    // At least 20 ms of real time have passed, so the delayed item did not run early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_FALSE(timer->isValid());
}

}  // namespace
