// The toolkit pieces of the list screens: views spread along an axis,
// pull-to-refresh and load-more on a scroll view, layer transitions and
// quadratic curves in paths.

#include <gtest/gtest.h>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace uit = test::uitest;

namespace {

class ListToolkitTest : public test::LumenhallTest {
protected:
    // A 300 × 400 scroll view with content of `height`, in a window.
    std::shared_ptr<ui::ScrollView> scrollerWithContent(double height) {
        // Each call replaces window_, so a second call in one test puts its scroll view in a new
        // window. The scroll view sits at y 100 inside that window.
        window_ = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window_->makeKeyAndVisible();
        auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 300, 400});
        scroll->setContentSize({300, height});
        window_->addSubview(scroll);
        // Settled before returning, so the tests start from a view that is already in its window.
        uit::settle();
        return scroll;
    }
    // Target for refresh actions that counts its runs. Tests hold it by shared_ptr, pass it to
    // setRefreshingTarget and can drop it later to leave a header with no live target.
    struct Receiver {
        int calls = 0;
        void run() { ++calls; }
    };
    std::shared_ptr<ui::Window> window_;
};

TEST_F(ListToolkitTest, ViewsSpreadAlongAnAxisShareTheLengthLeftBetweenTheSpacings) {
    // The bar is 375 wide, and each width is (375 − lead − tail − 2·spacing) / 3. Each x adds the
    // previous width plus the spacing. Second row: 375 − 5 − 10 − 30 = 330, so width 110 and xs 5,
    // 130, 255. First row: 125 each at 0, 125, 250.
    const struct {
        double spacing, lead, tail;
        std::vector<double> xs;
        double width;
    } cases[] = {
        {0, 0, 0, {0, 125, 250}, 125},
        {15, 5, 10, {5, 130, 255}, 110},
    };
    for (const auto& c : cases) {
        auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 49});
        std::vector<std::shared_ptr<ui::View>> views;
        for (int i = 0; i < 3; ++i) {
            auto v = std::make_shared<ui::View>();
            bar->addSubview(v);
            // Pins each view's top and bottom to the bar, which gives the height of 49. Horizontal
            // place and width come only from distributeViewsAlongAxis.
            v->makeConstraints([&](ui::ConstraintMaker& make) { make.top().bottom().equalTo(bar); });
            views.push_back(v);
        }
        // The test expects six constraints back for three views. Frames are read only after
        // layoutIfNeeded below.
        EXPECT_EQ(ui::distributeViewsAlongAxis(views, ui::LayoutAxis::Horizontal, c.spacing, c.lead, c.tail).size(), 6u);
        bar->layoutIfNeeded();
        for (std::size_t i = 0; i < 3; ++i) {
            // Streaming the spacing and index names the failing case and view.
            EXPECT_DOUBLE_EQ(views[i]->frame().x(), c.xs[i]) << c.spacing << " view " << i;
            EXPECT_DOUBLE_EQ(views[i]->frame().width(), c.width) << c.spacing << " view " << i;
            EXPECT_DOUBLE_EQ(views[i]->frame().height(), 49);
        }
    }
    // Views without one shared superview get nothing.
    auto loose = std::make_shared<ui::View>();
    // A lone view with no superview gives an empty result, not constraints.
    EXPECT_TRUE(ui::distributeViewsAlongAxis({loose}, ui::LayoutAxis::Vertical, 0, 0, 0).empty());
}

TEST_F(ListToolkitTest, APullPastTheTopRefreshesOnceAndKeepsTheHeaderInSightUntilItEnds) {
    // Content 1000 high in a 400-high view, so pulls start from offset 0 with room to scroll.
    auto scroll = scrollerWithContent(1000);
    auto receiver = std::make_shared<Receiver>();
    auto header = ui::RefreshHeader::attach(scroll);
    header->setRefreshingTarget(receiver, &Receiver::run);
    // One title per state. The label starts on the Idle title.
    header->setTitle("pull", ui::RefreshState::Idle);
    header->setTitle("release", ui::RefreshState::Pulling);
    header->setTitle("loading", ui::RefreshState::Refreshing);
    EXPECT_EQ(header->stateLabel()->text(), "pull");
    // The header lies just above the content, at y −kHeight, as wide as the 300-point scroll view.
    EXPECT_EQ(header->frame(), (ui::Rect{0, -ui::RefreshHeader::kHeight, 300, ui::RefreshHeader::kHeight}));

    // A short pull (the content follows half the finger: 40 of 80 points) does nothing.
    ASSERT_TRUE(uit::drag(scroll, {150, 50}, {150, 130}));
    // Half a second for the bounce back before the offset is checked.
    uit::advance(0.5);
    EXPECT_EQ(receiver->calls, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // A long one refreshes: the action runs once, the header stays in sight.
    ASSERT_TRUE(uit::drag(scroll, {150, 50}, {150, 250}));
    uit::advance(0.5);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->stateLabel()->text(), "loading");
    // A top inset of kHeight together with an offset of −kHeight keeps the header in view while
    // the action runs.
    EXPECT_EQ(scroll->contentInset().top, ui::RefreshHeader::kHeight);
    EXPECT_EQ(scroll->contentOffset().y, -ui::RefreshHeader::kHeight);
    // A second pull while it refreshes asks nothing more.
    ASSERT_TRUE(uit::drag(scroll, {150, 50}, {150, 250}));
    uit::advance(0.5);
    EXPECT_EQ(receiver->calls, 1);

    // endRefreshing takes the inset away, returns the offset to 0 and the label to the Idle title.
    header->endRefreshing();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(header->stateLabel()->text(), "pull");

    // beginRefreshing from code runs the action too; with its receiver gone, nothing runs.
    receiver.reset();
    header->beginRefreshing();
    EXPECT_TRUE(header->isRefreshing());
    header->endRefreshing();
}

