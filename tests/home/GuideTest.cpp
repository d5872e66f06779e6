// The first-use guides: where the app-center guide puts its marker and
// explanation for the dock stored in the home table, that it needs the app
// center there, the recommended-application guide's frame around the icon and
// its fixed tops, dismissal at the first tap anywhere, and pictures of both.

#include <gtest/gtest.h>

#include "library/Rowbase/Rowbase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "view/home/QZScreenIconView.h"
#include "view/home/QZSpringBoardView.h"
#include "view/home/guide/QZTeachAppCenterView.h"
#include "view/home/guide/QZTeachRcmdAppView.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"

namespace uit = test::uitest;

namespace {

// Keeps the order in which the two guides report that they finished.
struct Watcher : QZTeachAppCenterViewDelegate, QZTeachRcmdAppViewDelegate {
    std::vector<std::string> told;
    void appCenterTeachViewFinishedShowing(QZTeachAppCenterView&) override { told.push_back("app center"); }
    void teachRcmdAppViewFinishedShowing(QZTeachRcmdAppView&) override { told.push_back("recommended"); }
};

class GuideTest : public home_test::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        // The flat background gives the picture test a reference pixel. The key window is the
        // superview the guides attach to.
        window_->setBackgroundColor(ui::Color::rgb(36, 72, 120));
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        // One test changes the status-bar height, so it is restored to 20 for the next test.
        ui::Screen::main().setStatusBarHeight(20);
        HomeTest::TearDown();
    }
    // The dock as the home screen stores it.
    static void storeDock(const std::vector<std::string>& packages) {
        auto db = Rowbase::shareDatabase();
        ASSERT_TRUE(db);
        // Creates the table only when missing, then empties it, so each call leaves exactly the
        // given packages.
        if (!db->vt_isExistTable("bottomModelArrTable")) {
            ASSERT_TRUE(db->vt_createTable("bottomModelArrTable", QZModelAppCommonInfo::reflection()));
        }
        ASSERT_TRUE(db->vt_deleteAllDataFromTable("bottomModelArrTable"));
        for (const auto& pkg : packages) ASSERT_TRUE(db->vt_insertTable("bottomModelArrTable", *app(pkg)));
    }
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<Watcher> watcher_ = std::make_shared<Watcher>();
};

TEST_F(GuideTest, TheAppCenterMarkerSitsOverItsDockCellAndTheTextLeansInwards) {
    const struct {
        ui::Size screen;
        std::vector<std::string> dock;
        double markerOffset;  // marker centre − view centre
        double textShift;     // explanation centre − marker centre
    } cases[] = {
        {{375, 667}, {"SettingsIcon", "appStoreIcon"}, 45, -80},
        {{375, 667}, {"appStoreIcon", "SettingsIcon"}, -45, 80},
        {{320, 568}, {"appStoreIcon", "SettingsIcon"}, -39.5, 80},
        {{375, 667}, {"a", "b", "appStoreIcon", "c"}, 45, -80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dock.front() + " on " + std::to_string(c.screen.width));
        ui::Screen::main().setSize(c.screen);
        window_->setFrame(ui::Screen::main().bounds());
        storeDock(c.dock);
        auto guide = QZTeachAppCenterView::create();
        // showView reports true because the stored dock contains the app center.
        EXPECT_TRUE(guide->showView());
        guide->show();
        uit::settle();
        ASSERT_EQ(guide->superview(), window_);
        EXPECT_EQ(guide->frame(), window_->bounds());
        EXPECT_EQ(guide->dimmingBtn()->frame(), guide->bounds());
        const auto marker = guide->markerView()->frame();
        const auto text = guide->explanationView()->frame();
        EXPECT_DOUBLE_EQ(marker.midX() - guide->bounds().midX(), c.markerOffset);
        EXPECT_DOUBLE_EQ(marker.maxY(), c.screen.height - 10);
        EXPECT_DOUBLE_EQ(text.maxY(), marker.minY());
        const double shift = text.midX() - marker.midX();
        // Exact text shifts are only checked at width 375. At 320 only the side is checked,
        // together with staying within the screen.
        if (c.screen.width == 375) {
            EXPECT_DOUBLE_EQ(shift, c.textShift);
        } else {
            EXPECT_EQ(shift > 0, c.textShift > 0) << "kept inside the view";
        }
        EXPECT_GE(text.minX(), 0);
        EXPECT_LE(text.maxX(), c.screen.width);
        guide->removeFromSuperview();
    }
}

