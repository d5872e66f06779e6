// The springboard: slot geometry per screen, the dock, the page count kept in
// the settings store, scrolling, the placement of application records on
// pages and in the dock, the upkeep of the page chain, and a picture of page 1.

#include <gtest/gtest.h>

#include "platform/ui/Dump.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "view/home/DockView.h"
#include "view/home/QZLinkList.h"
#include "view/home/QZSpringBoardView.h"
#include "view/home/leftSlide/QZMainSliderView.h"

namespace uit = test::uitest;

namespace {

using Records = QZSpringBoardView::Records;

// Fixture helpers: `board` builds a portrait or landscape springboard that fills the main screen,
// `apps` makes numbered records, and `pages` and `names` flatten placement into package names so
// that whole layouts can be compared in one assertion.
class SpringBoardTest : public home_test::HomeTest {
protected:
    // Page 1 is made current because page 0 holds the side panel. The shared version request is
    // attached before any models arrive, so a test can mark recommendations on it before building
    // the board.
    std::shared_ptr<QZSpringBoardView> board(long cols = 4, bool isLand = false) {
        auto b = QZSpringBoardView::create(cols, isLand);
        b->setFrame(ui::Screen::main().bounds());
        b->setRowIconCount(cols);
        b->setCurrentPage(1);
        b->setVersionRequest(versionRequest_);
        return b;
    }
    // Records are numbered from 0 and carry no page number, so `apps(3)` yields com.app0, com.app1
    // and com.app2, and the board places them itself.
    static Records apps(int n, const std::string& prefix = "com.app") {
        Records r;
        for (int i = 0; i < n; ++i) r.push_back(app(prefix + std::to_string(i)));
        return r;
    }
    // Package names page by page.
    static std::vector<std::vector<std::string>> pages(const QZSpringBoardView& b) {
        std::vector<std::vector<std::string>> out;
        // Follows `next` from the first node until it is null. Each node adds one inner vector,
        // even an empty one, so a blank page shows up as `{}` rather than disappearing.
        for (auto node = b.firstNode(); node; node = node->next) {
            std::vector<std::string> names;
            // A record without a package name reads as "?" so that the comparison still runs
            // instead of failing on an empty optional.
            for (const auto& m : node->favoriteModelArray()) names.push_back(m->pkgName.value_or("?"));
            out.push_back(names);
        }
        return out;
    }
    static std::vector<std::string> names(const Records& records) {
        std::vector<std::string> out;
        for (const auto& m : records) out.push_back(m->pkgName.value_or("?"));
        return out;
    }
    // One request is shared by every board the fixture builds in a test.
    std::shared_ptr<QZAppNewVersionRequest> versionRequest_ = std::make_shared<QZAppNewVersionRequest>();
};

// Traced for the 375x667 case: columns step 75 + 15 = 90 and rows step 90 + 5.5 = 95.5. The last
// slot of page 1 therefore sits at x 375+15+270 = 660 and y 50+382+10 = 442. The extra 10 is the
// lowering of the first page.
TEST_F(SpringBoardTest, RowsAndGapsPerScreen) {
    const struct {
        ui::Size screen;
        long rows;
        double spaceH, rowGap;
        ui::Rect firstSlot, lastSlot;
    } cases[] = {
        {{375, 667}, 5, 15, 5.5, {390, 60, 75, 90}, {375 + 15 + 3 * 90, 50 + 4 * 95.5, 75, 90}},
        {{320, 568}, 4, 4, 4.8, {324, 60, 75, 90}, {320 + 4 + 3 * 79, 50 + 3 * 94.8, 75, 90}},
    };
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.screen);
        auto b = board();
        // With four columns, the row count fixes the page size: 5 rows give 20 slots on the taller
        // screen, and 4 rows give 16 on the 320x568 one.
        EXPECT_EQ(b->getOnePageRomByDevice(), c.rows);
        EXPECT_EQ(b->onePageSize(), c.rows * 4);
        EXPECT_DOUBLE_EQ(b->spaceH(), c.spaceH);
        EXPECT_DOUBLE_EQ(b->rowGap(), c.rowGap);
        b->setPageCount(3);
        const auto& slots = b->allFrame();
        // Three pages include the side panel, so slots exist for just two icon pages. This is why
        // the first slot's x is the screen width plus the side gap, for example 375 + 15 = 390.
        ASSERT_EQ(slots.size(), static_cast<std::size_t>(2 * c.rows * 4));
        EXPECT_EQ(slots.front().iconRect, c.firstSlot) << "the first page sits 10 points lower";
        const auto& lastOfPage1 = slots[static_cast<std::size_t>(c.rows * 4 - 1)];
        EXPECT_DOUBLE_EQ(lastOfPage1.iconRect.x(), c.lastSlot.x());
        EXPECT_DOUBLE_EQ(lastOfPage1.iconRect.y(), c.lastSlot.y() + 10);
        const auto& firstOfPage2 = slots[static_cast<std::size_t>(c.rows * 4)];
        EXPECT_EQ(firstOfPage2.iconIndex, c.rows * 4);
        // Each later page is shifted by exactly one screen width and has no 10-point lowering, so
        // page 2 starts at x 765 and y 50 on the 375-point screen.
        EXPECT_DOUBLE_EQ(firstOfPage2.iconRect.x(), c.firstSlot.x() + c.screen.width);
        EXPECT_DOUBLE_EQ(firstOfPage2.iconRect.y(), 50);
        // The folder rect is inset from the icon rect: 15 points in from the left and 15 down, 45
        // wide and 60 high.
        EXPECT_EQ(firstOfPage2.iconFolderRect, (ui::Rect{firstOfPage2.iconRect.x() + 15, 65, 45, 60}));
    }
    // A landscape board of 5 columns on a turned 320-point phone.
    ui::Screen::main().setSize({568, 320});
    auto land = board(5, true);
    EXPECT_EQ(land->getOnePageRomByDevice(), 5);
    // The landscape gap is derived from the width left over beyond 375 points. On the turned phone
    // that is 193 / 6, roughly 32.17.
    EXPECT_DOUBLE_EQ(land->spaceH(), (568 - 375) / 6.0);
}

