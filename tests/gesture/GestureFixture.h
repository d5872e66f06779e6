#pragma once
// The fixture of the gesture-lock tests: a signed-in user (per-user values
// work), the factory's classes, and helpers that draw on a pattern view
// through its window's real touch delivery.

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QZLoginDelegate.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGUCircleView.h"
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/LocalAuthentication.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"

namespace gesturetest {

using foundation::Value;
using Array = Value::Array;

inline Array pattern(std::initializer_list<int> dots) {
    Array out;
    for (int d : dots) out.emplace_back(d);
    return out;
}

inline std::vector<long> numbers(const Array& a) {
    std::vector<long> out;
    for (const auto& v : a) out.push_back(static_cast<long>(v.intValue()));
    return out;
}

// The root screen's part: counts what a gesture screen asks of it.
class RootStandIn : public ui::ViewController, public QZGestureUnlockDelegate {
public:
    void pushToMainViewController() override { ++mains; }
    void pushToGestureUnlockViewController() override {}
    int mains = 0;
};

// A gesture lock settings screen's name, for the walks of the navigation stack.
class SettingsStandIn : public ui::ViewController {};

// How a gesture screen dresses its pattern view for one step: the title
// (nullptr: hidden), the prompt, the not-now title and which buttons hide.
struct Dressing {
    std::int64_t mark;
    const char* title;
    const char* tip;
    const char* switchTitle;
    bool returnHidden, switchHidden, forgetHidden;
};

// The dressing of every step (and of an unknown one), which each gesture screen shares.
inline const Dressing kStepDressings[] = {
    {0, "Set gesture password", "Draw an unlock pattern", "Not now", true, false, true},
    {2, nullptr, "Draw your unlock pattern", "", false, true, false},
    {3, "Set gesture password", "Draw an unlock pattern", "Not now", false, false, true},
    {4, "Set gesture password", "Draw an unlock pattern", "Not now", false, false, true},
    {5, "Set gesture password", "Draw an unlock pattern", "Not now", true, false, true},
    {6, "", "", "", false, false, false},
    {7, "Confirm gesture password", "Draw your unlock pattern", "", false, true, false},
    {8, "Confirm gesture password", "Draw your unlock pattern", "", false, true, false},
    {12, "", "", "", false, false, false},
};

inline void expectDressed(const QZGULoginGestureCodeView& gc, const Dressing& row) {
    if (row.title) {
        EXPECT_FALSE(gc.titleLoginLabel()->isHidden()) << row.mark;
        EXPECT_EQ(gc.titleLoginLabel()->text(), row.title) << row.mark;
    } else {
        EXPECT_TRUE(gc.titleLoginLabel()->isHidden()) << row.mark;
    }
    EXPECT_EQ(gc.labelTip()->text(), row.tip) << row.mark;
    EXPECT_EQ(gc.switchBtn()->currentTitle(), row.switchTitle) << row.mark;
    EXPECT_EQ(gc.returnBtn()->isHidden(), row.returnHidden) << row.mark;
    EXPECT_EQ(gc.switchBtn()->isHidden(), row.switchHidden) << row.mark;
    EXPECT_EQ(gc.forgetPasswordBtn()->isHidden(), row.forgetHidden) << row.mark;
}

class GestureTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        ioc::registerClasses();
        store().setClientUserId("u-1");
        store().setClientPassword(std::string("secret"));
    }
    void TearDown() override {
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        LumenhallTest::TearDown();
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }
    QZDatabaseOperation& op() { return QZDatabaseOperation::sharedInstance(); }

    // The lock time record is set now, then the clock moves `seconds` on.
    void leftSecondsAgo(int seconds) {
        clock().advance(std::chrono::seconds(0));
        store().setGestureLockTimeRecord(QZTimeCalculate::sharedInstance().getCurrentTime());
        advance(std::chrono::seconds(seconds));
    }

    // Counts the posts of a notification until the test ends.
    std::shared_ptr<int> count(const std::string& name) {
        auto n = std::make_shared<int>(0);
        auto owner = std::make_shared<int>(0);
        owners_.push_back(owner);
        foundation::NotificationCenter::defaultCenter().addObserver(owner, name,
                                                                    [n](const foundation::Notification&) { ++*n; });
        return n;
    }

    // A window whose root screen holds `view` filling it.
    std::shared_ptr<ui::Window> host(const std::shared_ptr<ui::View>& view) {
        auto screen = std::make_shared<ui::ViewController>();
        window_ = test::uitest::showInWindow(screen);
        view->setFrame(screen->view()->bounds());
        screen->view()->addSubview(view);
        test::uitest::settle();
        window_->layoutIfNeeded();
        return window_;
    }

    // The centre of dot n (1 to 9) in window coordinates.
    static ui::Point centreOf(const QZGULoginGestureCodeView& view, int n) {
        const auto& dot = view.circleViews()[static_cast<std::size_t>(n - 1)];
        auto b = dot->bounds();
        return dot->convertPointTo({b.midX(), b.midY()}, nullptr);
    }

    // One finger through the window points, then lifted.
    void stroke(const std::vector<ui::Point>& points) {
        ASSERT_FALSE(points.empty());
        auto touch = window_->touchBegan(points.front());
        ASSERT_TRUE(touch) << "no view takes the touch";
        for (std::size_t i = 1; i < points.size(); ++i) window_->touchMoved(touch, points[i]);
        window_->touchEnded(touch);
        test::uitest::settle();
    }

    // Through the centres of the dots, several moves between each.
    void drawDots(const QZGULoginGestureCodeView& view, std::initializer_list<int> dots) {
        std::vector<ui::Point> points;
        ui::Point last{};
        bool first = true;
        for (int d : dots) {
            auto c = centreOf(view, d);
            if (!first)
                for (int s = 1; s < 4; ++s)
                    points.push_back({last.x + (c.x - last.x) * s / 4, last.y + (c.y - last.y) * s / 4});
            points.push_back(c);
            last = c;
            first = false;
        }
        stroke(points);
    }

    std::shared_ptr<ui::Window> window_;
    std::vector<std::shared_ptr<int>> owners_;
};