TEST_F(ListToolkitTest, APullPastTheEndLoadsMoreOnlyWhileTheFooterShows) {
    // The view is 400 high: 1000 is longer than it, 200 shorter.
    for (double height : {1000.0, 200.0}) {  // content longer and shorter than the view
        auto scroll = scrollerWithContent(height);
        auto receiver = std::make_shared<Receiver>();
        auto footer = ui::RefreshFooter::attach(scroll);
        footer->setRefreshingTarget(receiver, &Receiver::run);
        // The footer sits at the content's end but never above the view's bottom: 1000 gives 1000,
        // while 200 gives 400.
        EXPECT_DOUBLE_EQ(footer->frame().y(), std::max(height, 400.0)) << height;
        // Starting at the end means an upward drag pulls past it.
        scroll->setContentOffset(scroll->maxContentOffset());

        // Points of the view's own coordinates: its bounds start at the offset.
        const double top = scroll->bounds().y();
        footer->setHidden(true);
        // The finger moves up 250 points, from 350 to 100 in view coordinates.
        ASSERT_TRUE(uit::drag(scroll, {150, top + 350}, {150, top + 100}));
        uit::advance(0.5);
        EXPECT_EQ(receiver->calls, 0) << height;
        EXPECT_EQ(scroll->contentOffset(), scroll->maxContentOffset()) << "a hidden footer takes no pull";

        footer->setHidden(false);
        ASSERT_TRUE(uit::drag(scroll, {150, top + 350}, {150, top + 100}));
        uit::advance(0.5);
        EXPECT_EQ(receiver->calls, 1) << height;
        EXPECT_TRUE(footer->isRefreshing());
        // A bottom inset of kHeight keeps the footer in view while loading.
        EXPECT_EQ(scroll->contentInset().bottom, ui::RefreshFooter::kHeight);
        footer->endRefreshing();
        EXPECT_EQ(scroll->contentInset().bottom, 0);
        EXPECT_EQ(footer->state(), ui::RefreshState::Idle);
        // Taken out before the next pass builds a new window and scroll view.
        scroll->removeFromSuperview();
    }
}