// Dock rows are centred on the 375-point width, for example one icon at x 150 spans 150 to 225
// around 187.5. Four icons switch to a 90-high slot at y 2.5, while zero or five icons get no
// slots at all.
TEST_F(SpringBoardTest, DockSlotsAndCentres) {
    auto b = board();
    const struct {
        long n;
        std::vector<ui::Rect> portrait;
    } cases[] = {
        {1, {{150, 10, 75, 75}}},
        {2, {{105, 10, 75, 75}, {195, 10, 75, 75}}},
        {3, {{60, 10, 75, 75}, {150, 10, 75, 75}, {240, 10, 75, 75}}},
        {4, {{15, 2.5, 75, 90}, {105, 2.5, 75, 90}, {195, 2.5, 75, 90}, {285, 2.5, 75, 90}}},
        {0, {}},
        {5, {}},
    };
    for (const auto& c : cases) {
        b->setBottomModelCount(c.n);
        std::vector<ui::Rect> rects;
        for (const auto& s : b->portraitBottomFrameArr()) rects.push_back(s.iconRect);
        EXPECT_EQ(rects, c.portrait) << c.n;
        if (!c.portrait.empty()) {
            // Dock slot indexes start at 10000, which keeps them apart from page indexes: three
            // icons end at 10002.
            EXPECT_EQ(b->portraitBottomFrameArr().back().iconIndex, 10000 + c.n - 1);
        }
    }
    b->setBottomModelCount(4);
    // The same portrait row is centred inside the 667-wide landscape dock. The first of four slots
    // lands at (667 - 375) / 2 + 15 = 161.
    EXPECT_DOUBLE_EQ(b->landscapeBottomFrameArr()[0].iconRect.x(), (667 - 375) / 2.0 + 15);

    // These are the centres of the portrait slots above, each rect x plus half of 75. Only counts
    // 1 to 3 produce a value; 0 and 4 produce none.
    EXPECT_EQ(b->bottomModelArrForCount(1), (std::vector<double>{187.5}));
    EXPECT_EQ(b->bottomModelArrForCount(2), (std::vector<double>{142.5, 232.5}));
    EXPECT_EQ(b->bottomModelArrForCount(3), (std::vector<double>{97.5, 187.5, 277.5}));
    EXPECT_FALSE(b->bottomModelArrForCount(0));
    EXPECT_FALSE(b->bottomModelArrForCount(4));
}

