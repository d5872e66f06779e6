// Edit mode and drag on the springboard: a long press through the window's
// real touch delivery on the manual clock, the rocking, the floating copy,
// drop slots on the page and in the dock, page turns, the full-page cascade
// and what reaches the home delegate on release (nothing on cancel).

#include <gtest/gtest.h>

#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "view/home/DockView.h"
#include "view/home/QZLinkList.h"
#include "view/home/QZSpringBoardView.h"

namespace uit = test::uitest;

namespace {

using Records = QZSpringBoardView::Records;
using Names = std::vector<std::string>;

// Records every arrangement written on release, both as package names for easy comparison and as
// the full records. Icon taps are ignored.
struct Home : QZHomeSpringBoardDelegate {
    std::vector<std::pair<Names, Names>> stored;
    std::vector<Records> storedPages;
    void passClickEventView(QZScreenIconView&, const std::shared_ptr<QZModelAppCommonInfo>&) override {}
    void writeAppDataModelToDataBaseSpringBoardDelegate(const Records& pages, const Records& dock) override {
        stored.emplace_back(names(pages), names(dock));
        storedPages.push_back(pages);
    }
    static Names names(const Records& records) {
        Names out;
        // A record without a package name appears as "?".
        for (const auto& m : records) out.push_back(m->pkgName.value_or("?"));
        return out;
    }
};

// On a 375 × 667 phone: 4 columns of 5 rows, 20 icons a page; the dock zone lies below y 572.
class DragTest : public home_test::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        // The board sits in a real window so that touches go through the window's delivery, with
        // home_ as its delegate.
        board_ = home_test::phoneBoardInWindow(*window_, home_);
    }
    void show(const Records& pages, const Records& dock) {
        // Settling after setModels lays out the icon views before tests look them up.
        board_->setModels(pages, dock);
        uit::settle();
    }
    static Records apps(int n, const std::string& prefix = "a") {
        Records r;
        // E.g. apps(3) gives a0, a1, a2, and apps(2, "d") gives d0, d1.
        for (int i = 0; i < n; ++i) r.push_back(app(prefix + std::to_string(i)));
        return r;
    }
    // The fixed icons on a page, so that the dock holds only what a test gives it.
    static Records withFixedIcons(Records pages) {
        // When these two records are left out of the page records, the board places them in the
        // dock instead: the first test stores them as the dock, and the second test starts with a
        // dock of 4 from two "d" icons.
        pages.push_back(app("appStoreIcon"));
        pages.push_back(app("SettingsIcon"));
        return pages;
    }
    Names page(long index) const {
        // Walks the page list from firstNode by next, matching the node's index. The "(no page)"
        // result makes a missing page fail a comparison with readable output.
        for (auto node = board_->firstNode(); node; node = node->next)
            if (node->index == index) return Home::names(node->favoriteModelArray());
        return {"(no page)"};
    }
    Names dock() const { return Home::names(board_->bottomModelArr()); }
    std::shared_ptr<QZScreenIconView> icon(const std::string& pkg) const {
        // Looks through page views first, then dock views. Returns null if neither holds the
        // package.
        for (auto node = board_->firstNode(); node; node = node->next)
            for (const auto& v : node->favoriteViewArray())
                if (v->loveIconModel()->pkgName == pkg) return v;
        for (const auto& v : board_->bottomViewArray())
            if (v->loveIconModel()->pkgName == pkg) return v;
        return nullptr;
    }
    // The window point of the centre of slot k of the shown page.
    ui::Point slotCentre(long k) {
        const auto& slots = board_->allFrame();
        // No bounds check: k must be below the number of slot frames. Frames are in the scroll
        // view's coordinates and are converted to the window, where touches arrive.
        const auto r = slots[static_cast<std::size_t>(k)].iconRect;
        return board_->loveScrollView()->convertPointTo({r.midX(), r.midY()}, window_.get());
    }
    // Where the finger goes so that the floating copy's centre lies on `centre`
    // (the copy hangs from the finger at 1.2 times the point pressed, its centre).
    static ui::Point fingerFor(ui::Point centre) { return {centre.x + 7.5, centre.y + 9}; }
    static bool contains(const test::LogCapture& log, const std::string& text) {
        return log.text().find(text) != std::string::npos;
    }
    bool rocks(const std::shared_ptr<QZScreenIconView>& v) const {
        // An icon counts as rocking while its layer carries an animation under kRockingKey.
        return v->layer()->animationForKey(QZSpringBoardView::kRockingKey) != nullptr;
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<QZSpringBoardView> board_;
    std::shared_ptr<Home> home_ = std::make_shared<Home>();
};