TEST_F(GuideTest, WithoutTheAppCenterInTheDockTheGuideNeverShows) {
    for (const auto& dock : {std::vector<std::string>{"SettingsIcon", "a"}, std::vector<std::string>{}}) {
        storeDock(dock);
        auto guide = QZTeachAppCenterView::create();
        guide->setDelegate(watcher_);
        // Without the app center in the stored dock, show() adds nothing to the window.
        EXPECT_FALSE(guide->showView());
        guide->show();
        EXPECT_FALSE(guide->superview());
    }
    // No table at all (a device that never stored a dock).
    ASSERT_TRUE(Rowbase::shareDatabase()->vt_deleteTable("bottomModelArrTable"));
    auto guide = QZTeachAppCenterView::create();
    EXPECT_FALSE(guide->showView());
    EXPECT_TRUE(watcher_->told.empty());
}

TEST_F(GuideTest, TheFirstTapAnywhereDismissesEitherGuideAndTellsItsDelegate) {
    storeDock({"appStoreIcon", "SettingsIcon"});
    auto center = QZTeachAppCenterView::create();
    center->setDelegate(watcher_);
    center->show();
    auto recommended = QZTeachRcmdAppView::create();
    recommended->setDelegate(watcher_);
    recommended->show("f1", 200);
    uit::settle();
    // On the recommended guide's images: they take no touch, the dimmed layer does.
    ASSERT_TRUE(uit::tapAt(window_, {recommended->imageView1()->frame().midX(), 200}));
    EXPECT_EQ(watcher_->told, (std::vector<std::string>{"recommended"}));
    EXPECT_FALSE(recommended->superview());
    ASSERT_TRUE(uit::tapAt(window_, {center->markerView()->frame().midX(), center->markerView()->frame().midY()}));
    EXPECT_EQ(watcher_->told, (std::vector<std::string>{"recommended", "app center"}));
    EXPECT_FALSE(center->superview());
    // Without a delegate the guide still goes.
    auto alone = QZTeachRcmdAppView::create();
    alone->show("f1", 200);
    // A guide with no delegate is still removed by a tap.
    ASSERT_TRUE(uit::tapAt(window_, {10, 10}));
    EXPECT_FALSE(alone->superview());
}