// A missing, zero or one-page stored value is raised to 2, the side panel plus one icon page,
// while larger values are used as they are.
TEST_F(SpringBoardTest, PageCountIsKeptInTheSettingsStore) {
    const struct {
        std::optional<std::int64_t> stored;
        long pages;
    } cases[] = {{std::nullopt, 2}, {0, 2}, {1, 2}, {5, 5}};
    for (const auto& c : cases) {
        store().setPageCount(c.stored);
        EXPECT_EQ(board()->pageCount(), c.pages);
    }
    auto b = board();
    // Writing the count updates both the settings store and the number of dots, so the two must
    // not drift apart.
    b->setPageCount(4);
    EXPECT_EQ(store().pageCount(), 4);
    EXPECT_EQ(b->lovePageControl()->numberOfPages(), 4);
    EXPECT_FALSE(store().isNotFirstShowSpringBoard()) << "the page count has its own key";
}

// Checks what construction alone sets up: the title, the dot colours, dots that ignore touches,
// and a three-value rotation animation kept after completion so the rocking repeats. It also
// checks that the side panel is the first subview of the scroll view.
TEST_F(SpringBoardTest, BuildsTitleDotsDockAndRocking) {
    auto b = board();
    EXPECT_TRUE(b->isOpen());
    EXPECT_EQ(b->titleLabel()->text(), "Workspace");
    EXPECT_EQ(b->lovePageControl()->currentPageIndicatorTintColor(), (ui::Color{0, 0.48, 0.88, 1}));
    EXPECT_FALSE(b->lovePageControl()->isUserInteractionEnabled());
    ASSERT_TRUE(b->rockAnimation());
    EXPECT_EQ(b->rockAnimation()->keyPath, "transform.rotation");
    EXPECT_EQ(b->rockAnimation()->values.size(), 3u);
    EXPECT_DOUBLE_EQ(std::any_cast<double>(b->rockAnimation()->values[0]), -0.05235987755982988);
    EXPECT_FALSE(b->rockAnimation()->removedOnCompletion);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZMainSliderView>(b->loveScrollView()->subviews().front()));
}

// With three records on one page, layout puts the 95-high dock at the bottom (y 572) and the
// 20-high dots at y 547, just above it.
TEST_F(SpringBoardTest, DockAndDotsSlideInWithPageOneAndStay) {
    store().setIsNavgationChanged(false);
    auto b = board();
    b->setModels(apps(3), {});
    b->layoutIfNeeded();
    EXPECT_EQ(b->bottomView()->frame(), (ui::Rect{0, 667 - 95, 375, 95}));
    EXPECT_EQ(b->lovePageControl()->frame(), (ui::Rect{0, 547, 375, 20}));
    // Moving to the side panel slides the dock off to x 375 over the animation time. Returning the
    // scroll offset to page 2 (x 750) brings it back to x 0, so the dock follows the offset and
    // not the current node.
    b->setCurrentPage(0);
    uit::advance(0.5);
    EXPECT_EQ(b->bottomView()->frame().x(), 375) << "beyond the right edge on the side panel";
    EXPECT_EQ(b->currentNode()->index, 1) << "the side panel keeps the current node";
    b->loveScrollView()->setContentOffset({750, 0});
    EXPECT_EQ(b->bottomView()->frame().x(), 0);

    // When the navigation flag is set, a fresh layout lifts the dock by 20 points to y 552.
    store().setIsNavgationChanged(true);
    b->setNeedsLayout();
    b->layoutIfNeeded();
    EXPECT_EQ(b->bottomView()->frame().y(), 667 - 95 - 20);
}

