// View and layer animations and run-loop timers, driven by the manual clock.

#include <gtest/gtest.h>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace uit = test::uitest;

namespace {

class AnimationTest : public test::LumenhallTest {};

TEST_F(AnimationTest, ViewAnimationSetsValuesAtOnceAndCompletesAfterDelayAndDuration) {
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
    std::vector<bool> done;
    ui::View::animate(0.3, 0.2, ui::AnimationOptionCurveEaseIn, [&] {
        EXPECT_TRUE(ui::View::isInAnimationBlock());
        v->setAlpha(0);
        v->setFrame({0, 100, 10, 10});
    }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(v->frame().y(), 100);
    // 0.49 s is just short of 0.5 s, so nothing has completed; the next 0.02 s crosses it and the
    // completion runs once with finished true.
    uit::advance(0.49);
    EXPECT_TRUE(done.empty());
    uit::advance(0.02);
    EXPECT_EQ(done, (std::vector<bool>{true}));
    // The history keeps one record for the one animate call, with its timing, options and
    // completed state.
    ASSERT_EQ(ui::View::animationHistory().size(), 1u);
    const auto& record = ui::View::animationHistory().front();
    EXPECT_EQ(record.duration, 0.3);
    EXPECT_EQ(record.delay, 0.2);
    EXPECT_EQ(record.options, unsigned(ui::AnimationOptionCurveEaseIn));
    EXPECT_TRUE(record.completed);
}

TEST_F(AnimationTest, LayerAnimationsReportStartAndStopOnTheClock) {
    struct Delegate : ui::AnimationDelegate {
        std::vector<std::string> seen;
        void animationDidStart(ui::Animation& a) override { seen.push_back("start " + a.keyPath); }
        void animationDidStop(ui::Animation& a, bool finished) override {
            seen.push_back(std::string(finished ? "finished " : "stopped ") + a.keyPath);
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto layer = std::make_shared<ui::Layer>();
    auto spin = ui::Animation::withKeyPath("transform");
    spin->duration = 0.5;
    spin->delegate = delegate;
    layer->addAnimation(spin, "spin");
    auto forever = ui::Animation::withKeyPath("opacity");
    forever->repeatCount = ui::Animation::kRepeatForever;
    forever->delegate = delegate;
    layer->addAnimation(forever, "pulse");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"spin", "pulse"}));
    // Both animations start on the first tick. The 0.5 s transform finishes exactly at 0.5 s and
    // is removed, while the repeat-forever opacity stays listed.
    uit::advance(0.5);
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"start transform", "start opacity", "finished transform"}));
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"pulse"}));
    uit::advance(100);
    EXPECT_TRUE(layer->animationForKey("pulse")) << "repeats until removed";
    // Removing an unfinished animation reports it to the delegate as stopped, not finished.
    layer->removeAnimation("pulse");
    EXPECT_EQ(delegate->seen.back(), "stopped opacity");
    EXPECT_TRUE(layer->animationKeys().empty());

    // Kept after it finished: reported once.
    auto kept = ui::Animation::withKeyPath("position");
    kept->duration = 0.1;
    // Kept on the layer after it finishes at 0.1 s. Its finish is reported once, and removing it
    // later adds no second report, as the size check below shows.
    kept->removedOnCompletion = false;
    kept->delegate = delegate;
    layer->addAnimation(kept, "kept");
    uit::advance(0.2);
    EXPECT_TRUE(layer->animationForKey("kept"));
    auto count = delegate->seen.size();
    layer->removeAllAnimations();
    EXPECT_EQ(delegate->seen.size(), count);
    EXPECT_EQ(delegate->seen.back(), "finished position");
}