TEST_F(ListToolkitTest, ATransitionIsRecordedAsACopyUnderItsKeyAndEndsAfterItsDuration) {
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
    auto push = ui::Transition::make(ui::Transition::kTypePush, ui::Transition::kSubtypeFromRight);
    push->duration = 0.5;
    push->timingFunction = "easeOut";
    view->layer()->addAnimation(push, ui::Transition::kTransitionKey);
    // Changed after adding. The kept animation still reads fromRight, so addAnimation stored a
    // copy.
    push->subtype = ui::Transition::kSubtypeFromLeft;
    // The literal "transition" is looked up, so the test relies on kTransitionKey having that
    // value.
    auto kept = std::dynamic_pointer_cast<ui::Transition>(view->layer()->animationForKey("transition"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->type, "push");
    EXPECT_EQ(kept->subtype, "fromRight");
    EXPECT_EQ(kept->timingFunction, "easeOut");
    // Duration 0.5: still present at 0.4, gone by 0.6.
    uit::advance(0.4);
    EXPECT_TRUE(view->layer()->animationForKey("transition"));
    uit::advance(0.2);
    EXPECT_FALSE(view->layer()->animationForKey("transition"));
}

TEST_F(ListToolkitTest, AQuadraticCurveKeepsItsControlPointAndCountsItInTheBounds) {
    ui::BezierPath path;
    path.moveTo({0, 6});
    // End point (6, 0), control point (−2, −1).
    path.quadCurveTo({6, 0}, {-2, -1});
    ASSERT_EQ(path.elements().size(), 2u);
    EXPECT_EQ(path.elements()[1].type, ui::BezierPath::ElementType::QuadCurveTo);
    EXPECT_EQ(path.elements()[1].control1, (ui::Point{-2, -1}));
    EXPECT_EQ(path.currentPoint(), (ui::Point{6, 0}));
    // The bounds cover the start, the end and the control point. x runs −2..6 (width 8) and y runs
    // −1..6 (height 7), with the control point setting the lower corner.
    EXPECT_EQ(path.bounds(), (ui::Rect{-2, -1, 8, 7}));
}

// Self-sizing rows 80 high with an estimate of 50: the first screens measure
// at once, the rest keep the estimate until scrolled into view.
struct SizingRows : ui::TableViewDataSource, ui::TableViewDelegate {
    // Counts cells built fresh. Cells taken from reuse are not counted.
    int made = 0;
    long numberOfRowsInSection(ui::TableView&, long) override { return 100; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override {
        if (auto reused = table.dequeueReusableCell("row")) return reused;
        ++made;
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
        auto block = std::make_shared<ui::View>();
        cell->contentView()->addSubview(block);
        // Edges pinned plus a fixed height of 80 make a self-sized row 80 tall.
        block->makeConstraints([&](ui::ConstraintMaker& make) {
            make.edges().equalTo(cell->contentView());
            make.height().equalTo(80);
        });
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        // Rows ask for kAutomaticDimension, so a measured row takes its cell's constrained height
        // (80 here). Until then it keeps the estimate below.
        return ui::TableView::kAutomaticDimension;
    }
    std::optional<double> estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 50; }
};

TEST_F(ListToolkitTest, SelfSizingRowsFarBelowKeepTheirEstimateUntilTheyShow) {
    window_ = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window_->makeKeyAndVisible();
    auto rows = std::make_shared<SizingRows>();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 375, 400});
    table->setDataSource(rows);
    table->setDelegate(rows);
    window_->addSubview(table);
    uit::settle();
    // Rows starting within two screens (0 to 800) measure: 11 of them.
    EXPECT_DOUBLE_EQ(table->contentSize().height, 11 * 80 + 89 * 50);
    // Fewer cells built than rows measured shows that measuring cells are reused.
    EXPECT_LT(rows->made, 20) << "measuring cells go back for reuse";
    // Rows 11..19 at 50 each put row 20 at 880 + 450 = 1330, still at the estimated 50.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 20}), (ui::Rect{0, 880 + 9 * 50, 375, 50}));

    // Scrolls so that row 20 is at the top of the view.
    table->setContentOffset({0, 880 + 9 * 50});
    uit::settle();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 20}).height(), 80) << "measured once in view";
    // Content grows because rows measured on this screen now count 80 instead of 50.
    EXPECT_GT(table->contentSize().height, 11 * 80 + 89 * 50);
    // Scrolled to the end twice: measuring the last rows grows the content, which moves the
    // maximum offset after the first scroll.
    table->setContentOffset(table->maxContentOffset());
    uit::settle();
    table->setContentOffset(table->maxContentOffset());
    uit::settle();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 99}).height(), 80);
}

}  // namespace

namespace {

// While a scroll view is dragged, and until it settles, the main loop runs in
// its tracking mode: a timer of the default mode waits, a common one fires.
TEST_F(ListToolkitTest, DraggingAScrollViewHoldsDefaultModeTimersUntilItSettles) {
    auto scroll = scrollerWithContent(2000);
    int defaults = 0, commons = 0;
    // Repeats each second in the default mode. Both timer blocks capture locals by reference, so
    // the timers are invalidated at the end, before defaults and commons go out of scope.
    auto plain = dispatch::Timer::scheduled(std::chrono::seconds(1), true, [&](dispatch::Timer&) { ++defaults; });
    auto common = dispatch::Timer::scheduled(
        std::chrono::seconds(1), true, [&](dispatch::Timer&) { ++commons; }, dispatch::mainloop::kCommonModes);
    EXPECT_EQ(dispatch::mainloop::currentMode(), "default");
    {
        uit::LongPress finger(scroll, ui::Point{150, 300}, 0);
        finger.moveBy(0, -60, 3, 0.02);
        EXPECT_TRUE(scroll->isTracking());
        EXPECT_EQ(dispatch::mainloop::currentMode(), "tracking");
        // In 3.2 seconds the common timer fires at 1, 2 and 3, while the default-mode one is held.
        uit::advance(3.2);
        EXPECT_EQ(defaults, 0);
        EXPECT_EQ(commons, 3);
        finger.lift();
    }
    // Lifted without a fling: back in the default mode, the waiting timer fires once.
    uit::advance(3.0);
    EXPECT_FALSE(scroll->isTracking());
    EXPECT_EQ(dispatch::mainloop::currentMode(), "default");
    EXPECT_GE(defaults, 1);
    EXPECT_LE(defaults, 4);
    // A scroll view that goes away in the middle of a drag leaves the tracking mode too.
    {
        uit::LongPress finger(scroll, ui::Point{150, 300}, 0);
        finger.moveBy(0, -40, 2, 0.02);
        ASSERT_EQ(dispatch::mainloop::currentMode(), "tracking");
        // The view is removed while the finger is still down, and the touch is then cancelled.
        scroll->removeFromSuperview();
        finger.cancel();
    }
    // With the window and scroll view released, the loop must be back in the default mode.
    window_.reset();
    scroll.reset();
    EXPECT_EQ(dispatch::mainloop::currentMode(), "default");
    plain->invalidate();
    common->invalidate();
}

}  // namespace