// A key window is needed so that gestures reach the board. Twenty-five records give two icon
// pages, so pages 0 to 2 map to offsets 0, 375 and 750.
TEST_F(SpringBoardTest, SwipesTurnPagesReachAndLeaveTheSidePanelAndOutliveARelayout) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto b = board();
    window->addSubview(b);
    b->setModels(apps(25), {});
    b->refreshSlideViewDataWith({});  // the panel's list fills its page and scrolls vertically
    uit::settle();
    // Each swipe waits out the scroll animation plus a margin before reading the page, so the
    // value read is the settled one.
    const auto swipe = [&](uit::Direction d) {
        EXPECT_TRUE(uit::swipe(b, d));
        uit::advance(ui::ScrollView::kScrollAnimationSeconds + 0.05);
        return std::pair{b->currentPage(), b->loveScrollView()->contentOffset().x};
    };
    EXPECT_EQ(swipe(uit::Direction::Left), std::pair(2L, 750.0));
    EXPECT_EQ(swipe(uit::Direction::Right), std::pair(1L, 375.0));
    EXPECT_EQ(swipe(uit::Direction::Right), std::pair(0L, 0.0));
    // From the side panel a sideways swipe is the pages', not the panel list's.
    EXPECT_EQ(swipe(uit::Direction::Left), std::pair(1L, 375.0));
    // An upward swipe on a page turns nothing.
    EXPECT_EQ(swipe(uit::Direction::Up), std::pair(1L, 375.0));

    // A layout pass (e.g. a refresh of the icons) while the swiped page settles
    // does not throw it back.
    const auto c = b->bounds();
    // A 300-point leftward drag in four steps, followed by a model reset and a forced layout while
    // the scroll is still moving, must still land on page 2.
    ASSERT_TRUE(uit::drag(b, {c.midX() + 150, c.midY()}, {c.midX() - 150, c.midY()}, 4));
    b->setModels(apps(25), {});
    b->setNeedsLayout();
    b->layoutIfNeeded();
    uit::advance(ui::ScrollView::kScrollAnimationSeconds + 0.05);
    EXPECT_EQ(b->currentPage(), 2);
    EXPECT_EQ(b->loveScrollView()->contentOffset().x, 750);
    // Settled, a layout pass keeps the page shown.
    b->setNeedsLayout();
    b->layoutIfNeeded();
    EXPECT_EQ(b->loveScrollView()->contentOffset().x, 750);
}

// Records that name page 1 come first in their given order, the one without a number fills in
// after them, and page 2 gets its own record. The result is a page count of 3. An empty dock
// receives the two fixed icons.
TEST_F(SpringBoardTest, PlacementByStoredPageNumbers) {
    auto b = board();
    b->setModels({app("two", 2), app("oneA", 1), app("none"), app("oneB", 1)}, {});
    EXPECT_EQ(pages(*b), (std::vector<std::vector<std::string>>{{"oneA", "oneB", "none"}, {"two"}}));
    EXPECT_EQ(b->pageCount(), 3);
    EXPECT_EQ(names(b->bottomModelArr()), (std::vector<std::string>{"appStoreIcon", "SettingsIcon"}));

    auto many = board();
    many->setModels(apps(25), {});
    const auto p = pages(*many);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].size(), 20u);
    // Records beyond the 20 slots of page 1 spill onto page 2 in order.
    EXPECT_EQ(p[1], (std::vector<std::string>{"com.app20", "com.app21", "com.app22", "com.app23", "com.app24"}));
    EXPECT_EQ(many->pageCount(), 3);
    // Tags are global indexes; page icons sit in the scroll view, dock icons in the dock.
    auto second = many->firstNode()->next;
    // The view tag is its global slot index, so slot 1 of page 2 has tag 20 + 1 = 21. Dock tags
    // reuse the 10000 base.
    EXPECT_EQ(second->favoriteViewArray()[1]->tag(), 21);
    EXPECT_EQ(second->favoriteViewArray()[1]->superview(), many->loveScrollView());
    EXPECT_EQ(many->bottomViewArray()[1]->tag(), 10001);
    EXPECT_TRUE(many->bottomViewArray()[1]->labelHidden());
    EXPECT_EQ(many->bottomViewArray()[1]->superview(), std::static_pointer_cast<ui::View>(many->bottomView()));
}

// The recommendation is marked before the board exists and is passed through the shared request.
// The recommended record trades places with slot 0: app3 and app0 swap, and the others stay put.
TEST_F(SpringBoardTest, RecommendedApplicationMovesToSlotZero) {
    auto models = apps(5);
    models[3]->isRecommend = "YES";
    versionRequest_->upDataForRecommandArray(models);
    auto b = board();
    b->setModels(models, {});
    EXPECT_EQ(pages(*b)[0],
              (std::vector<std::string>{"com.app3", "com.app1", "com.app2", "com.app0", "com.app4"}));
    auto first = b->firstNode()->favoriteViewArray()[0];
    EXPECT_TRUE(first->isShowingRecommandMark());
    EXPECT_EQ(first->systemAppTag(), QZScreenIconView::kApplicationTag);
}