TEST_F(GuideTest, TheRecommendedGuideFramesTheIconAndKeepsFixedTopsForTheStatusBar) {
    // The top at creation: navigation-bar change × status bar taller than 20 points.
    const struct {
        bool navigationChanged;
        double statusBar;
        double created, afterChange;
    } cases[] = {
        {false, 20, 80, 80},
        {false, 44, 100, 100},
        {true, 44, 120, 120},
        {true, 20, 80, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.navigationChanged) + " " + std::to_string(c.statusBar));
        store().setIsNavgationChanged(c.navigationChanged);
        ui::Screen::main().setStatusBarHeight(c.statusBar);
        auto guide = QZTeachRcmdAppView::create({0, 0, 375, 667});
        uit::settle();
        guide->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(guide->imageView1()->frame().y(), c.created);
        guide->show("f 7", 222.5);
        uit::settle();
        const auto frame = guide->imageView1()->frame();
        // For an icon centred at y 222.5, the frame is 80 × 80 from (12.5, 182.5).
        EXPECT_EQ(frame, (ui::Rect{15 - 2.5, 222.5 - 40, 80, 80})) << "centred on the icon";
        EXPECT_EQ(guide->icon()->frame(), (ui::Rect{10, 10, 60, 60}));
        EXPECT_EQ(guide->recommendMark()->frame(), (ui::Rect{52, 52, 20, 20}));
        EXPECT_DOUBLE_EQ(guide->arrowView()->frame().midX(), frame.midX());
        // The arrow's top sits 6 points above y + 70.
        EXPECT_DOUBLE_EQ(guide->arrowView()->frame().minY(), frame.y() + 70 - 6);
        EXPECT_DOUBLE_EQ(guide->explanationView()->frame().minY(), guide->arrowView()->frame().maxY() - 43.5);
        EXPECT_DOUBLE_EQ(guide->explanationView()->frame().minX(), frame.minX());
        EXPECT_EQ(guide->icon()->imageURL(), QZDatabaseOperation::iconAddressForFid("f 7"));
        // A fid containing a space still yields a URL with no space.
        EXPECT_EQ(guide->icon()->imageURL().find(' '), std::string::npos);
        foundation::NotificationCenter::defaultCenter().post(ui::Application::WillChangeStatusBarFrameNotification);
        uit::settle();
        EXPECT_DOUBLE_EQ(guide->imageView1()->frame().y(), c.afterChange) << "away from the icon";
        guide->removeFromSuperview();
    }
    // Released, it observes nothing more.
    {
        // The guide is created and released inside the block, and the notification posted next
        // must not reach it.
        auto gone = QZTeachRcmdAppView::create();
    }
    foundation::NotificationCenter::defaultCenter().post(ui::Application::WillChangeStatusBarFrameNotification);
}

TEST_F(GuideTest, PicturesOfBothGuidesOverTheSpringboard) {
    auto board = QZSpringBoardView::create(4, false);
    board->setFrame(ui::Screen::main().bounds());
    board->setRowIconCount(4);
    board->setCurrentPage(1);
    board->setVersionRequest(std::make_shared<QZAppNewVersionRequest>());
    window_->addSubview(board);
    QZSpringBoardView::Records pages;
    for (const char* name : {"Mail", "Calendar", "CRM", "Wiki", "Chat", "Drive"}) {
        auto m = app(std::string("com.corp.") + name);
        m->appName = name;
        pages.push_back(m);
    }
    pages[0]->appProperty = "1";
    // The first icon carries the recommended fields, so the board is drawn with them.
    pages[0]->isRecommend = "YES";
    board->setModels(pages, {});
    uit::settle();
    storeDock({"appStoreIcon", "SettingsIcon"});

    auto recommended = QZTeachRcmdAppView::create();
    recommended->show("f1", board->firstIconCenterY());
    uit::settle();
    auto shot = ui::readPng(picture(*window_, root(), "guide-recommended"));
    ASSERT_TRUE(shot);
    // The frame image drawn around the first icon: white pixels on its edge.
    const auto f = recommended->imageView1()->frame();
    // Picture pixels are twice the point coordinates. More than 50 pixels in the top 8-point band
    // of the frame differ from the background pixel at (2, 400).
    EXPECT_GT(shot->countDifferent(2 * static_cast<int>(f.x()), 2 * static_cast<int>(f.y()),
                                   2 * static_cast<int>(f.maxX()), 2 * static_cast<int>(f.y() + 8), shot->at(2, 400)),
              50);
    // Dismisses the recommended guide before the app-center picture is taken.
    ASSERT_TRUE(uit::tapAt(window_, {10, 10}));

    auto center = QZTeachAppCenterView::create();
    center->show();
    uit::settle();
    shot = ui::readPng(picture(*window_, root(), "guide-app-center"));
    ASSERT_TRUE(shot);
    const auto m = center->markerView()->frame();
    EXPECT_GT(shot->countDifferent(2 * static_cast<int>(m.x()), 2 * static_cast<int>(m.y()),
                                   2 * static_cast<int>(m.maxX()), 2 * static_cast<int>(m.y() + 8), shot->at(2, 400)),
              50);
}

}  // namespace
