/*
 * Checks the default notification centre through its fixture. Observers are added with a
 * shared_ptr owner and a name, and the empty name hears every post. Posts reach matching observers
 * on the posting thread, in the order the observers were added. An observation ends when its owner
 * dies, or when it is removed by owner alone or by owner and name. Handlers may add, remove and
 * post while a delivery runs, and each one appends to the fixture's heard vector, which every test
 * compares with the order it expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/LumenhallTest.h"

using foundation::Notification;
using foundation::NotificationCenter;
using foundation::Value;

namespace {

class NotificationCenterTest : public test::LumenhallTest {
protected:
    NotificationCenter& center() { return NotificationCenter::defaultCenter(); }
    std::vector<std::string> heard;
    // An owner that records what its observers hear.
    std::shared_ptr<int> observe(const std::string& name, const std::string& tag) {
        // The returned pointer is the owner. Dropping it ends the observation, so callers keep it
        // for as long as they want to hear.
        auto owner = std::make_shared<int>(0);
        center().addObserver(owner, name, [this, tag](const Notification& n) { heard.push_back(tag + ":" + n.name); });
        return owner;
    }
};

TEST_F(NotificationCenterTest, DeliversToMatchingObserversInOrderAdded) {
    auto b = observe("Changed", "b");
    // The empty name matches every post, so "all" is heard between b and a by order of addition,
    // while "Other" is not heard at all.
    auto all = observe("", "all");
    auto a = observe("Changed", "a");
    auto other = observe("Other", "o");
    Value received;
    auto owner = std::make_shared<int>(0);
    center().addObserver(owner, "Changed", [&](const Notification& n) { received = n.userInfo["k"]; });

    center().post("Changed", Value("sender"), Value::dict({{"k", Value(7)}}));
    EXPECT_EQ(heard, (std::vector<std::string>{"b:Changed", "all:Changed", "a:Changed"}));
    EXPECT_EQ(received.intValue(), 7);
    // The count of 3 is b, a and the direct observer; the empty-name observer is not counted under
    // "Changed".
    EXPECT_EQ(center().observerCount("Changed"), 3u);
}

TEST_F(NotificationCenterTest, ObservationsEndWithTheOwnerOrOnRemoval) {
    auto gone = observe("N", "gone");
    auto kept = observe("N", "kept");
    auto named = observe("N", "named");
    center().addObserver(named, "M", [this](const Notification&) { heard.push_back("named:M"); });

    gone.reset();                                 // owner destroyed
    center().removeObserver(named.get(), "N");   // one name only
    center().post("N");
    center().post("M");
    EXPECT_EQ(heard, (std::vector<std::string>{"kept:N", "named:M"}));
    // gone's owner died and named lost only N, so kept alone listens to N while named still hears
    // M.
    EXPECT_EQ(center().observerCount("N"), 1u);

    center().removeObserver(kept.get());
    center().removeObserver(named.get());
    heard.clear();
    center().post("N");
    center().post("M");
    EXPECT_TRUE(heard.empty());
}

TEST_F(NotificationCenterTest, HandlersMayChangeObserversAndPostDuringDelivery) {
    auto late = std::make_shared<int>(0);
    std::shared_ptr<int> second;
    auto first = std::make_shared<int>(0);
    // second is captured by reference because it is assigned only after this handler is added.
    center().addObserver(first, "Go", [&](const Notification& n) {
        heard.push_back("first:" + n.name);
        center().removeObserver(second.get());   // not called for the rest of this post
        center().removeObserver(first.get());    // itself
        center().addObserver(late, "Go", [&](const Notification& m) { heard.push_back("late:" + m.name); });
        center().post("Nested");                 // no deadlock on the centre's lock
    });
    second = observe("Go", "second");
    auto nested = observe("Nested", "nested");

    center().post("Go");
    // second was removed mid-post, so it never hears Go. late, added during the post, waits for
    // the next one. Nested is delivered inside first's handler.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:Go", "nested:Nested"}));
    heard.clear();
    center().post("Go");
    EXPECT_EQ(heard, (std::vector<std::string>{"late:Go"}));
}

TEST_F(NotificationCenterTest, DeliversOnThePostingThreadAndRefusesOwnerless) {
    std::thread::id postedOn, heardOn;
    auto owner = std::make_shared<int>(0);
    center().addObserver(owner, "Bg", [&](const Notification&) { heardOn = std::this_thread::get_id(); });
    // A null owner is refused, so this handler never runs.
    center().addObserver(nullptr, "Bg", [&](const Notification&) { heard.push_back("ownerless"); });
    dispatch::Queue::global().async([&] {
        postedOn = std::this_thread::get_id();
        center().post("Bg");
    });
    // The post runs on a global-queue worker, and waiting for background work lets it finish
    // before heardOn is read.
    ASSERT_TRUE(dispatch::waitForBackgroundWork(std::chrono::seconds(5)));
    EXPECT_EQ(heardOn, postedOn);
    EXPECT_NE(heardOn, std::thread::id());
    EXPECT_TRUE(heard.empty());
}

}  // namespace