// The fixed icons are appended to a dock of two. A dock of three leaves them on the last page
// instead. A fixed icon already in either list is not added again, and a record found in both
// lists is kept only in the dock.
TEST_F(SpringBoardTest, FixedIconsJoinTheDockOrFollowThePages) {
    const struct {
        std::vector<std::string> dockIn, pageIn;
        std::vector<std::string> dockOut, lastPage;
    } cases[] = {
        {{"A", "B"}, {"P"}, {"A", "B", "appStoreIcon", "SettingsIcon"}, {"P"}},
        {{"A", "B", "C"}, {"P"}, {"A", "B", "C"}, {"P", "appStoreIcon", "SettingsIcon"}},
        {{"A", "appStoreIcon"}, {"P", "SettingsIcon"}, {"A", "appStoreIcon"}, {"P", "SettingsIcon"}},
        {{"A", "P"}, {"P", "Q"}, {"A", "P", "appStoreIcon", "SettingsIcon"}, {"Q"}},  // in both: only in the dock
    };
    for (const auto& c : cases) {
        Records dock, page;
        for (const auto& n : c.dockIn) dock.push_back(app(n));
        for (const auto& n : c.pageIn) page.push_back(app(n));
        auto b = board();
        b->setModels(page, dock);
        EXPECT_EQ(names(b->bottomModelArr()), c.dockOut);
        EXPECT_EQ(pages(*b).back(), c.lastPage);
        EXPECT_EQ(b->bottomModelCount(), static_cast<long>(c.dockOut.size()));
    }
    auto b = board();
    b->setModels({app("P")}, {app("A")});
    ASSERT_TRUE(b->appCenterIconView());
    // Dock A plus the two fixed icons puts SettingsIcon at position 2. The badge goes only to the
    // app-center icon.
    EXPECT_EQ(b->appCenterIconView()->systemAppTag(), QZScreenIconView::kAppCenterTag);
    EXPECT_EQ(b->bottomViewArray()[2]->systemAppTag(), QZScreenIconView::kSettingsTag);
    b->updateBadgeWithNumber(7);
    EXPECT_EQ(b->appCenterIconView()->badgeNum(), 7u);
    board()->updateBadgeWithNumber(3);  // no app-center icon yet: nothing happens

    // The dock views are kept and given new models by the next call.
    auto dockView = b->bottomViewArray()[0];
    b->setModels({app("P")}, {app("Z")});
    EXPECT_EQ(b->bottomViewArray()[0], dockView);
    EXPECT_EQ(dockView->loveIconModel()->pkgName, "Z");

    // A kept view takes every mark of its new model: a dock of three whose first
    // slot showed a recommended application leaves no star on the settings icon.
    auto fixed = [](const char* name, const char* pkg) {
        auto r = app(pkg);
        r->appName = name;
        return r;
    };
    auto c = board();
    // Because this dock already holds three records, no fixed icons are appended, and slot 0
    // starts out showing the recommended mark.
    c->setModels({}, {app("R", {}, "YES"), fixed("应用商店", "appStoreIcon"), fixed("设置中心", "SettingsIcon")});
    EXPECT_TRUE(c->bottomViewArray()[0]->isRecommand());
    // Reversing the order moves the settings record into the view that used to show the star. That
    // view must drop the star and take the settings tag.
    c->setModels({}, {fixed("设置中心", "SettingsIcon"), fixed("应用商店", "appStoreIcon"), app("R", {}, "YES")});
    EXPECT_FALSE(c->bottomViewArray()[0]->isRecommand()) << "a star on the settings icon";
    EXPECT_EQ(c->bottomViewArray()[0]->systemAppTag(), QZScreenIconView::kSettingsTag);
    EXPECT_FALSE(c->bottomViewArray()[1]->isRecommand());
    EXPECT_TRUE(c->bottomViewArray()[2]->isRecommand());
    EXPECT_EQ(c->bottomViewArray()[2]->systemAppTag(), QZScreenIconView::kApplicationTag);
}