TEST_F(AnimationTest, RepeatingTimerFiresOnTheManualClockUntilInvalidated) {
    int fired = 0;
    // A repeating 1 s timer over 3.5 s fires at 1, 2 and 3 s: three times.
    auto timer = dispatch::Timer::scheduled(std::chrono::seconds(1), true, [&](dispatch::Timer&) { ++fired; });
    uit::advance(3.5);
    EXPECT_EQ(fired, 3);
    timer->invalidate();
    // After invalidate, further clock time fires nothing.
    uit::advance(5);
    EXPECT_EQ(fired, 3);
}

TEST_F(AnimationTest, PagingScrollSettlesOnAPageAndTellsTheDelegateAfterTheClock) {
    struct Delegate : ui::ScrollViewDelegate {
        std::vector<std::string> seen;
        void scrollViewWillBeginDragging(ui::ScrollView&) override { seen.push_back("begin"); }
        void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
            seen.push_back(decelerate ? "end decelerating" : "end");
        }
        void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
            seen.push_back("settled at " + ui::toString(s.contentOffset()));
        }
    };
    auto screen = std::make_shared<ui::ViewController>();
    auto window = uit::showInWindow(screen);
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 300, 200});
    scroll->setContentSize({900, 200});
    scroll->setPagingEnabled(true);
    auto delegate = std::make_shared<Delegate>();
    scroll->setDelegate(delegate);
    screen->view()->addSubview(scroll);
    uit::settle();
    // A 100-point drag left on a 300-wide paging view ends on the second page (offset 300), and
    // the delegate hears that deceleration follows. The settled callback comes only after the
    // scroll animation time.
    ASSERT_TRUE(uit::drag(scroll, {250, 100}, {150, 100}, 10));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{300, 0}));
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"begin", "end decelerating"}));
    uit::advance(ui::ScrollView::kScrollAnimationSeconds);
    EXPECT_EQ(delegate->seen.back(), "settled at {300, 0}");
    // A swipe moves on to offset 600, the last page of 900 points of content; a further swipe
    // leaves it there.
    ASSERT_TRUE(uit::swipe(scroll, uit::Direction::Left));
    uit::advance(1);
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{600, 0}));
    ASSERT_TRUE(uit::swipe(scroll, uit::Direction::Left));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{600, 0})) << "the last page stays";
}

TEST_F(AnimationTest, ADragAlongAnAxisTheInnerScrollerCannotScrollMovesTheOuterOne) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = uit::showInWindow(screen);
    auto pages = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 300, 400});
    pages->setContentSize({900, 400});
    pages->setPagingEnabled(true);
    auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 300, 400});
    // Zero content width: the list cannot scroll sideways unless it is told to bounce that way.
    list->setContentSize({0, 1200});
    pages->addSubview(list);
    screen->view()->addSubview(pages);
    uit::settle();
    // Upward: the list scrolls, the pages stay.
    ASSERT_TRUE(uit::drag(list, {150, 300}, {160, 100}, 4));
    EXPECT_EQ(list->contentOffset(), (ui::Point{0, 200}));
    EXPECT_EQ(pages->contentOffset(), (ui::Point{0, 0}));
    // A list that always bounces sideways takes a sideways drag itself.
    list->setAlwaysBounceHorizontal(true);
    ASSERT_TRUE(uit::drag(list, {250, 200}, {50, 200}, 4));
    uit::advance(ui::ScrollView::kScrollAnimationSeconds);
    EXPECT_EQ(pages->contentOffset(), (ui::Point{0, 0}));
    // Otherwise it cannot scroll that way, and the pages turn.
    list->setAlwaysBounceHorizontal(false);
    // The sideways drag now passes to the outer pages, which turn to 300 despite 10 points of
    // vertical drift, and the list keeps its earlier offset.
    ASSERT_TRUE(uit::drag(list, {250, 200}, {50, 210}, 4));
    uit::advance(ui::ScrollView::kScrollAnimationSeconds);
    EXPECT_EQ(pages->contentOffset(), (ui::Point{300, 0}));
    EXPECT_EQ(list->contentOffset(), (ui::Point{0, 200}));
}

}  // namespace