// Remembers whether the last screen change was animated.
class ShowRecorder : public ui::NavigationControllerDelegate {
public:
    void navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool animated) override {
        lastAnimated = animated;
    }
    std::optional<bool> lastAnimated;
};

// A gesture screen of one screen set, by its registered name, with a stand-in
// for that set's settings screen below it when asked.
class GestureScreenTest : public GestureTest {
protected:
    GestureScreenTest(std::string screenName, std::string settingsName)
        : screenName_(std::move(screenName)), settingsName_(std::move(settingsName)) {}

    void SetUp() override {
        GestureTest::SetUp();
        auto& registry = ui::ClassRegistry::shared();
        if (!registry.hasClass(settingsName_))
            registry.registerClass<SettingsStandIn>(settingsName_, "ViewController");
        root_ = std::make_shared<RootStandIn>();
        recorder_ = std::make_shared<ShowRecorder>();
    }

    template <class Screen>
    std::shared_ptr<Screen> openAs(std::int64_t mark, bool withDelegate, bool settingsBelow) {
        store().setUnlockMarkStatus(mark);
        auto& registry = ui::ClassRegistry::shared();
        auto screen = std::dynamic_pointer_cast<Screen>(registry.create(screenName_));
        EXPECT_TRUE(screen);
        if (withDelegate) {
            EXPECT_TRUE(registry.setValue(*screen, "gestureUnlockDelegate",
                                          std::any(std::static_pointer_cast<ui::Object>(root_))));
        }
        auto below =
            settingsBelow ? std::dynamic_pointer_cast<ui::ViewController>(registry.create(settingsName_)) : nullptr;
        nav_ = std::make_shared<ui::NavigationController>(below ? below : screen);
        window_ = test::uitest::showInWindow(nav_);
        if (below) nav_->pushViewController(screen, false);
        test::uitest::settle();
        nav_->setDelegate(recorder_);
        window_->layoutIfNeeded();
        return screen;
    }

    // What the next step after a success does, from one step, with or without
    // a delegate and the settings screen below.
    struct NextStep {
        std::int64_t mark;
        bool delegate, settingsBelow;
        int mains, mainPosts;  // delegate calls; "push_to_main_vc" posts
        std::int64_t after;    // the step after
        std::optional<bool> lockOn;
        bool popped;                    // the settings screen is on top again
        std::optional<bool> animated;   // how the last screen change went
    };
    template <class Screen>
    void expectNextSteps(const std::vector<NextStep>& rows) {
        auto toMain = count("push_to_main_vc");
        for (const auto& row : rows) {
            store().setGestureLockOpen(row.mark == 7);
            root_->mains = 0;
            *toMain = 0;
            auto screen = openAs<Screen>(row.mark, row.delegate, row.settingsBelow);
            recorder_->lastAnimated.reset();
            screen->pushOrPopToNextViewController();
            test::uitest::advance(1.0);
            EXPECT_EQ(root_->mains, row.mains) << row.mark;
            EXPECT_EQ(*toMain, row.mainPosts) << row.mark;
            EXPECT_EQ(store().unlockMarkStatus(), row.after) << row.mark;
            if (row.lockOn) {
                EXPECT_EQ(store().gestureLockOpen(), *row.lockOn) << row.mark;
            }
            if (row.settingsBelow) {
                EXPECT_EQ(nav_->topViewController()->className(), row.popped ? settingsName_ : screenName_)
                    << row.mark;
            }
            EXPECT_EQ(recorder_->lastAnimated, row.animated) << row.mark;
            ASSERT_TRUE(dispatch::waitForBackgroundWork());
            // The managed applications' passcode follows the lock turned off or on.
            if (row.mark == 7) {
                EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());
            }
            if (row.mark == 8) {
                EXPECT_TRUE(veskit::QZAppUtil::appLockPasscode());
            }
        }
    }

    std::string screenName_, settingsName_;
    std::shared_ptr<RootStandIn> root_;
    std::shared_ptr<ShowRecorder> recorder_;
    std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace gesturetest