// A far or negative page number puts the record on the first page after the record that validly
// names it. No extra pages are created, so the count stays at 2.
TEST_F(SpringBoardTest, HostileAndOverfilledPageNumbers) {
    auto b = board();
    Records models = {app("far", 1000000), app("neg", -3), app("a", 1)};
    b->setModels(models, {});
    EXPECT_EQ(pages(*b), (std::vector<std::vector<std::string>>{{"a", "far", "neg"}}));
    EXPECT_EQ(b->pageCount(), 2);

    // 25 records that all name page 1 on a page of 20: the surplus goes to page 2.
    Records crowded;
    for (int i = 0; i < 25; ++i) crowded.push_back(app("c" + std::to_string(i), 1));
    auto c = board();
    c->setModels(crowded, {});
    const auto p = pages(*c);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].size(), 20u);
    EXPECT_EQ(p[1], (std::vector<std::string>{"c20", "c21", "c22", "c23", "c24"}));
    // Every view on both pages must have a real frame, which shows that the five surplus records
    // received slots on page 2.
    for (const auto& node : {c->firstNode(), c->firstNode()->next})
        for (const auto& view : node->favoriteViewArray()) EXPECT_GT(view->frame().width(), 0);

    // The dock never gets more slots than it has.
    auto d = board();
    // Six dock records still produce six views, even though no slot rects exist for more than
    // four. Layout is run only to see that it completes.
    d->setModels({}, apps(6, "dock"));
    EXPECT_EQ(d->bottomViewArray().size(), 6u);
    d->layoutIfNeeded();
}

// The case setup places records named p<n> on their stored pages. A three-record dock pushes the
// fixed icons onto the pages, and the loop then strips them out, leaving only the blanks each case
// needs.
TEST_F(SpringBoardTest, DeleteBlankScreen) {
    const struct {
        std::vector<std::int64_t> pageNums;  // one model per entry; 0 leaves a page empty
        long current;
        std::vector<std::vector<std::string>> after;
        long pageCount;
        long currentIndex;
    } cases[] = {
        {{1, 3}, 1, {{"p1"}, {"p3"}}, 3, 1},
        {{1, 4}, 1, {{"p1"}, {"p4"}}, 3, 1},
        {{1}, 2, {{"p1"}}, 2, 1},  // an empty last page that is current goes, its predecessor becomes current
        {{}, 1, {{}}, 2, 1},       // a single empty page stays
    };
    for (const auto& c : cases) {
        auto b = board();
        Records models;
        for (auto n : c.pageNums) models.push_back(app("p" + std::to_string(n), n));
        b->setModels(models, {app("A"), app("B"), app("C")});
        // Empty the fixed icons' page and make the pages the case needs.
        for (auto node = b->firstNode(); node; node = node->next) {
            auto& m = node->favoriteModelArray();
            // Keeps only records whose package name starts with "p". The view array is then cut to
            // the same length so the two arrays stay in step.
            std::erase_if(m, [](const auto& r) { return !r->pkgName || r->pkgName->rfind("p", 0) != 0; });
            node->favoriteViewArray().resize(m.size());
        }
        // Appends an empty second node only when the case wants page 2 current and the placement
        // made a single page.
        if (c.current == 2 && !b->firstNode()->next) QZSpringBoardView::appendNode(b->firstNode());
        b->setCurrentPage(c.current);
        b->deleteBlankScreen();
        EXPECT_EQ(pages(*b), c.after);
        EXPECT_EQ(b->pageCount(), c.pageCount);
        ASSERT_TRUE(b->currentNode());
        EXPECT_EQ(b->currentNode()->index, c.currentIndex);
        // After deletion, each remaining record's page number must equal its node's renumbered
        // index. For example, p3 ends on index 2 once the blank page before it is gone.
        for (auto node = b->firstNode(); node; node = node->next)
            for (const auto& m : node->favoriteModelArray()) EXPECT_EQ(m->pageNum, node->index);
    }
}

// Forty-five records form three nodes of 20, 20 and 5. Index 44 falls in the third node, and the
// lookup from the third node back to index 0 finds the first.
TEST_F(SpringBoardTest, ChainOperations) {
    auto b = board();
    b->setModels(apps(45), {});
    auto first = b->firstNode();
    auto third = first->next->next;
    ASSERT_TRUE(third);
    EXPECT_EQ(b->listFromIndex(first, 44), third);
    EXPECT_EQ(b->listFromIndex(third, 0), first);
    EXPECT_FALSE(b->listFromIndex(first, 99));
    // The result is 45 even when starting from the third node, so collection covers the whole
    // chain.
    EXPECT_EQ(QZSpringBoardView::getModelArrayFromList(third).size(), 45u);
    // Renumbering from the second node sets it to 7 and the third to 8, and the page numbers of
    // the records follow.
    b->modifyListNodeParaFromCurrentToEnd(first->next, 7);
    EXPECT_EQ(third->index, 8);
    EXPECT_EQ(third->favoriteModelArray()[0]->pageNum, 8);
    b->updateTags();
    // The tag follows (index - 1) * 20 + slot, so the third node at index 8 gives 140.
    EXPECT_EQ(third->favoriteViewArray()[0]->tag(), 7 * 20);

    // Page 3 still selects the third node even though its index is now 8, so the current node is
    // chosen by position in the chain.
    b->setCurrentPage(3);
    EXPECT_EQ(b->currentNode(), third);
    b->setCurrentPage(1);
    EXPECT_EQ(b->currentNode(), first);
}