TEST_F(DragTest, APressWithoutMovingRocksThePageSettlesAndStoresTheSameArrangement) {
    show(apps(6), {});
    auto pressed = icon("a2");
    {
        // The press is scoped so that it ends before the clock is advanced below.
        uit::LongPress press(pressed);
        ASSERT_TRUE(press.pressed());
        EXPECT_TRUE(board_->isEdit());
        EXPECT_TRUE(board_->isDraw());
        EXPECT_TRUE(pressed->isHidden());
        for (const auto& v : board_->firstNode()->favoriteViewArray()) {
            EXPECT_TRUE(v->isEditing());
            EXPECT_TRUE(rocks(v));
        }
        for (const auto& v : board_->bottomViewArray()) EXPECT_FALSE(rocks(v)) << "dock icons do not rock";
        auto copy = board_->drawLoveIconView();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->superview(), window_);
        EXPECT_EQ(copy->loveIconModel(), pressed->loveIconModel());
        EXPECT_EQ(copy->transform(), ui::AffineTransform::scale(1.2, 1.2));
        EXPECT_DOUBLE_EQ(copy->alpha(), 0.8);
        // The from-index starts at the pressed icon's slot, here 2 for a2.
        EXPECT_EQ(board_->loveFromIndex(), 2);
        EXPECT_FALSE(board_->fromBottom());
        const auto rock = pressed->layer()->animationForKey(QZSpringBoardView::kRockingKey);
        ASSERT_TRUE(rock);
        press.lift();
    }
    // The release does not write at once; the write comes only after the half-second settle.
    EXPECT_TRUE(home_->stored.empty()) << "the copy settles for half a second first";
    uit::advance(0.5);
    ASSERT_EQ(home_->stored.size(), 1u);
    EXPECT_EQ(home_->stored[0].first, (Names{"a0", "a1", "a2", "a3", "a4", "a5"}));
    // With no dock given, the fixed icons make up the dock.
    EXPECT_EQ(home_->stored[0].second, (Names{"appStoreIcon", "SettingsIcon"}));
    EXPECT_FALSE(board_->isEdit());
    EXPECT_FALSE(board_->drawLoveIconView());
    EXPECT_FALSE(pressed->isHidden());
    for (const auto& v : board_->firstNode()->favoriteViewArray()) {
        EXPECT_FALSE(v->isEditing());
        EXPECT_FALSE(rocks(v));
    }
    for (const auto& v : window_->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<QZScreenIconView>(v)) << "the copy is gone";
}

TEST_F(DragTest, AFastFingerMovesOnlyTheCopyUntilItRests) {
    show(apps(6), {});
    uit::LongPress press(icon("a0"));
    const auto target = fingerFor(slotCentre(3));
    // One jump of more than 10 points only moves the copy. The page order changes only after the
    // finger rests.
    press.moveTo(target);  // one jump of far more than 10 points
    EXPECT_EQ(page(1), (Names{"a0", "a1", "a2", "a3", "a4", "a5"}));
    const auto copy = board_->drawLoveIconView()->frame();
    EXPECT_DOUBLE_EQ(copy.midX(), slotCentre(3).x);
    EXPECT_DOUBLE_EQ(copy.midY(), slotCentre(3).y);
    press.rest(0.2);
    // a0 is taken out of slot 0 and put into slot 3, so a1 to a3 each move up one.
    EXPECT_EQ(page(1), (Names{"a1", "a2", "a3", "a0", "a4", "a5"}));
    EXPECT_EQ(board_->loveFromIndex(), 3);
    // Slow steps (under 10 points each) rearrange on the way.
    press.moveTo(fingerFor(slotCentre(0)), 40);
    EXPECT_EQ(page(1), (Names{"a0", "a1", "a2", "a3", "a4", "a5"}));
    press.lift();
    uit::advance(0.5);
    ASSERT_EQ(home_->stored.size(), 1u);
    EXPECT_EQ(home_->stored[0].first, (Names{"a0", "a1", "a2", "a3", "a4", "a5"}));
    // The tags follow the slots again.
    const auto& views = board_->firstNode()->favoriteViewArray();
    // After the write, each view's tag equals its slot index on the page.
    for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i]->tag(), static_cast<long>(i));
}

