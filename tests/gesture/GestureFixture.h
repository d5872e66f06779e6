#pragma once
// The fixture of the gesture-lock tests: a signed-in user (per-user values
// work), the factory's classes, and helpers that draw on a pattern view
// through its window's real touch delivery.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/IOC/IOCInstanceLoader.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGUCircleView.h"
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/LocalAuthentication.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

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

}  // namespace gesturetest