// A stub delegate records the package name of each tapped icon. The database write callback is
// left empty.
TEST_F(SpringBoardTest, GuideTargetAndTapsReachTheHomeDelegate) {
    struct Home : QZHomeSpringBoardDelegate {
        std::vector<std::string> taps;
        void passClickEventView(QZScreenIconView&, const std::shared_ptr<QZModelAppCommonInfo>& m) override {
            taps.push_back(m->pkgName.value_or(""));
        }
        void writeAppDataModelToDataBaseSpringBoardDelegate(const Records&, const Records&) override {}
    };
    auto home = std::make_shared<Home>();
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto b = board();
    b->setSpringBoardHomeDelegate(home);
    window->addSubview(b);
    EXPECT_EQ(b->firstIconCenterY(), 37.5);
    auto models = apps(6);
    // Marking slot 5 moves the guide target: 60 + 95.5 puts it in the second row, where slot 5
    // sits with four columns, plus 7.5 + 30 within that slot.
    models[5]->appProperty = "1";
    b->setModels(models, {});
    uit::settle();
    EXPECT_DOUBLE_EQ(b->firstIconCenterY(), 60 + 95.5 + 7.5 + 30);
    // A tap on the third icon of page 1 must reach the delegate with that record.
    ASSERT_TRUE(uit::tap(b->firstNode()->favoriteViewArray()[2]));
    EXPECT_EQ(home->taps, (std::vector<std::string>{"com.app2"}));
}

// Forty records fill page 1 with 20 and push "More 10" onward onto page 2. The dock is empty, so
// the fixed icons, including the app-center icon that shows the badge, go into it.
TEST_F(SpringBoardTest, PictureAndVisibleDumpOfPageOne) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->setBackgroundColor(ui::Color::rgb(36, 72, 120));
    window->makeKeyAndVisible();
    auto b = board();
    window->addSubview(b);
    Records models;
    const char* names[] = {"Mail", "Calendar", "CRM", "Expenses", "Wiki", "Chat", "Drive", "Tasks", "HR", "Travel"};
    for (int i = 0; i < 10; ++i) {
        auto m = app("com.corp." + std::to_string(i));
        m->appName = names[i];
        m->iconFid = "f" + std::to_string(i);  // no file server here: the placeholder stays
        if (i == 2) m->isRecommend = "YES";
        if (i == 4) m->isInstalling = "YES";
        models.push_back(m);
    }
    for (int i = 0; i < 30; ++i) {
        auto m = app("com.more" + std::to_string(i));
        m->appName = "More " + std::to_string(i);
        m->iconFid = "m" + std::to_string(i);
        models.push_back(m);
    }
    b->setModels(models, {});
    b->updateBadgeWithNumber(3);
    uit::settle();
    // The region is compared with the pixel at (4, 4), taken as the window background. More than
    // 1000 differing pixels means something is drawn over the first slot.
    const auto path = picture(*window, root(), "springboard-page1");
    auto bitmap = ui::readPng(path);
    ASSERT_TRUE(bitmap);
    // The first slot holds an icon picture (not the window's background).
    EXPECT_GT(bitmap->countDifferent(2 * 23, 2 * 68, 2 * 82, 2 * 127, bitmap->at(4, 4)), 1000);

    // The visible dump leaves out page 2 and the side panel, while the full dump still contains
    // page 2's "More 25".
    const auto seen = ui::dumpVisible(*window);
    EXPECT_NE(seen.find("name=\"Mail\""), std::string::npos);
    EXPECT_NE(seen.find("name=\"CRM\" recommended"), std::string::npos) << seen;
    EXPECT_NE(seen.find("name=\"Wiki\" installing"), std::string::npos);
    EXPECT_NE(seen.find("badge=3"), std::string::npos);
    EXPECT_EQ(seen.find("More 25"), std::string::npos) << "page 2 is out of sight";
    EXPECT_EQ(seen.find("Assistant"), std::string::npos) << "the side panel is out of sight";
    EXPECT_NE(ui::dump(*window).find("More 25"), std::string::npos);
}

}  // namespace