TEST_F(DragTest, OverAnEmptySlotOfItsOwnPageTheIconGoesToTheLastOccupiedSlot) {
    show(apps(6), {});
    uit::LongPress press(icon("a1"));
    // Slot 10 is empty on a page of six, so a1 lands in slot 5, the last occupied one.
    press.moveTo(fingerFor(slotCentre(10))).rest(0.2);
    EXPECT_EQ(page(1), (Names{"a0", "a2", "a3", "a4", "a5", "a1"}));
    EXPECT_EQ(icon("a1")->loveIconModel()->pageNum, 1);
}

TEST_F(DragTest, DockSlotsAroundTheCentresOfTwoIcons) {
    // A dock position p shows up as loveFromIndex 10000 + p. The x values cover left of, exactly
    // on, between and right of the dock icons' centres.
    const struct {
        double x;
        long toIndex;
        Names dock;
    } cases[] = {
        {100, 10000, {"a0", "d0", "d1"}},
        {142.5, 10000, {"a0", "d0", "d1"}},  // exactly over a centre: before that icon
        {190, 10001, {"d0", "a0", "d1"}},
        {300, 10002, {"d0", "d1", "a0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        auto pages = withFixedIcons(apps(3));
        // a0 gets a page number here so the later check can show that moving into the dock clears
        // it.
        pages[0]->pageNum = 1;
        show(pages, apps(2, "d"));
        ASSERT_EQ(dock(), (Names{"d0", "d1"}));
        ASSERT_EQ(board_->bottomModelCount(), 2);
        auto dragged = icon("a0");
        uit::LongPress press(dragged);
        // y 620 is below 572, so the point is in the dock zone.
        press.moveTo({c.x, 620}).rest(0.2);
        EXPECT_EQ(board_->loveFromIndex(), c.toIndex);
        EXPECT_EQ(dock(), c.dock);
        // The dock had two cells before the drag. The third appears because a page icon joined.
        EXPECT_EQ(board_->bottomModelCount(), 3) << "the dock slots are rebuilt for 3";
        EXPECT_TRUE(board_->fromBottom());
        EXPECT_EQ(dragged->superview(), board_->bottomView());
        EXPECT_TRUE(dragged->labelHidden());
        EXPECT_TRUE(board_->drawLoveIconView()->labelHidden()) << "the copy over the dock hides its name";
        EXPECT_FALSE(dragged->loveIconModel()->pageNum);
        EXPECT_EQ(page(1), (Names{"a1", "a2", "appStoreIcon", "SettingsIcon"}));
        press.lift();
        uit::advance(0.5);
        ASSERT_FALSE(home_->stored.empty());
        EXPECT_EQ(home_->stored.back().second, c.dock);
        EXPECT_FALSE(rocks(dragged)) << "no rocking in the dock";
    }
}

TEST_F(DragTest, APageIconJoinsADockOfThreeButNotADockOfFour) {
    // A dock of 4: only the copy follows the finger.
    show(apps(3), apps(2, "d"));  // the fixed icons join the dock: 4 icons
    ASSERT_EQ(dock().size(), 4u);
    {
        uit::LongPress press(icon("a1"));
        // Resting again after a 3-point move shows the full dock still refuses the icon while the
        // copy keeps tracking the finger.
        press.moveTo({190, 620}).rest(0.2).moveBy(3, 0).rest(0.2);
        EXPECT_EQ(dock(), (Names{"d0", "d1", "appStoreIcon", "SettingsIcon"}));
        EXPECT_EQ(page(1), (Names{"a0", "a1", "a2"}));
        // 190 + 3 − 7.5 = 185.5, the copy's centre under the finger at x 193.
        EXPECT_EQ(board_->drawLoveIconView()->frame().midX(), 190 + 3 - 7.5) << "the copy follows the finger";
        press.lift();
    }
    uit::advance(0.5);
    ASSERT_EQ(home_->stored.size(), 1u);
    EXPECT_EQ(home_->stored[0].first, (Names{"a0", "a1", "a2"}));

    // A dock of 3 takes it, and its slots are rebuilt for 4 (full 75 × 90 cells).
    show(withFixedIcons(apps(3)), apps(3, "d"));
    ASSERT_EQ(board_->bottomModelCount(), 3);
    uit::LongPress press(icon("a1"));
    press.moveTo({150, 620}).rest(0.2);
    EXPECT_EQ(dock(), (Names{"d0", "a1", "d1", "d2"}));
    EXPECT_EQ(board_->bottomModelCount(), 4);
    // With four cells, the second cell's frame starts at x 105 and is a full 75 × 90.
    EXPECT_EQ(board_->bottomFrameArr()[1].iconRect, (ui::Rect{105, 2.5, 75, 90}));
    EXPECT_EQ(icon("a1")->frame(), (ui::Rect{105, 2.5, 75, 90}));
    // Back out of the dock onto the page, behind its last icon.
    press.moveTo(fingerFor(slotCentre(12))).rest(0.2);
    EXPECT_EQ(dock(), (Names{"d0", "d1", "d2"}));
    EXPECT_EQ(page(1), (Names{"a0", "a2", "appStoreIcon", "SettingsIcon", "a1"}));
    EXPECT_EQ(board_->bottomModelCount(), 3);
    EXPECT_EQ(icon("a1")->superview(), board_->loveScrollView());
    EXPECT_TRUE(rocks(icon("a1"))) << "back on a page it rocks";
    EXPECT_EQ(icon("a1")->loveIconModel()->pageNum, 1);
    press.lift();
}

TEST_F(DragTest, AFullPageCascadesToTheFollowingPagesAndAddsOne) {
    show(apps(40), apps(1, "d"));  // pages 1 and 2 full; the dock [d0, app center, settings]
    // pageCount is one more than the number of app pages in these tests: 3 here for pages 1 and 2,
    // and 4 once page 3 exists.
    ASSERT_EQ(board_->pageCount(), 3);
    uit::LongPress press(icon("d0"));
    EXPECT_TRUE(board_->fromBottom());
    // d0 goes into slot 5 of the full page 1. a19 overflows to the front of page 2, and page 2's
    // last icon, a39, overflows onto a new page 3.
    press.moveTo(fingerFor(slotCentre(5))).rest(0.2);
    EXPECT_EQ(board_->pageCount(), 4);
    Names first, second;
    for (int i = 0; i < 5; ++i) first.push_back("a" + std::to_string(i));
    first.push_back("d0");
    for (int i = 5; i < 19; ++i) first.push_back("a" + std::to_string(i));
    for (int i = 19; i < 39; ++i) second.push_back("a" + std::to_string(i));
    EXPECT_EQ(page(1), first);
    EXPECT_EQ(page(2), second);
    EXPECT_EQ(page(3), (Names{"a39"}));
    EXPECT_EQ(icon("d0")->loveIconModel()->pageNum, 1);
    EXPECT_EQ(icon("a19")->loveIconModel()->pageNum, 2);
    EXPECT_EQ(icon("a39")->loveIconModel()->pageNum, 3);
    EXPECT_EQ(dock(), (Names{"appStoreIcon", "SettingsIcon"}));
    EXPECT_EQ(board_->bottomModelCount(), 2);
    // Tags and slot frames run across pages, so page 3's first icon is slot 40 (2 × 20).
    EXPECT_EQ(icon("a39")->tag(), 40);
    EXPECT_EQ(icon("a39")->frame(), board_->allFrame()[40].iconRect);
    press.lift();
    uit::advance(0.5);
    ASSERT_EQ(home_->stored.size(), 1u);
    // 41 = the 40 apps plus d0, which now sits on page 1.
    EXPECT_EQ(home_->stored[0].first.size(), 41u);
    EXPECT_EQ(home_->stored[0].second, (Names{"appStoreIcon", "SettingsIcon"}));
}

TEST_F(DragTest, PageTurnsAtTheEdgesAtMostOnceASecond) {
    // Collects the log file under the test root, so the page-turn messages can be searched.
    test::LogCapture log(root() / "log");
    show(apps(2), {});
    uit::LongPress press(icon("a0"));
    // The left edge of page 1 does not reach the side panel.
    press.moveTo(fingerFor({20, 300})).rest(0.2);
    EXPECT_EQ(board_->currentPage(), 1);
    // The right edge of the last page appends a page and shows it; the icon follows.
    press.moveTo(fingerFor({360, 300})).rest(0.2);
    EXPECT_EQ(board_->currentPage(), 2);
    EXPECT_EQ(board_->pageCount(), 3);
    EXPECT_EQ(board_->currentNode()->index, 2);
    EXPECT_EQ(page(1), (Names{"a1"}));
    EXPECT_EQ(page(2), (Names{"a0"}));
    EXPECT_EQ(icon("a0")->loveIconModel()->pageNum, 2);
    // Both messages written by toPageWithPoint are required: one when the new page is made and one
    // for the turn.
    EXPECT_TRUE(contains(log, "toPageWithPoint 新建节点"));
    EXPECT_TRUE(contains(log, "toPageWithPoint 向右切换页面"));
    // Back at the left edge within the second: no turn; a second later: the turn.
    press.moveTo(fingerFor({20, 300})).rest(0.3);
    EXPECT_EQ(board_->currentPage(), 2);
    press.rest(1.0);
    EXPECT_EQ(board_->currentPage(), 1);
    EXPECT_TRUE(contains(log, "toPageWithPoint 向左切换页面"));
    EXPECT_EQ(page(1), (Names{"a1", "a0"}));
    // Page 2 is empty now; dragged back and lone on the last page, the icon opens no new page.
    press.rest(1.0).moveTo(fingerFor({360, 300})).rest(0.2);
    EXPECT_EQ(board_->currentPage(), 2);
    EXPECT_EQ(page(2), (Names{"a0"}));
    // Two rests, each longer than a second, still add no page while a0 is alone on the last page.
    press.rest(1.2).rest(1.2);
    EXPECT_EQ(board_->currentPage(), 2);
    EXPECT_EQ(board_->pageCount(), 3);
    press.lift();
    uit::advance(0.5);
    ASSERT_EQ(home_->stored.size(), 1u);
    EXPECT_EQ(home_->stored[0].first, (Names{"a1", "a0"}));
}

TEST_F(DragTest, AReleaseAfterEmptyingAPageRemovesIt) {
    auto pages = apps(3);
    // a2 alone on page 2, so moving it into the dock empties that page.
    pages[2]->pageNum = 2;
    show(pages, {});
    ASSERT_EQ(board_->pageCount(), 3);
    // Page 2 is shown so that a2's view is on screen to press.
    board_->setCurrentPage(2);
    uit::settle();
    uit::LongPress press(icon("a2"));
    press.moveTo({190, 620}).rest(0.2);  // into the dock [app center, settings]
    EXPECT_EQ(dock(), (Names{"appStoreIcon", "a2", "SettingsIcon"}));
    press.lift();
    uit::advance(0.5);
    // The empty page is removed on release, and the board falls back to page 1.
    EXPECT_EQ(board_->pageCount(), 2) << "the empty page 2 is gone";
    EXPECT_EQ(board_->currentPage(), 1);
    ASSERT_EQ(home_->stored.size(), 1u);
    EXPECT_EQ(home_->stored[0].first, (Names{"a0", "a1"}));
    EXPECT_EQ(home_->stored[0].second, (Names{"appStoreIcon", "a2", "SettingsIcon"}));
}

TEST_F(DragTest, ACancelledDragStoresNothingAndAReleaseOutsideEverySlotIsHarmless) {
    show(apps(6), {});
    {
        test::LogCapture log(root() / "log");
        uit::LongPress press(icon("a0"));
        press.moveTo(fingerFor(slotCentre(2))).rest(0.2);
        ASSERT_EQ(page(1), (Names{"a1", "a2", "a0", "a3", "a4", "a5"}));
        // A cancel ends edit mode without calling the delegate. The rearranged order stays on the
        // page.
        press.cancel();
        uit::advance(1);
        EXPECT_TRUE(home_->stored.empty());
        EXPECT_TRUE(contains(log, "cancel"));
        EXPECT_FALSE(board_->isEdit());
        EXPECT_FALSE(board_->isDraw());
        EXPECT_FALSE(board_->drawLoveIconView());
        EXPECT_FALSE(icon("a0")->isHidden());
        EXPECT_EQ(page(1), (Names{"a1", "a2", "a0", "a3", "a4", "a5"})) << "the order reached stays";
        for (const auto& v : board_->firstNode()->favoriteViewArray()) EXPECT_FALSE(rocks(v));
    }
    // Far outside the screen: no slot takes the icon.
    uit::LongPress press(icon("a3"));
    // Neither point lies in any slot, so a3 keeps its place. The order stored is the one left by
    // the cancelled drag.
    press.moveTo({-300, -300}).rest(0.2).moveTo({900, 300}).rest(0.2);
    press.lift();
    uit::advance(0.5);
    ASSERT_EQ(home_->stored.size(), 1u);
    EXPECT_EQ(home_->stored[0].first, (Names{"a1", "a2", "a0", "a3", "a4", "a5"}));
    EXPECT_FALSE(icon("a3")->isHidden());
}

}  // namespace
